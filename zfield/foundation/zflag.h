#pragma once
// ZFlag: a set of flags held in one integer.

#include <type_traits>

// A set of flags over the integer type T; each enumerator of E is a bit mask of T. A plain
// value: copy it freely; it belongs to whoever holds it.
template <class E, class T>
class ZFlag {
  static_assert(std::is_enum_v<E> && std::is_integral_v<T>, "flags are enumerators over an integer");

 public:
  constexpr ZFlag() = default;
  constexpr explicit ZFlag(T value) : value_(value) {}

  constexpr T Value() const { return value_; }
  constexpr void SetValue(T value) { value_ = value; }
  // True when every bit of flag is set.
  constexpr bool IsSet(E flag) const { return (value_ & Mask(flag)) == Mask(flag); }
  constexpr void Set(E flag) { value_ = static_cast<T>(value_ | Mask(flag)); }
  constexpr void Clear(E flag) { value_ = static_cast<T>(value_ & ~Mask(flag)); }
  constexpr void Set(E flag, bool on) {
    if (on) {
      Set(flag);
    } else {
      Clear(flag);
    }
  }

  friend constexpr bool operator==(ZFlag a, ZFlag b) { return a.value_ == b.value_; }

 private:
  static constexpr T Mask(E flag) { return static_cast<T>(flag); }

  T value_ = 0;
};
