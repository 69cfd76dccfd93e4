// Token, ExtractToken, Group, Wrap, Insert and Delete with fuzzed texts and arguments. Each
// result is checked against what the operation promises, so a wrong answer stops the fuzzer
// as surely as a crash.

#include <zfield/foundation/chaine.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads the fuzz input front to back; past its end every read gives zero.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  // A small signed value, negatives included, so positions and counts go out of range too.
  int Small() { return static_cast<int>(static_cast<int8_t>(Byte())) * (Byte() % 4 + 1); }
  Chaine Text() {
    const size_t length = std::min<size_t>(Byte(), size_ - position_);
    Chaine text(reinterpret_cast<const char*>(data_ + position_), static_cast<int>(length));
    position_ += length;
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string Bytes(const Chaine& c) { return std::string(c.Data(), static_cast<size_t>(c.Length())); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  Chaine text = input.Text();
  for (int step = 0; step < 8; ++step) {
    const std::string before = Bytes(text);
    const Chaine copy = text;  // a sharer: no operation may change it
    switch (input.Byte() % 6) {
      case 0: {
        const char sep = static_cast<char>(input.Byte());
        const Chaine field = text.Token(sep, input.Small(), input.Byte() & 1, input.Byte() & 1);
        Require(field.Length() <= text.Length());
        break;
      }
      case 1: {
        const char sep = static_cast<char>(input.Byte());
        const int index = input.Small();
        const Chaine expected = text.Token(sep, index < 0 ? 0 : index);
        const Chaine field = text.ExtractToken(sep, index);
        Require(field == expected);
        Require(text.Length() <= static_cast<int>(before.size()));
        break;
      }
      case 2: {
        const Chaine group = text.Group(static_cast<char>(input.Byte()), static_cast<char>(input.Byte()),
                                        input.Small(), input.Byte() & 1);
        Require(group.Length() <= text.Length());
        break;
      }
      case 3: {
        const int width = input.Small();
        text.Wrap(width);
        // Every line ends with CR LF and, when the width is at least 1, fits it. Lines hold
        // no line feed, so every CR LF found is a line end.
        const std::string wrapped = Bytes(text);
        if (!wrapped.empty()) Require(wrapped.size() >= 2 && wrapped.compare(wrapped.size() - 2, 2, "\r\n") == 0);
        size_t lineStart = 0;
        for (size_t at = wrapped.find("\r\n"); at != std::string::npos; at = wrapped.find("\r\n", lineStart)) {
          if (width >= 1) Require(at - lineStart <= static_cast<size_t>(width));
          lineStart = at + 2;
        }
        Require(lineStart == wrapped.size());
        break;
      }
      case 4: {
        const int position = input.Small();
        const Chaine inserted = input.Text();
        text.Insert(position, inserted);
        const int start = position < 0 ? 0 : position;
        if (!inserted.IsEmpty()) {
          Require(std::memcmp(text.Data() + start, inserted.Data(), static_cast<size_t>(inserted.Length())) == 0);
          Require(text.Length() == std::max(start, static_cast<int>(before.size())) + inserted.Length());
        } else {
          Require(Bytes(text) == before);
        }
        break;
      }
      case 5: {
        const int position = input.Small();
        const int count = input.Small();
        text.Delete(position, count);
        Require(text.Length() <= static_cast<int>(before.size()));
        Require(std::memcmp(text.Data(), before.data(),
                            static_cast<size_t>(std::min<int>(text.Length(), position < 0 ? 0 : position))) == 0);
        break;
      }
    }
    Require(Bytes(copy) == before);
    Require(text.Data()[text.Length()] == '\0');
  }
  return 0;
}
