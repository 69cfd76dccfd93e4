#pragma once
// SharedHandle: a reference-counted owner of one polymorphic object.

#include <cstdint>

// Shares one object between copies: the handle is one pointer to a body holding the count
// of handles and the object. The last handle to let go deletes the object (through its
// virtual destructor) and the body. A handle may be empty. Counts are not atomic: a handle
// and all its copies belong to one thread at a time.
template <class T>
class SharedHandle {
 public:
  SharedHandle() = default;
  // Takes ownership of object (count 1); null gives an empty handle.
  explicit SharedHandle(T* object) : body_(object == nullptr ? nullptr : new Body{1, object}) {}
  SharedHandle(const SharedHandle& other) : body_(other.body_) {
    if (body_ != nullptr) ++body_->count;
  }
  SharedHandle(SharedHandle&& other) noexcept : body_(other.body_) { other.body_ = nullptr; }
  SharedHandle& operator=(const SharedHandle& other) {
    if (other.body_ != nullptr) ++other.body_->count;
    iRelease();
    body_ = other.body_;
    return *this;
  }
  SharedHandle& operator=(SharedHandle&& other) noexcept {
    if (this != &other) {
      iRelease();
      body_ = other.body_;
      other.body_ = nullptr;
    }
    return *this;
  }
  ~SharedHandle() { iRelease(); }

  // Lets go of the object and becomes empty.
  void Reset() {
    iRelease();
    body_ = nullptr;
  }
  // Lets go of the current object and takes ownership of object (null: empty).
  void Reset(T* object) { *this = SharedHandle(object); }

  bool IsEmpty() const { return body_ == nullptr; }
  explicit operator bool() const { return body_ != nullptr; }
  // The object, null for an empty handle.
  T* Get() const { return body_ == nullptr ? nullptr : body_->object; }
  // The handle must not be empty.
  T& operator*() const { return *body_->object; }
  T* operator->() const { return body_->object; }
  // Handles sharing the object; 0 for an empty handle. Owners above 1 make their own copy
  // before changing the object.
  uint32_t ReferenceCount() const { return body_ == nullptr ? 0 : body_->count; }

 private:
  struct Body {
    uint32_t count;
    T* object;
  };

  void iRelease() {
    if (body_ != nullptr && --body_->count == 0) {
      delete body_->object;
      delete body_;
    }
  }

  Body* body_ = nullptr;
};
