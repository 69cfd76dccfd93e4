#include <zfield/platform/cstring.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

char* MakeBlock(const char* bytes, size_t count) {
  if (bytes == nullptr || count == 0) return nullptr;
  char* block = static_cast<char*>(std::malloc(sizeof(size_t) + count + 1));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &count, sizeof count);
  std::memcpy(block + sizeof(size_t), bytes, count);
  block[sizeof(size_t) + count] = '\0';
  return block;
}

}  // namespace

CString::CString(const char* text)
    : block_(text != nullptr ? MakeBlock(text, std::strlen(text)) : nullptr) {}

CString::CString(const char* bytes, int count)
    : block_(count > 0 ? MakeBlock(bytes, static_cast<size_t>(count)) : nullptr) {}

CString::CString(const CString& other)
    : block_(MakeBlock(other.GetString(), static_cast<size_t>(other.GetLength()))) {}

CString::CString(CString&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

CString::~CString() { std::free(block_); }

CString& CString::operator=(const CString& other) {
  if (this != &other) {
    char* copy = MakeBlock(other.GetString(), static_cast<size_t>(other.GetLength()));
    std::free(block_);
    block_ = copy;
  }
  return *this;
}

CString& CString::operator=(CString&& other) noexcept {
  if (this != &other) {
    std::free(block_);
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

CString& CString::operator=(const char* text) {
  char* copy = text != nullptr ? MakeBlock(text, std::strlen(text)) : nullptr;
  std::free(block_);
  block_ = copy;
  return *this;
}

int CString::GetLength() const {
  if (block_ == nullptr) return 0;
  size_t length;
  std::memcpy(&length, block_, sizeof length);
  return static_cast<int>(length);
}

void CString::Empty() {
  std::free(block_);
  block_ = nullptr;
}

const char* CString::GetString() const { return block_ != nullptr ? block_ + sizeof(size_t) : ""; }

int CString::Compare(const char* text) const {
  return std::strcmp(GetString(), text != nullptr ? text : "");
}
