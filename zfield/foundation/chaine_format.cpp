// Chaine::Format: the Windows C library's vsprintf, conversion by conversion.
//
// The format is parsed here, so that each argument is fetched with the width the Windows size
// prefixes give it (h: 16 bits, l and I32: 32 bits, ll, I64 and I: 64 bits, L: a double, as
// long double is there), and each conversion is then written as that library writes it:
//  - d i u o x X c s: the digits and characters of the C standard;
//  - e E f g G: the host library's digits, with the exponent widened to three digits as
//    Windows writes it ("1.500000e+003"); infinities and NaNs keep the host's spelling;
//  - p: the address as 16 upper-case hexadecimal digits;
//  - width: the '0' flag pads with zeros after any sign or "0x" for every conversion, strings
//    and characters included, except integers given a precision;
//  - a null %s string prints as "(null)", cut by the precision like any other;
//  - %n writes nothing (its pointer is taken and ignored);
//  - a character that is no conversion ends the specification and is written as it stands, so
//    "%y" gives "y"; a format ending inside a specification writes nothing for it.
// The result is measured in a first pass over the arguments and written in a second one into
// a block of exactly its size.

#include <zfield/foundation/chaine.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

namespace {

constexpr int64_t kMaxLength = INT32_MAX - 65536;

enum class SizePrefix { None, Short, Long32, Int64, LongDouble, Wide };

struct ConversionSpec {
  bool left = false;
  bool sign = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int64_t width = 0;
  int64_t precision = -1;  // -1: none
  SizePrefix size = SizePrefix::None;
};

// Collects the output, or only counts it when there is no buffer.
class Output {
 public:
  explicit Output(char* buffer) : buffer_(buffer) {}
  void Put(const char* bytes, size_t count) {
    if (buffer_ != nullptr && count > 0 && Fits(count)) std::memcpy(buffer_ + length_, bytes, count);
    Advance(count);
  }
  void Repeat(char c, size_t count) {
    if (buffer_ != nullptr && count > 0 && Fits(count)) std::memset(buffer_ + length_, c, count);
    Advance(count);
  }
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }
  int64_t Length() const { return static_cast<int64_t>(length_); }

 private:
  bool Fits(size_t count) const { return !failed_ && length_ + count <= size_t{kMaxLength}; }
  void Advance(size_t count) {
    if (!Fits(count)) {
      failed_ = true;
      return;
    }
    length_ += count;
  }

  char* buffer_;
  size_t length_ = 0;
  bool failed_ = false;
};

// The text of one conversion before padding: in a small buffer, a heap buffer for long ones,
// or borrowed from the argument.
class Piece {
 public:
  Piece() = default;
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;
  ~Piece() { std::free(large_); }

  template <class... Values>
  bool Print(const char* format, Values... values) {
    const int n = std::snprintf(small_, sizeof small_, format, values...);
    if (n < 0) return false;
    if (static_cast<size_t>(n) + 2 > sizeof small_) {  // room for a widened exponent
      large_ = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 2));
      if (large_ == nullptr) return false;
      std::snprintf(large_, static_cast<size_t>(n) + 1, format, values...);
      text_ = large_;
    } else {
      text_ = small_;
    }
    length_ = static_cast<size_t>(n);
    return true;
  }
  void Borrow(const char* text, size_t length) {
    text_ = text;
    length_ = length;
  }
  // Windows writes at least three exponent digits; the host writes at least two.
  void WidenExponent() {
    char* text = const_cast<char*>(text_);
    char* e = static_cast<char*>(std::memchr(text, 'e', length_));
    if (e == nullptr) e = static_cast<char*>(std::memchr(text, 'E', length_));
    if (e == nullptr || e + 2 >= text + length_) return;
    char* digits = e + 2;  // after the sign
    if (text + length_ - digits != 2) return;
    std::memmove(digits + 1, digits, 3);  // both digits and the terminator
    *digits = '0';
    ++length_;
  }
  const char* Text() const { return text_; }
  size_t Length() const { return length_; }

 private:
  // Room for every integer and the usual floating values, plus the widened exponent.
  char small_[160];
  char* large_ = nullptr;
  const char* text_ = "";
  size_t length_ = 0;
};

// Writes piece padded to the width. Zeros go after the first `prefix` characters (a sign,
// "0x"), spaces before or after the whole.
void Emit(Output& out, const ConversionSpec& spec, const Piece& piece, bool zeroPad, size_t prefix) {
  const size_t length = piece.Length();
  const size_t pad = spec.width > static_cast<int64_t>(length)
                         ? static_cast<size_t>(spec.width) - length
                         : 0;
  if (spec.left) {
    out.Put(piece.Text(), length);
    out.Repeat(' ', pad);
  } else if (zeroPad) {
    out.Put(piece.Text(), prefix);
    out.Repeat('0', pad);
    out.Put(piece.Text() + prefix, length - prefix);
  } else {
    out.Repeat(' ', pad);
    out.Put(piece.Text(), length);
  }
}

// The host format for one conversion without width: flags, precision, size, conversion.
void HostFormat(char (&format)[16], const ConversionSpec& spec, const char* size, char conversion) {
  char* p = format;
  *p++ = '%';
  if (spec.sign) *p++ = '+';
  if (spec.space) *p++ = ' ';
  if (spec.alternate) *p++ = '#';
  if (spec.precision >= 0) {
    *p++ = '.';
    *p++ = '*';
  }
  while (*size != '\0') *p++ = *size++;
  *p++ = conversion;
  *p = '\0';
}

// Characters of a signed or hexadecimal piece before which zeros go.
size_t SignPrefix(const Piece& piece, char conversion) {
  const char* text = piece.Text();
  size_t prefix = 0;
  if (piece.Length() > 0 && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) prefix = 1;
  if ((conversion == 'x' || conversion == 'X') && piece.Length() >= prefix + 2 &&
      text[prefix] == '0' && (text[prefix + 1] == 'x' || text[prefix + 1] == 'X')) {
    prefix += 2;
  }
  return prefix;
}

char WideToByte(uint32_t c) { return c <= 0xFF ? static_cast<char>(c) : '?'; }

bool FormatInteger(Output& out, const ConversionSpec& spec, char conversion, va_list& args) {
  Piece piece;
  char format[16];
  const bool isSigned = conversion == 'd' || conversion == 'i';
  HostFormat(format, spec, "ll", conversion);
  const int precision = static_cast<int>(spec.precision);
  bool printed;
  if (isSigned) {
    long long value;
    switch (spec.size) {
      case SizePrefix::Short: value = static_cast<int16_t>(va_arg(args, int)); break;
      case SizePrefix::Int64: value = va_arg(args, long long); break;
      default: value = va_arg(args, int); break;
    }
    printed = spec.precision >= 0 ? piece.Print(format, precision, value) : piece.Print(format, value);
  } else {
    unsigned long long value;
    switch (spec.size) {
      case SizePrefix::Short: value = static_cast<uint16_t>(va_arg(args, unsigned)); break;
      case SizePrefix::Int64: value = va_arg(args, unsigned long long); break;
      default: value = va_arg(args, unsigned); break;
    }
    printed = spec.precision >= 0 ? piece.Print(format, precision, value) : piece.Print(format, value);
  }
  if (!printed) return false;
  Emit(out, spec, piece, spec.zero && spec.precision < 0, SignPrefix(piece, conversion));
  return true;
}

bool FormatFloating(Output& out, const ConversionSpec& spec, char conversion, va_list& args) {
  const double value = va_arg(args, double);
  Piece piece;
  char format[16];
  HostFormat(format, spec, "", conversion);
  const bool printed = spec.precision >= 0
                           ? piece.Print(format, static_cast<int>(spec.precision), value)
                           : piece.Print(format, value);
  if (!printed) return false;
  const bool finite = std::isfinite(value);
  if (finite) piece.WidenExponent();
  Emit(out, spec, piece, spec.zero && finite, SignPrefix(piece, conversion));
  return true;
}

void FormatCharacter(Output& out, const ConversionSpec& spec, bool wide, va_list& args) {
  const char c = wide ? WideToByte(static_cast<uint32_t>(va_arg(args, wint_t)))
                      : static_cast<char>(va_arg(args, int));
  Piece piece;
  piece.Borrow(&c, 1);
  Emit(out, spec, piece, spec.zero, 0);
}

bool FormatString(Output& out, const ConversionSpec& spec, bool wide, va_list& args) {
  static constexpr char kNull[] = "(null)";
  const size_t limit = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : SIZE_MAX;
  Piece piece;
  if (wide) {
    const wchar_t* text = va_arg(args, const wchar_t*);
    if (text == nullptr) {
      piece.Borrow(kNull, std::min(limit, sizeof kNull - 1));
      Emit(out, spec, piece, spec.zero, 0);
      return true;
    }
    size_t length = 0;
    while (length < limit && text[length] != L'\0') ++length;
    if (int64_t(length) > kMaxLength) return false;
    char* narrow = static_cast<char*>(std::malloc(length + 1));
    if (narrow == nullptr) return false;
    for (size_t i = 0; i < length; ++i) narrow[i] = WideToByte(static_cast<uint32_t>(text[i]));
    piece.Borrow(narrow, length);
    Emit(out, spec, piece, spec.zero, 0);
    std::free(narrow);
    return true;
  }
  const char* text = va_arg(args, const char*);
  if (text == nullptr) text = kNull;
  piece.Borrow(text, limit == SIZE_MAX ? std::strlen(text) : strnlen(text, limit));
  Emit(out, spec, piece, spec.zero, 0);
  return true;
}

void FormatPointer(Output& out, const ConversionSpec& spec, va_list& args) {
  const void* pointer = va_arg(args, const void*);
  Piece piece;
  piece.Print("%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
  Emit(out, spec, piece, spec.zero, 0);
}

int64_t ReadNumber(const char*& p) {
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= kMaxLength) value = value * 10 + (*p - '0');
    ++p;
  }
  return value;
}

// Runs the whole format once; false when the result cannot be made (too long, or the host
// library refused a conversion).
bool FormatAll(Output& out, const char* format, va_list& args) {
  const char* p = format;
  while (*p != '\0') {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      out.Put(p, std::strlen(p));
      break;
    }
    out.Put(p, static_cast<size_t>(percent - p));
    p = percent + 1;

    ConversionSpec spec;
    for (;; ++p) {
      if (*p == '-') spec.left = true;
      else if (*p == '+') spec.sign = true;
      else if (*p == ' ') spec.space = true;
      else if (*p == '#') spec.alternate = true;
      else if (*p == '0') spec.zero = true;
      else break;
    }
    if (*p == '*') {
      const int width = va_arg(args, int);
      ++p;
      if (width < 0) {
        spec.left = true;
        spec.width = -int64_t{width};
      } else {
        spec.width = width;
      }
    } else {
      spec.width = ReadNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        const int precision = va_arg(args, int);
        ++p;
        spec.precision = precision < 0 ? -1 : precision;
      } else {
        spec.precision = ReadNumber(p);
      }
    }
    if (spec.width > kMaxLength || spec.precision > kMaxLength) return false;

    switch (*p) {
      case 'h':
        spec.size = SizePrefix::Short;
        while (*p == 'h') ++p;
        break;
      case 'l':
        ++p;
        spec.size = SizePrefix::Long32;
        if (*p == 'l') {
          spec.size = SizePrefix::Int64;
          ++p;
        }
        break;
      case 'L':
        spec.size = SizePrefix::LongDouble;
        ++p;
        break;
      case 'w':
        spec.size = SizePrefix::Wide;
        ++p;
        break;
      case 'I':
        ++p;
        if (p[0] == '6' && p[1] == '4') {
          spec.size = SizePrefix::Int64;
          p += 2;
        } else if (p[0] == '3' && p[1] == '2') {
          spec.size = SizePrefix::Long32;
          p += 2;
        } else {
          spec.size = SizePrefix::Int64;  // pointer-sized
        }
        break;
      default:
        break;
    }

    const char conversion = *p;
    if (conversion == '\0') break;
    ++p;
    const bool wideSize = spec.size == SizePrefix::Wide || spec.size == SizePrefix::Long32;
    switch (conversion) {
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        if (!FormatInteger(out, spec, conversion, args)) return false;
        break;
      case 'e': case 'E': case 'f': case 'g': case 'G':
        if (!FormatFloating(out, spec, conversion, args)) return false;
        break;
      case 'c':
        FormatCharacter(out, spec, wideSize, args);
        break;
      case 'C':
        FormatCharacter(out, spec, spec.size != SizePrefix::Short, args);
        break;
      case 's':
        if (!FormatString(out, spec, wideSize, args)) return false;
        break;
      case 'S':
        if (!FormatString(out, spec, spec.size != SizePrefix::Short, args)) return false;
        break;
      case 'p':
        FormatPointer(out, spec, args);
        break;
      case 'n':
        (void)va_arg(args, void*);
        break;
      default:
        out.Put(&conversion, 1);  // "%%" among them
        break;
    }
  }
  return !out.Failed();
}

}  // namespace

Chaine& Chaine::Format(const char* format, ...) {
  if (format == nullptr) {
    *this = Chaine();
    return *this;
  }
  va_list args;
  va_start(args, format);
  va_list measuring;
  va_copy(measuring, args);
  Output counter(nullptr);
  const bool measured = FormatAll(counter, format, measuring);
  va_end(measuring);

  // The arguments may point into this text, so the result goes to a block of its own.
  Chaine result;
  if (measured && counter.Length() > 0) {
    result.SetLength(static_cast<int>(counter.Length()));
    Output writer(result.data_);
    FormatAll(writer, format, args);
  }
  va_end(args);
  std::swap(data_, result.data_);
  return *this;
}
