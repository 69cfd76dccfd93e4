// Chaine::Format with the library's own formats (%d, %s and %c) and the other integer
// conversions (%i %u %o %x %X), with flags, width and precision built from the fuzz input, each
// given an argument of the right type. The result must be what snprintf gives for the same
// conversion (the Windows library agrees with it on these, except that it pads strings and
// characters with zeros under the '0' flag).

#include <zfield/foundation/chaine.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  int32_t Int() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return static_cast<int32_t>(value);
  }
  bool AtEnd() const { return position_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  std::string expected;
  std::string format;
  Chaine result;
  // Up to four conversions with text between them, checked one by one and then all at once
  // through the "%s[%d]" shape.
  for (int piece = 0; piece < 4 && !input.AtEnd(); ++piece) {
    std::string spec = "%";
    const uint8_t flags = input.Byte();
    const bool zero = flags & 8;
    const bool left = flags & 1;
    if (left) spec += '-';
    if (flags & 2) spec += '+';
    if (flags & 4) spec += ' ';
    if (zero) spec += '0';
    if (flags & 16) spec += '#';
    const int width = input.Byte() % 40;
    if (width > 0) spec += std::to_string(width);
    const uint8_t precisionByte = input.Byte();
    const int precision = precisionByte % 24;
    const bool hasPrecision = precisionByte & 0x80;
    if (hasPrecision) spec += "." + std::to_string(precision);
    const char conversion = "dscdiuoxX"[input.Byte() % 9];
    spec += conversion;

    Chaine one;
    char reference[256];
    if (conversion == 'd' || conversion == 'i') {
      const int32_t value = input.Int();
      one.Format(spec.c_str(), value);
      std::snprintf(reference, sizeof reference, spec.c_str(), value);
    } else if (conversion != 's' && conversion != 'c') {
      const uint32_t value = static_cast<uint32_t>(input.Int());
      one.Format(spec.c_str(), value);
      std::snprintf(reference, sizeof reference, spec.c_str(), value);
    } else if (conversion == 's') {
      char text[32] = {};
      const size_t length = input.Byte() % sizeof text;
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(input.Byte() | 1);
      one.Format(spec.c_str(), text);
      std::string plain = "%";
      if (left) plain += '-';
      if (width > 0) plain += std::to_string(width);
      if (hasPrecision) plain += "." + std::to_string(precision);
      plain += 's';
      std::snprintf(reference, sizeof reference, plain.c_str(), text);
      if (zero && !left) {
        for (char* p = reference; *p == ' '; ++p) *p = '0';
      }
    } else {
      const char c = static_cast<char>(input.Byte() | 1);
      one.Format(spec.c_str(), c);
      std::string plain = "%";
      if (left) plain += '-';
      if (width > 0) plain += std::to_string(width);
      plain += 'c';
      std::snprintf(reference, sizeof reference, plain.c_str(), c);
      if (zero && !left) {
        for (char* p = reference; *p == ' '; ++p) *p = '0';
      }
    }
    Require(std::string(one.Data(), static_cast<size_t>(one.Length())) == reference);
    expected += reference;
    expected += '|';
    format += spec;
    format += '|';

    // The same piece inside the "%s[%d]" shape.
    Chaine shaped;
    const int32_t index = input.Int();
    shaped.Format("%s[%d]", one.Data(), index);
    Require(shaped == (std::string(reference) + "[" + std::to_string(index) + "]").c_str());
  }
  return 0;
}
