// Chaine::Format: the Windows C library's vsprintf, conversion by conversion.
//
// The format is parsed here, so that each argument is fetched with the width the Windows size
// prefixes give it (h: 16 bits, l and I32: 32 bits, ll, I64 and I: 64 bits, L: a double, as
// long double is there), and each conversion is then written as that library writes it:
//  - d i u o x X c s: the digits and characters of the C standard, written here (the flags
//    - + space # 0, width and precision as C gives them; + and space only sign d and i, # only
//    changes o, x and X);
//  - e E f g G: the host library's digits, with the exponent widened to three digits as
//    Windows writes it ("1.500000e+003"); infinities and NaNs keep the host's spelling;
//  - p: the address as 16 upper-case hexadecimal digits;
//  - width: the '0' flag pads with zeros after any sign or "0x" for every conversion, strings
//    and characters included, except integers given a precision;
//  - a null %s string prints as "(null)", cut by the precision like any other;
//  - %n writes nothing (its pointer is taken and ignored);
//  - a character that is no conversion ends the specification and is written as it stands, so
//    "%y" gives "y"; a format ending inside a specification writes nothing for it.
// The result is written in one run into a buffer on the stack and then copied into a block of
// exactly its size. A result longer than that buffer is only measured by the first run; a
// second run writes it straight into its block. Either way the block is the one allocation.

#include <zfield/foundation/chaine.h>

#include <zfield/foundation/block_storage.h>

#include <algorithm>
#include <array>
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

// Results up to this length are made in one run.
constexpr size_t kStackResult = 256;

enum class SizePrefix { None, Short, Long32, Int64, LongDouble, Wide };

// The flags of a specification, one bit each.
enum Flag : uint8_t { kLeft = 1, kSign = 2, kSpace = 4, kAlternate = 8, kZero = 16 };

struct ConversionSpec {
  uint8_t flags = 0;
  int64_t width = 0;
  int64_t precision = -1;  // -1: none
  SizePrefix size = SizePrefix::None;

  bool left() const { return (flags & kLeft) != 0; }
  bool sign() const { return (flags & kSign) != 0; }
  bool space() const { return (flags & kSpace) != 0; }
  bool alternate() const { return (flags & kAlternate) != 0; }
  bool zero() const { return (flags & kZero) != 0; }
};

// Copies of at most 32 bytes by a few fixed-size moves, which compilers inline: the pieces of a
// conversion are mostly one to four bytes, and a library call each would cost more than the
// conversion itself.
inline void CopySmall(char* to, const char* from, size_t count) {
  if (count >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count > 0) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

inline void FillSmall(char* to, char c, size_t count) {
  char run[16];
  std::memset(run, c, sizeof run);
  CopySmall(to, run, count);
}

// Writes the result into a buffer while it fits; from the first piece that does not fit on,
// only counts, so the buffer then holds a prefix of the result and Length() its full length.
class Output {
 public:
  Output(char* buffer, size_t capacity) : begin_(buffer), next_(buffer), end_(buffer + capacity) {}

  void Put(char c) {
    if (next_ != end_) {
      *next_++ = c;
    } else {
      Spill(1);
    }
  }
  void Put(const char* bytes, size_t count) {
    if (count > Room()) {
      Spill(count);
    } else if (count <= 32) {
      CopySmall(next_, bytes, count);
      next_ += count;
    } else {
      std::memcpy(next_, bytes, count);
      next_ += count;
    }
  }
  void Repeat(char c, uint64_t count) {
    if (count > Room()) {
      Spill(count);
    } else if (count <= 16) {
      FillSmall(next_, c, static_cast<size_t>(count));
      next_ += count;
    } else {
      std::memset(next_, c, static_cast<size_t>(count));
      next_ += count;
    }
  }
  // Whether the buffer holds the whole result.
  bool Complete() const { return spilled_ == 0; }
  // Bytes of the result; any length above kMaxLength reads as kMaxLength + 1.
  uint64_t Length() const { return static_cast<uint64_t>(next_ - begin_) + spilled_; }

 private:
  size_t Room() const { return static_cast<size_t>(end_ - next_); }
  void Spill(uint64_t count) {
    end_ = next_;
    spilled_ = std::min<uint64_t>(spilled_ + count, uint64_t{kMaxLength} + 1);
  }

  char* begin_;
  char* next_;
  char* end_;
  uint64_t spilled_ = 0;
};

// Writes text padded to the width: spaces before it, or after it with '-'; with zeroPad (and
// no '-'), zeros after its first `prefix` characters (a sign, "0x").
void Emit(Output& out, const ConversionSpec& spec, const char* text, size_t length, bool zeroPad,
          size_t prefix) {
  const uint64_t pad = spec.width > static_cast<int64_t>(length)
                           ? static_cast<uint64_t>(spec.width) - length
                           : 0;
  if (spec.left()) {
    out.Put(text, length);
    out.Repeat(' ', pad);
  } else if (zeroPad) {
    out.Put(text, prefix);
    out.Repeat('0', pad);
    out.Put(text + prefix, length - prefix);
  } else {
    out.Repeat(' ', pad);
    out.Put(text, length);
  }
}

// ---------------------------------------------------------------------------------------------
// Integers.

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();
constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// The digits of value, written backwards so that they end at end; answers the first.
template <class Unsigned>
char* DecimalDigits(char* end, Unsigned value) {
  while (value >= 100) {
    const size_t pair = static_cast<size_t>(value % 100) * 2;
    value /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (value >= 10) {
    *--end = kDigitPairs[static_cast<size_t>(value) * 2 + 1];
    *--end = kDigitPairs[static_cast<size_t>(value) * 2];
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

char* PowerOfTwoDigits(char* end, uint64_t value, unsigned bits, const char* digits) {
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  do {
    *--end = digits[value & mask];
    value >>= bits;
  } while (value != 0);
  return end;
}

void FormatInteger(Output& out, const ConversionSpec& spec, char conversion, va_list& args) {
  const bool isSigned = conversion == 'd' || conversion == 'i';
  bool negative = false;
  uint64_t magnitude;
  if (isSigned) {
    int64_t value;
    switch (spec.size) {
      case SizePrefix::Short: value = static_cast<int16_t>(va_arg(args, int)); break;
      case SizePrefix::Int64: value = va_arg(args, long long); break;
      default: value = va_arg(args, int); break;
    }
    negative = value < 0;
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  } else {
    switch (spec.size) {
      case SizePrefix::Short: magnitude = static_cast<uint16_t>(va_arg(args, unsigned)); break;
      case SizePrefix::Int64: magnitude = va_arg(args, unsigned long long); break;
      default: magnitude = va_arg(args, unsigned); break;
    }
  }

  // A zero given precision 0 has no digits at all.
  char digits[24];  // 22 octal digits for 64 bits
  char* const end = digits + sizeof digits;
  char* first = end;
  if (magnitude != 0 || spec.precision != 0) {
    switch (conversion) {
      case 'o': first = PowerOfTwoDigits(end, magnitude, 3, kLowerHex); break;
      case 'x': first = PowerOfTwoDigits(end, magnitude, 4, kLowerHex); break;
      case 'X': first = PowerOfTwoDigits(end, magnitude, 4, kUpperHex); break;
      default:
        first = magnitude <= UINT32_MAX ? DecimalDigits(end, static_cast<uint32_t>(magnitude))
                                        : DecimalDigits(end, magnitude);
        break;
    }
  }
  const size_t count = static_cast<size_t>(end - first);

  char prefix[2];
  size_t prefixLength = 0;
  if (isSigned) {
    if (negative) {
      prefix[prefixLength++] = '-';
    } else if (spec.sign()) {
      prefix[prefixLength++] = '+';
    } else if (spec.space()) {
      prefix[prefixLength++] = ' ';
    }
  } else if (spec.alternate() && (conversion == 'x' || conversion == 'X') && magnitude != 0) {
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = conversion;
  }
  // The precision is a minimum number of digits; '#' makes an octal number start with 0.
  uint64_t zeros = spec.precision > static_cast<int64_t>(count)
                       ? static_cast<uint64_t>(spec.precision) - count
                       : 0;
  if (conversion == 'o' && spec.alternate() && zeros == 0 && (count == 0 || *first != '0')) zeros = 1;

  const uint64_t body = prefixLength + zeros + count;
  const uint64_t pad = spec.width > static_cast<int64_t>(body) ? static_cast<uint64_t>(spec.width) - body : 0;
  if (spec.left()) {
    out.Put(prefix, prefixLength);
    out.Repeat('0', zeros);
    out.Put(first, count);
    out.Repeat(' ', pad);
  } else if (spec.zero() && spec.precision < 0) {
    out.Put(prefix, prefixLength);
    out.Repeat('0', pad + zeros);
    out.Put(first, count);
  } else {
    out.Repeat(' ', pad);
    out.Put(prefix, prefixLength);
    out.Repeat('0', zeros);
    out.Put(first, count);
  }
}

void FormatPointer(Output& out, const ConversionSpec& spec, va_list& args) {
  uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(args, const void*));
  char digits[16];
  for (size_t i = sizeof digits; i-- > 0; value >>= 4) digits[i] = kUpperHex[value & 15];
  Emit(out, spec, digits, sizeof digits, spec.zero(), 0);
}

// ---------------------------------------------------------------------------------------------
// Floating numbers: the host's digits.

// The host's text of one floating conversion without width: in a buffer large enough for the
// usual values and their widened exponent, or on the heap for longer ones.
class FloatingText {
 public:
  FloatingText() = default;
  FloatingText(const FloatingText&) = delete;
  FloatingText& operator=(const FloatingText&) = delete;
  ~FloatingText() { std::free(large_); }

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
  // Windows writes at least three exponent digits; the host writes at least two.
  void WidenExponent() {
    char* e = static_cast<char*>(std::memchr(text_, 'e', length_));
    if (e == nullptr) e = static_cast<char*>(std::memchr(text_, 'E', length_));
    if (e == nullptr || e + 2 >= text_ + length_) return;
    char* digits = e + 2;  // after the sign
    if (text_ + length_ - digits != 2) return;
    std::memmove(digits + 1, digits, 3);  // both digits and the terminator
    *digits = '0';
    ++length_;
  }
  const char* Text() const { return text_; }
  size_t Length() const { return length_; }

 private:
  // Every %e and %g, and %f of any value with the default precision.
  char small_[320];
  char* large_ = nullptr;
  char* text_ = small_;
  size_t length_ = 0;
};

// Characters of a floating text before which zeros go: its sign.
size_t SignPrefix(const FloatingText& text) {
  const char first = text.Length() > 0 ? text.Text()[0] : '\0';
  return first == '-' || first == '+' || first == ' ' ? 1 : 0;
}

bool FormatFloating(Output& out, const ConversionSpec& spec, char conversion, va_list& args) {
  const double value = va_arg(args, double);
  char format[16];
  char* p = format;
  *p++ = '%';
  if (spec.sign()) *p++ = '+';
  if (spec.space()) *p++ = ' ';
  if (spec.alternate()) *p++ = '#';
  if (spec.precision >= 0) {
    *p++ = '.';
    *p++ = '*';
  }
  *p++ = conversion;
  *p = '\0';
  FloatingText text;
  const bool printed = spec.precision >= 0 ? text.Print(format, static_cast<int>(spec.precision), value)
                                           : text.Print(format, value);
  if (!printed) return false;
  const bool finite = std::isfinite(value);
  if (finite && conversion != 'f') text.WidenExponent();  // %f has no exponent
  Emit(out, spec, text.Text(), text.Length(), spec.zero() && finite, SignPrefix(text));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Characters and strings.

char WideToByte(uint32_t c) { return c <= 0xFF ? static_cast<char>(c) : '?'; }

void FormatCharacter(Output& out, const ConversionSpec& spec, bool wide, va_list& args) {
  const char c = wide ? WideToByte(static_cast<uint32_t>(va_arg(args, wint_t)))
                      : static_cast<char>(va_arg(args, int));
  if (spec.width <= 1) {
    out.Put(c);
    return;
  }
  Emit(out, spec, &c, 1, spec.zero(), 0);
}

void FormatWideString(Output& out, const ConversionSpec& spec, const wchar_t* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != L'\0') ++length;
  const uint64_t pad = spec.width > static_cast<int64_t>(length)
                           ? static_cast<uint64_t>(spec.width) - length
                           : 0;
  if (!spec.left()) out.Repeat(spec.zero() ? '0' : ' ', pad);
  for (size_t i = 0; i < length; ++i) out.Put(WideToByte(static_cast<uint32_t>(text[i])));
  if (spec.left()) out.Repeat(' ', pad);
}

void FormatString(Output& out, const ConversionSpec& spec, bool wide, va_list& args) {
  static constexpr char kNull[] = "(null)";
  const size_t limit = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : SIZE_MAX;
  const void* pointer = wide ? static_cast<const void*>(va_arg(args, const wchar_t*))
                             : static_cast<const void*>(va_arg(args, const char*));
  if (pointer == nullptr) {
    Emit(out, spec, kNull, std::min(limit, sizeof kNull - 1), spec.zero(), 0);
  } else if (wide) {
    FormatWideString(out, spec, static_cast<const wchar_t*>(pointer), limit);
  } else {
    const char* text = static_cast<const char*>(pointer);
    Emit(out, spec, text, limit == SIZE_MAX ? std::strlen(text) : strnlen(text, limit), spec.zero(), 0);
  }
}

// ---------------------------------------------------------------------------------------------
// The format.

// What each character is in a specification: a flag, the start of a size prefix, a conversion.
enum class Conversion : uint8_t {
  None,  // written as it stands ("%%" among them)
  Integer,
  Floating,
  Character,      // c: wide with l or w
  WideCharacter,  // C: narrow only with h
  String,
  WideString,
  Pointer,
  Count,
};

struct SpecCharacter {
  uint8_t flag = 0;
  bool sizeStart = false;
  Conversion conversion = Conversion::None;
};

constexpr std::array<SpecCharacter, 256> kSpecCharacters = [] {
  std::array<SpecCharacter, 256> table{};
  auto at = [&table](char c) -> SpecCharacter& { return table[static_cast<unsigned char>(c)]; };
  at('-').flag = kLeft;
  at('+').flag = kSign;
  at(' ').flag = kSpace;
  at('#').flag = kAlternate;
  at('0').flag = kZero;
  for (char c : {'h', 'l', 'L', 'w', 'I'}) at(c).sizeStart = true;
  for (char c : {'d', 'i', 'u', 'o', 'x', 'X'}) at(c).conversion = Conversion::Integer;
  for (char c : {'e', 'E', 'f', 'g', 'G'}) at(c).conversion = Conversion::Floating;
  at('c').conversion = Conversion::Character;
  at('C').conversion = Conversion::WideCharacter;
  at('s').conversion = Conversion::String;
  at('S').conversion = Conversion::WideString;
  at('p').conversion = Conversion::Pointer;
  at('n').conversion = Conversion::Count;
  return table;
}();

inline const SpecCharacter& Classify(char c) { return kSpecCharacters[static_cast<unsigned char>(c)]; }
inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

int64_t ReadNumber(const char*& p) {
  int64_t value = 0;
  for (; IsDigit(*p); ++p) {
    if (value <= kMaxLength) value = value * 10 + (*p - '0');
  }
  return value;
}

// Reads the size prefix at p: h (hh too), l, ll, L, w, I64, I32, or I alone (pointer-sized).
SizePrefix ReadSize(const char*& p) {
  switch (*p++) {
    case 'h':
      while (*p == 'h') ++p;
      return SizePrefix::Short;
    case 'l':
      if (*p != 'l') return SizePrefix::Long32;
      ++p;
      return SizePrefix::Int64;
    case 'L':
      return SizePrefix::LongDouble;
    case 'w':
      return SizePrefix::Wide;
    default:  // 'I'
      if (p[0] == '6' && p[1] == '4') {
        p += 2;
        return SizePrefix::Int64;
      }
      if (p[0] == '3' && p[1] == '2') {
        p += 2;
        return SizePrefix::Long32;
      }
      return SizePrefix::Int64;
  }
}

// Runs the whole format once; false when the result cannot be made (a width or precision
// beyond what a text holds, or the host library refused a floating conversion).
bool FormatAll(Output& out, const char* format, va_list& args) {
  const char* p = format;
  for (;;) {
    while (*p != '%') {
      if (*p == '\0') return true;
      out.Put(*p++);
    }
    ++p;

    ConversionSpec spec;
    while (const uint8_t flag = Classify(*p).flag) {
      spec.flags |= flag;
      ++p;
    }
    if (*p == '*') {
      const int width = va_arg(args, int);
      ++p;
      if (width < 0) {
        spec.flags |= kLeft;
        spec.width = -int64_t{width};
      } else {
        spec.width = width;
      }
    } else if (IsDigit(*p)) {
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
    if (Classify(*p).sizeStart) spec.size = ReadSize(p);

    const char conversion = *p;
    if (conversion == '\0') return true;
    ++p;
    const Conversion kind = Classify(conversion).conversion;
    if (kind == Conversion::Integer) {
      FormatInteger(out, spec, conversion, args);
      continue;
    }
    const bool wideSize = spec.size == SizePrefix::Wide || spec.size == SizePrefix::Long32;
    switch (kind) {
      case Conversion::Floating:
        if (!FormatFloating(out, spec, conversion, args)) return false;
        break;
      case Conversion::Character:
        FormatCharacter(out, spec, wideSize, args);
        break;
      case Conversion::WideCharacter:
        FormatCharacter(out, spec, spec.size != SizePrefix::Short, args);
        break;
      case Conversion::String:
        FormatString(out, spec, wideSize, args);
        break;
      case Conversion::WideString:
        FormatString(out, spec, spec.size != SizePrefix::Short, args);
        break;
      case Conversion::Pointer:
        FormatPointer(out, spec, args);
        break;
      case Conversion::Count:
        (void)va_arg(args, void*);
        break;
      default:
        out.Put(conversion);
        break;
    }
  }
}

}  // namespace

Chaine& Chaine::Format(const char* format, ...) {
  if (format == nullptr) {
    *this = Chaine();
    return *this;
  }
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char buffer[kStackResult];
  Output first(buffer, sizeof buffer);
  const bool made = FormatAll(first, format, args);
  const uint64_t length = first.Length();

  // The arguments may point into this text, so the result goes to a block of its own.
  Chaine result;
  if (made && length > 0 && length <= uint64_t{kMaxLength}) {
    // A new block owned once, as every text block starts.
    const uint32_t size = static_cast<uint32_t>(length) + 1;
    TextBlockHeader* block = BlockStorage::Allocate(size);
    block->references = 1;
    block->size = size;
    result.data_ = TextOfBlock(block);  // in place of the empty text, which is not counted
    result.data_[length] = '\0';
    if (first.Complete()) {
      std::memcpy(result.data_, buffer, static_cast<size_t>(length));
    } else {
      Output second(result.data_, static_cast<size_t>(length));
      FormatAll(second, format, again);
    }
  }
  va_end(again);
  va_end(args);
  std::swap(data_, result.data_);
  return *this;
}
