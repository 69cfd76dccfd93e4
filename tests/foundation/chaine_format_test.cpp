// Chaine::Format against the Windows C library's output, with its size prefixes.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Text(const Chaine& c) { return std::string(c.Data(), static_cast<size_t>(c.Length())); }

struct Case {
  const char* format;
  std::function<void(Chaine&)> run;
  const char* expected;
};

template <class... Arguments>
Case Formats(const char* expected, const char* format, Arguments... arguments) {
  return Case{format, [=](Chaine& c) { c.Format(format, arguments...); }, expected};
}

void CheckAll(const std::initializer_list<Case>& cases) {
  for (const Case& c : cases) {
    Chaine text("previous content");
    c.run(text);
    EXPECT_EQ(Text(text), c.expected) << c.format;
  }
}

TEST(ChaineFormat, TheLibrarysOwnFormats) {
  CheckAll({
      Formats("05", "%02d", 5),
      Formats("-5", "%02d", -5),
      Formats("123", "%02d", 123),
      Formats("0012", "%04.4d", 12),
      Formats("-0012", "%04.4d", -12),
      Formats("+05", "%+03d", 5),
      Formats("-05", "%+03d", -5),
      Formats("+0", "%+d", 0),
      Formats("tab[3]", "%s[%d]", "tab", 3),
      Formats("ab   |", "%-5s|", "ab"),
      Formats("   ab|", "%5s|", "ab"),
      Formats("ab", "%.2s", "abcdef"),
      Formats("ab", "%c%c", 'a', 'b'),
      Formats("  x|x  |", "%3c|%-3c|", 'x', 'x'),
      Formats("\xC9t\xE9", "%s", "\xC9t\xE9"),
  });
}

TEST(ChaineFormat, WindowsSizePrefixes) {
  CheckAll({
      Formats("4464", "%hd", 70000),  // 16 bits
      Formats("-1", "%hd", 65535),
      Formats("65535", "%hu", -1),
      Formats("-2147483648", "%ld", INT32_MIN),  // l is 32 bits
      Formats("4294967295", "%lu", UINT32_MAX),
      Formats("ffffffff", "%lx", -1),
      Formats("-9223372036854775808", "%I64d", INT64_MIN),
      Formats("18446744073709551615", "%I64u", UINT64_MAX),
      Formats("ABCDEF0123", "%I64X", int64_t{0xABCDEF0123}),
      Formats("1099511627776", "%lld", int64_t{1} << 40),
      Formats("2147483647", "%I32d", INT32_MAX),
      Formats("1 2 3", "%I64d %d %I64d", int64_t{1}, 2, int64_t{3}),  // each argument its width
      Formats("1.500000", "%Lf", 1.5),  // long double is a double on Windows
  });
}

TEST(ChaineFormat, FlagsWidthsAndPrecisions) {
  CheckAll({
      Formats("ff 0xff 0x000000ff 0000BEEF", "%x %#x %#010x %08X", 255, 255, 255, 0xBEEF),
      Formats("10 010", "%o %#o", 8, 8),
      Formats("   42|42   |42   |", "%*d|%-*d|%*d|", 5, 42, 5, 42, -5, 42),
      Formats("0007 7", "%.*d %.*d", 4, 7, -1, 7),
      Formats("4294967295", "%u", -1),
      Formats(" 5", "% d", 5),
      Formats("", "%.0d", 0),
      Formats("000ab", "%05s", "ab"),  // Windows pads strings with zeros too
      Formats("   12", "%05.2d", 12),   // a precision turns the zero flag off for integers
      Formats("(null) (nu", "%s %.3s", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)),
      Formats("0000000000001234", "%p", reinterpret_cast<void*>(0x1234)),
  });
}

TEST(ChaineFormat, FloatingConversionsWriteThreeExponentDigits) {
  CheckAll({
      Formats("1.500000e+003", "%e", 1500.0),
      Formats("1.500000E-004", "%E", 0.00015),
      Formats("1e+020", "%g", 1e20),
      Formats("0.5", "%g", 0.5),
      Formats("1.235e+005", "%.3e", 123456.0),
      Formats("1.000000e+100", "%e", 1e100),
      Formats("3.141590", "%f", 3.14159),
      Formats("-2.50", "%.2f", -2.5),
      Formats("-0002.50", "%08.2f", -2.5),
      Formats(" 1.000000e+000|", "%14e|", 1.0),
      Formats("+1.0e+000", "%+.1e", 1.0),
  });
}

TEST(ChaineFormat, OddSpecifications) {
  int untouched = 77;
  Chaine text;
  text.Format("a%nb", &untouched);
  EXPECT_EQ(Text(text), "ab");
  EXPECT_EQ(untouched, 77);  // %n writes nothing
  CheckAll({
      Formats("100%", "%d%%", 100),
      Formats("y", "%y", 0),    // no conversion: the character as it stands
      Formats("y", "%5y", 0),
      Formats("abc", "abc%", 0),  // a format ending inside a specification
      Formats("abc", "%ls", L"abc"),
      Formats("\xE9?", "%lc%lc", static_cast<wint_t>(0xE9), static_cast<wint_t>(0x20AC)),
  });
}

TEST(ChaineFormat, ResultSizeAndEmptyResults) {
  Chaine text("something");
  Chaine& same = text.Format("%300d", 1);
  EXPECT_EQ(&same, &text);
  EXPECT_EQ(text.Length(), 300);
  EXPECT_EQ(text.BlockCapacity(), 301u);  // compacted
  EXPECT_EQ(text[299], '1');

  text.Format("%s", "");
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_TRUE(text.SharesBlockWith(Chaine()));
  text.Format("");
  EXPECT_TRUE(text.IsEmpty());
  text.Format(nullptr);
  EXPECT_TRUE(text.IsEmpty());

  const std::string big(5000, 'z');
  text.Format("[%s]", big.c_str());
  EXPECT_EQ(Text(text), "[" + big + "]");

  text.Format("%2147483647d", 1);  // beyond what a text can hold: the empty text
  EXPECT_TRUE(text.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Against the C library. For d i u o x X c s the Windows library writes what the C standard
// says, so what glibc's snprintf writes, once each size prefix has its C spelling (h as it
// stands, l and I32 as nothing, ll and I64 as ll), except that Windows also pads strings and
// characters with zeros under the '0' flag.

struct SizePrefix {
  const char* windows;
  const char* c;
  bool is64;
};
constexpr SizePrefix kIntegerSizes[] = {
    {"", "", false}, {"h", "h", false}, {"l", "", false},
    {"I32", "", false}, {"ll", "ll", true}, {"I64", "ll", true},
};
constexpr SizePrefix kTextSizes[] = {{"", "", false}, {"h", "", false}};

// One specification in both spellings; width "*" and precision ".*" take int arguments.
struct Spec {
  std::string flags;
  std::string width;
  std::string precision;
  SizePrefix size;
  char conversion;

  bool IsText() const { return conversion == 'c' || conversion == 's'; }
  // A negative star width justifies to the left, as '-' does.
  bool ZeroPadsText(int widthStar) const {
    const bool left = flags.find('-') != std::string::npos || (width == "*" && widthStar < 0);
    return IsText() && flags.find('0') != std::string::npos && !left;
  }
  std::string Windows() const { return "%" + flags + width + precision + size.windows + conversion; }
  // The C library ignores '0' for c and s; where Windows pads with zeros the reference is
  // mended afterwards.
  std::string C() const {
    std::string cFlags = flags;
    if (IsText()) std::erase(cFlags, '0');
    return "%" + cFlags + width + precision + size.c + conversion;
  }
  // Without flags and width: the text before padding, to know how much padding came before.
  std::string CUnpadded() const { return "%" + precision + size.c + conversion; }
};

class Differential {
 public:
  // Formats value by spec, with the star arguments the spec asks for, both ways.
  template <class Value>
  void Check(const Spec& spec, int widthStar, int precisionStar, Value value) {
    const bool starWidth = spec.width == "*";
    const bool starPrecision = spec.precision == ".*";
    if (starWidth && starPrecision) {
      Compare(spec, widthStar, [&](const char* f, auto print) { return print(f, widthStar, precisionStar, value); },
              [&](const char* f, auto print) { return print(f, precisionStar, value); });
    } else if (starWidth) {
      Compare(spec, widthStar, [&](const char* f, auto print) { return print(f, widthStar, value); },
              [&](const char* f, auto print) { return print(f, value); });
    } else if (starPrecision) {
      Compare(spec, widthStar, [&](const char* f, auto print) { return print(f, precisionStar, value); },
              [&](const char* f, auto print) { return print(f, precisionStar, value); });
    } else {
      Compare(spec, widthStar, [&](const char* f, auto print) { return print(f, value); },
              [&](const char* f, auto print) { return print(f, value); });
    }
  }

  // Several conversions and literal text in one format, compared whole.
  template <class... Values>
  void CheckWhole(const std::string& windows, const std::string& c, Values... values) {
    Chaine text("previous content");
    text.Format(windows.c_str(), values...);
    char reference[2048];
    const int n = std::snprintf(reference, sizeof reference, c.c_str(), values...);
    Record(windows, Text(text), std::string(reference, static_cast<size_t>(n)));
  }

  void ExpectNone() const {
    std::string report;
    for (size_t i = 0; i < failures_.size() && i < 20; ++i) report += failures_[i] + "\n";
    EXPECT_TRUE(failures_.empty()) << failures_.size() << " differences, the first ones:\n" << report;
  }

 private:
  template <class Whole, class Unpadded>
  void Compare(const Spec& spec, int widthStar, Whole whole, Unpadded unpadded) {
    auto chaine = [](const char* f, auto... values) {
      Chaine text("previous content");
      text.Format(f, values...);
      return Text(text);
    };
    auto host = [](const char* f, auto... values) {
      char buffer[512];
      const int n = std::snprintf(buffer, sizeof buffer, f, values...);
      return std::string(buffer, static_cast<size_t>(n));
    };
    const std::string windows = spec.Windows();
    std::string expected = whole(spec.C().c_str(), host);
    if (spec.ZeroPadsText(widthStar)) {
      const size_t pad = expected.size() - unpadded(spec.CUnpadded().c_str(), host).size();
      expected.replace(0, pad, pad, '0');
    }
    Record(windows, whole(windows.c_str(), chaine), expected);
  }

  void Record(const std::string& format, const std::string& ours, const std::string& expected) {
    if (ours != expected) failures_.push_back(format + ": \"" + ours + "\" instead of \"" + expected + "\"");
  }

  std::vector<std::string> failures_;
};

constexpr char kFlagCharacters[] = {'-', '+', ' ', '#', '0'};

std::string FlagSubset(unsigned bits) {
  std::string flags;
  for (unsigned i = 0; i < sizeof kFlagCharacters; ++i) {
    if (bits & (1u << i)) flags += kFlagCharacters[i];
  }
  return flags;
}

// Gives each value the argument type its size prefix reads: int, or long long for 64 bits.
void CheckInteger(Differential& differential, const Spec& spec, int widthStar, int precisionStar,
                  int64_t value) {
  const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
  if (spec.size.is64) {
    if (isSigned) {
      differential.Check(spec, widthStar, precisionStar, static_cast<long long>(value));
    } else {
      differential.Check(spec, widthStar, precisionStar, static_cast<unsigned long long>(value));
    }
  } else if (isSigned) {
    differential.Check(spec, widthStar, precisionStar, static_cast<int>(value));
  } else {
    differential.Check(spec, widthStar, precisionStar, static_cast<unsigned>(value));
  }
}

struct Width {
  const char* text;
  int star;
};
constexpr Width kWidths[] = {{"", 0}, {"1", 0}, {"7", 0}, {"25", 0}, {"*", 9}, {"*", -9}};
constexpr Width kPrecisions[] = {{"", 0}, {".", 0},  {".0", 0}, {".1", 0},
                                 {".5", 0}, {".21", 0}, {".*", 3}, {".*", -2}};

TEST(ChaineFormat, IntegersMatchTheCLibraryForEveryFlagWidthAndPrecision) {
  const int64_t values32[] = {0, 1, -1, 8, 42, -32768, 65535, 70000, INT32_MAX, INT32_MIN};
  const int64_t values64[] = {0, 1, -1, 8, 0xABCDEF0123, -(int64_t{1} << 40), INT64_MAX, INT64_MIN};
  Differential differential;
  for (unsigned flags = 0; flags < 32; ++flags) {
    for (const Width& width : kWidths) {
      for (const Width& precision : kPrecisions) {
        for (const SizePrefix& size : kIntegerSizes) {
          for (char conversion : {'d', 'i', 'u', 'o', 'x', 'X'}) {
            const Spec spec{FlagSubset(flags), width.text, precision.text, size, conversion};
            if (size.is64) {
              for (int64_t v : values64) CheckInteger(differential, spec, width.star, precision.star, v);
            } else {
              for (int64_t v : values32) CheckInteger(differential, spec, width.star, precision.star, v);
            }
          }
        }
      }
    }
  }
  differential.ExpectNone();
}

TEST(ChaineFormat, CharactersAndStringsMatchTheCLibraryPaddedWithZerosUnderTheZeroFlag) {
  const char characters[] = {'a', ' ', '0', '\xE9', '\0'};
  const char* const strings[] = {"", "a", "abc", "  lead", "hello, world", "\xC9t\xE9"};
  Differential differential;
  for (unsigned flags = 0; flags < 32; ++flags) {
    for (const Width& width : kWidths) {
      for (const Width& precision : kPrecisions) {
        for (const SizePrefix& size : kTextSizes) {
          const Spec character{FlagSubset(flags), width.text, precision.text, size, 'c'};
          for (char c : characters) differential.Check(character, width.star, precision.star, c);
          const Spec string{FlagSubset(flags), width.text, precision.text, size, 's'};
          for (const char* s : strings) differential.Check(string, width.star, precision.star, s);
        }
      }
    }
  }
  differential.ExpectNone();
}

// Random specifications beyond the tables: repeated flags, any width and precision, values
// of every magnitude.
Spec RandomSpec(std::mt19937_64& random, bool allowStars) {
  constexpr char kConversions[] = "diuoxXcs";
  Spec spec;
  spec.conversion = kConversions[random() % 8];
  for (uint64_t n = random() % 7; n > 0; --n) spec.flags += kFlagCharacters[random() % 5];
  switch (random() % (allowStars ? 3 : 2)) {
    case 0: break;
    case 1: spec.width = std::to_string(1 + random() % 60); break;
    default: spec.width = "*"; break;
  }
  switch (random() % (allowStars ? 4 : 3)) {
    case 0: break;
    case 1: spec.precision = "."; break;
    case 2: spec.precision = "." + std::to_string(random() % 60); break;
    default: spec.precision = ".*"; break;
  }
  spec.size = spec.IsText() ? kTextSizes[random() % 2] : kIntegerSizes[random() % 6];
  return spec;
}

// Small values are as likely as large ones.
int64_t RandomValue(std::mt19937_64& random) {
  const uint64_t bits = random();
  return static_cast<int64_t>(bits >> (random() % 64));
}

TEST(ChaineFormat, RandomSpecificationsMatchTheCLibrary) {
  std::mt19937_64 random(20240611);
  Differential differential;
  for (int i = 0; i < 30000; ++i) {
    const Spec spec = RandomSpec(random, true);
    const int widthStar = static_cast<int>(random() % 121) - 60;
    const int precisionStar = static_cast<int>(random() % 66) - 5;
    const int64_t value = RandomValue(random);
    if (spec.conversion == 'c') {
      differential.Check(spec, widthStar, precisionStar, static_cast<char>(value));
    } else if (spec.conversion == 's') {
      const std::string text(static_cast<size_t>(value & 31), static_cast<char>('a' + (value >> 5 & 15)));
      differential.Check(spec, widthStar, precisionStar, text.c_str());
    } else {
      CheckInteger(differential, spec, widthStar, precisionStar, value);
    }
  }
  differential.ExpectNone();
}

// Whole formats: literal text between conversions, and each argument fetched with its own
// width, so a 64-bit argument between 32-bit ones leaves the next in its place.
TEST(ChaineFormat, RandomWholeFormatsMatchTheCLibrary) {
  std::mt19937_64 random(7);
  const char* const literals[] = {"", "abc", "%%", " ", "[", "\xE9"};
  Differential differential;
  for (int i = 0; i < 5000; ++i) {
    std::string windows;
    std::string c;
    // Slots: a 32-bit integer, a 64-bit integer, a character, a string, a 32-bit integer.
    for (int slot = 0; slot < 5; ++slot) {
      Spec spec;
      do {
        spec = RandomSpec(random, false);
      } while (spec.IsText() != (slot == 2 || slot == 3));
      if (slot == 2) spec.conversion = 'c';
      if (slot == 3) spec.conversion = 's';
      if (spec.IsText()) std::erase(spec.flags, '0');  // C pads these with spaces only
      if (!spec.IsText()) {
        do {
          spec.size = kIntegerSizes[random() % 6];
        } while (spec.size.is64 != (slot == 1));
      }
      const char* literal = literals[random() % 6];
      windows += literal + spec.Windows();
      c += literal + spec.C();
    }
    const std::string text(static_cast<size_t>(random() % 20), 'q');
    differential.CheckWhole(windows, c, static_cast<int>(RandomValue(random)),
                            static_cast<long long>(RandomValue(random)),
                            static_cast<char>('!' + random() % 90), text.c_str(),
                            static_cast<int>(RandomValue(random)));
  }
  differential.ExpectNone();
}

}  // namespace
