// Chaine::Format against the Windows C library's output, with its size prefixes.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <cfenv>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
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

TEST(ChaineFormat, FloatingTiesRoundHalfAwayFromZero) {
  const double smallest = std::ldexp(1.0, -1074);  // its expansion ends "…447265625"
  CheckAll({
      Formats("3", "%.0f", 2.5),
      Formats("1 2 3 4", "%.0f %.0f %.0f %.0f", 0.5, 1.5, 2.5, 3.5),
      Formats("-1 -2 -3", "%.0f %.0f %.0f", -0.5, -1.5, -2.5),
      Formats("0.3 -0.3", "%.1f %.1f", 0.25, -0.25),
      Formats("0.13 -0.13 0.38", "%.2f %.2f %.2f", 0.125, -0.125, 0.375),
      Formats("1.063 0.007813", "%.3f %f", 1.0625, 0.0078125),
      Formats("1.1", "%.1f", 1.15),  // 1.149999…: no tie
      Formats("3e+000 -3e+000", "%.0e %.0e", 2.5, -2.5),
      Formats("1.3e-001 1.25e-001", "%.1e %.2e", 0.125, 0.125),
      Formats("1.3E-001", "%.1E", 0.125),
      Formats("6.3e-002", "%.1e", 0.0625),
      Formats("1e+001", "%.0e", 9.5),
      Formats("2e+022 3e+021", "%.0e %.0e", 1.5e22, 2.5e21),  // 15 × 10^21 and 25 × 10^20 are exact
      Formats("1.00000e+023 1e+023", "%.5e %.0e", 1e23, 1e23),  // 99999999999999991611392
      Formats("9.9999999999999991611392e+022", "%.22e", 1e23),
      Formats("3 0.3 0.13 1.063", "%.1g %.1g %.2g %.4g", 2.5, 0.25, 0.125, 1.0625),
      Formats("1e+001 -1E+001", "%.1g %.1G", 9.5, -9.5),
      Formats("7.6293945313e-006 0.000976563", "%.11g %g", std::ldexp(1.0, -17), std::ldexp(1.0, -10)),
      Formats("0.0001 1e-005", "%g %g", 0.0001, 0.00001),
      Formats("2.5 2.50000", "%g %#g", 2.5, 2.5),
      Formats("3. 3.e+000 3.", "%#.0f %#.0e %#.1g", 2.5, 2.5, 2.5),
      Formats("1.00000e+006 1.e+001 1.0E+002", "%#g %#.1g %#.2G", 999999.5, 9.5, 99.5),
      Formats("+1 -00000.3 3e+000  |", "%+.0f %08.1f %-8.0e|", 0.5, -0.25, 2.5),
  });
  // Ties among the smallest double's last digits.
  Chaine text;
  text.Format("%.1073f", smallest);
  EXPECT_EQ(Text(text).substr(1065), "3344726563");  // "…3344726562|5"
  text.Format("%.749e", smallest);
  EXPECT_EQ(Text(text).substr(741), "3344726563e-324");
  text.Format("%.750g", smallest);
  EXPECT_EQ(Text(text).substr(741), "3344726563e-324");
}

TEST(ChaineFormat, FloatingGeneralStyleWithTheAlternateFlagKeepsEverySignificantDigit) {
  // Also when rounding carries into a new power of ten, which glibc gets wrong ("1.e+02").
  CheckAll({
      Formats("1.0E+002 1.00e+003 1.00000e+006", "%#.2G %#.3g %#g", 99.7, 999.7, 999999.7),
      Formats("10. 1.e+001 0.000976563", "%#.2g %#.1g %#g", 9.96, 9.7, 0.0009765625),
      Formats("0.00000 -0. 1.00000", "%#g %#.1g %#g", 0.0, -0.0, 1.0),
      Formats("1.0000e+006", "%#.5g", 999999.5),
  });
}

TEST(ChaineFormat, FloatingDigitsPastTheExactExpansionAreZeros) {
  Chaine text;
  text.Format("%.1100f", 0.5);
  EXPECT_EQ(Text(text), "0.5" + std::string(1099, '0'));
  text.Format("%.2000e|", -0.5);
  EXPECT_EQ(Text(text), "-5." + std::string(2000, '0') + "e-001|");
  text.Format("%.1000g", 0.1);  // every digit of the double, and no zero after them
  EXPECT_EQ(Text(text), "0.1000000000000000055511151231257827021181583404541015625");
  text.Format("%#.1000g", 0.1);
  EXPECT_EQ(Text(text), "0.1000000000000000055511151231257827021181583404541015625" + std::string(945, '0'));
  text.Format("%.*f", 100000, 1.0);
  EXPECT_EQ(text.Length(), 100002);
  EXPECT_EQ(Text(text).substr(99990), "000000000000");
  text.Format("%.0f", std::numeric_limits<double>::max());
  EXPECT_EQ(text.Length(), 309);
  EXPECT_EQ(Text(text).substr(0, 17), "17976931348623157");
  text.Format("%.*f", 2147418110, 1.0);  // longer than a text holds: the empty text
  EXPECT_TRUE(text.IsEmpty());
}

TEST(ChaineFormat, FloatingInfinitiesAndNaNs) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CheckAll({
      Formats("inf -inf nan -nan", "%f %e %g %f", infinity, -infinity, nan, -nan),
      Formats("INF -INF NAN", "%E %G %G", infinity, -infinity, nan),
      Formats("+inf  inf +nan", "%+f % e %+.3g", infinity, infinity, nan),
      Formats("     inf|-inf |", "%08.3f|%-05e|", infinity, -infinity),  // never zeros
      Formats("inf", "%#.0f", infinity),
  });
}

TEST(ChaineFormat, OddDirectives) {
  int untouched = 77;
  Chaine text;
  text.Format("a%nb", &untouched);
  EXPECT_EQ(Text(text), "ab");
  EXPECT_EQ(untouched, 77);  // %n writes nothing
  CheckAll({
      Formats("100%", "%d%%", 100),
      Formats("y", "%y", 0),    // no conversion: the character as it stands
      Formats("y", "%5y", 0),
      Formats("abc", "abc%", 0),  // a format ending inside a directive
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

// One directive in both spellings; width "*" and precision ".*" take int arguments.
struct Directive {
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
  // Formats value by directive, with the star arguments the directive asks for, both ways.
  template <class Value>
  void Check(const Directive& directive, int widthStar, int precisionStar, Value value) {
    const bool starWidth = directive.width == "*";
    const bool starPrecision = directive.precision == ".*";
    if (starWidth && starPrecision) {
      Compare(directive, widthStar, [&](const char* f, auto print) { return print(f, widthStar, precisionStar, value); },
              [&](const char* f, auto print) { return print(f, precisionStar, value); });
    } else if (starWidth) {
      Compare(directive, widthStar, [&](const char* f, auto print) { return print(f, widthStar, value); },
              [&](const char* f, auto print) { return print(f, value); });
    } else if (starPrecision) {
      Compare(directive, widthStar, [&](const char* f, auto print) { return print(f, precisionStar, value); },
              [&](const char* f, auto print) { return print(f, precisionStar, value); });
    } else {
      Compare(directive, widthStar, [&](const char* f, auto print) { return print(f, value); },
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
  void Compare(const Directive& directive, int widthStar, Whole whole, Unpadded unpadded) {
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
    const std::string windows = directive.Windows();
    std::string expected = whole(directive.C().c_str(), host);
    if (directive.ZeroPadsText(widthStar)) {
      const size_t pad = expected.size() - unpadded(directive.CUnpadded().c_str(), host).size();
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
void CheckInteger(Differential& differential, const Directive& directive, int widthStar, int precisionStar,
                  int64_t value) {
  const bool isSigned = directive.conversion == 'd' || directive.conversion == 'i';
  if (directive.size.is64) {
    if (isSigned) {
      differential.Check(directive, widthStar, precisionStar, static_cast<long long>(value));
    } else {
      differential.Check(directive, widthStar, precisionStar, static_cast<unsigned long long>(value));
    }
  } else if (isSigned) {
    differential.Check(directive, widthStar, precisionStar, static_cast<int>(value));
  } else {
    differential.Check(directive, widthStar, precisionStar, static_cast<unsigned>(value));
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
            const Directive directive{FlagSubset(flags), width.text, precision.text, size, conversion};
            if (size.is64) {
              for (int64_t v : values64) CheckInteger(differential, directive, width.star, precision.star, v);
            } else {
              for (int64_t v : values32) CheckInteger(differential, directive, width.star, precision.star, v);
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
          const Directive character{FlagSubset(flags), width.text, precision.text, size, 'c'};
          for (char c : characters) differential.Check(character, width.star, precision.star, c);
          const Directive string{FlagSubset(flags), width.text, precision.text, size, 's'};
          for (const char* s : strings) differential.Check(string, width.star, precision.star, s);
        }
      }
    }
  }
  differential.ExpectNone();
}

// Random directives beyond the tables: repeated flags, any width and precision, values
// of every magnitude.
Directive RandomDirective(std::mt19937_64& random, bool allowStars) {
  constexpr char kConversions[] = "diuoxXcs";
  Directive directive;
  directive.conversion = kConversions[random() % 8];
  for (uint64_t n = random() % 7; n > 0; --n) directive.flags += kFlagCharacters[random() % 5];
  switch (random() % (allowStars ? 3 : 2)) {
    case 0: break;
    case 1: directive.width = std::to_string(1 + random() % 60); break;
    default: directive.width = "*"; break;
  }
  switch (random() % (allowStars ? 4 : 3)) {
    case 0: break;
    case 1: directive.precision = "."; break;
    case 2: directive.precision = "." + std::to_string(random() % 60); break;
    default: directive.precision = ".*"; break;
  }
  directive.size = directive.IsText() ? kTextSizes[random() % 2] : kIntegerSizes[random() % 6];
  return directive;
}

// Small values are as likely as large ones.
int64_t RandomValue(std::mt19937_64& random) {
  const uint64_t bits = random();
  return static_cast<int64_t>(bits >> (random() % 64));
}

TEST(ChaineFormat, RandomDirectivesMatchTheCLibrary) {
  std::mt19937_64 random(20240611);
  Differential differential;
  for (int i = 0; i < 30000; ++i) {
    const Directive directive = RandomDirective(random, true);
    const int widthStar = static_cast<int>(random() % 121) - 60;
    const int precisionStar = static_cast<int>(random() % 66) - 5;
    const int64_t value = RandomValue(random);
    if (directive.conversion == 'c') {
      differential.Check(directive, widthStar, precisionStar, static_cast<char>(value));
    } else if (directive.conversion == 's') {
      const std::string text(static_cast<size_t>(value & 31), static_cast<char>('a' + (value >> 5 & 15)));
      differential.Check(directive, widthStar, precisionStar, text.c_str());
    } else {
      CheckInteger(differential, directive, widthStar, precisionStar, value);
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
      Directive directive;
      do {
        directive = RandomDirective(random, false);
      } while (directive.IsText() != (slot == 2 || slot == 3));
      if (slot == 2) directive.conversion = 'c';
      if (slot == 3) directive.conversion = 's';
      if (directive.IsText()) std::erase(directive.flags, '0');  // C pads these with spaces only
      if (!directive.IsText()) {
        do {
          directive.size = kIntegerSizes[random() % 6];
        } while (directive.size.is64 != (slot == 1));
      }
      const char* literal = literals[random() % 6];
      windows += literal + directive.Windows();
      c += literal + directive.C();
    }
    const std::string text(static_cast<size_t>(random() % 20), 'q');
    differential.CheckWhole(windows, c, static_cast<int>(RandomValue(random)),
                            static_cast<long long>(RandomValue(random)),
                            static_cast<char>('!' + random() % 90), text.c_str(),
                            static_cast<int>(RandomValue(random)));
  }
  differential.ExpectNone();
}

// ---------------------------------------------------------------------------------------------
// Floating conversions against the C library. glibc writes the same digits but rounds exact
// decimal ties to even, and writes two exponent digits where Windows writes three. Away from
// ties its text, exponent widened, is ours; on a tie it is ours when glibc rounds towards the
// tie's larger magnitude (glibc's printf follows the rounding mode).

// Whether the value's exact expansion, cut at the conversion's precision, leaves exactly one
// half of the last digit. glibc writes the whole expansion when asked for enough digits.
bool IsExactTie(double value, char conversion, int64_t precision) {
  static char buffer[1500];
  const double magnitude = std::fabs(value);
  if (!std::isfinite(value) || magnitude == 0.0) return false;
  const char* cut;
  if (conversion == 'f') {
    if (precision >= 1100) return false;
    std::snprintf(buffer, sizeof buffer, "%.1100f", magnitude);
    cut = std::strchr(buffer, '.') + 1 + precision;
  } else {
    const int64_t significant =
        conversion == 'e' || conversion == 'E' ? precision + 1 : std::max<int64_t>(precision, 1);
    if (significant >= 800) return false;
    std::snprintf(buffer, sizeof buffer, "%.800e", magnitude);  // d.ddd…e±x: digit i at 1 + i
    cut = buffer + 1 + significant;
    *std::strchr(buffer, 'e') = '\0';
  }
  return cut[0] == '5' && std::strspn(cut + 1, "0") == std::strlen(cut + 1);
}

// glibc's exponent "e+05" as Windows writes it, "e+005".
std::string WithWindowsExponent(std::string text) {
  const size_t e = text.find_first_of("eE");
  if (e != std::string::npos && text.size() - e == 4) text.insert(e + 2, 1, '0');
  return text;
}

// glibc's text of one floating conversion without width, rounded to nearest or, for a tie,
// away from zero.
std::string HostFloating(const std::string& format, int64_t precision, double value, bool awayFromZero) {
  if (awayFromZero) std::fesetround(std::signbit(value) ? FE_DOWNWARD : FE_UPWARD);
  std::string text(64, '\0');
  for (int pass = 0; pass < 2; ++pass) {
    const int n = precision >= 0
                      ? std::snprintf(text.data(), text.size(), format.c_str(), static_cast<int>(precision), value)
                      : std::snprintf(text.data(), text.size(), format.c_str(), value);
    const bool fits = static_cast<size_t>(n) < text.size();
    text.resize(static_cast<size_t>(n) + (fits ? 0 : 1));
    if (fits) break;
  }
  std::fesetround(FE_TONEAREST);
  return WithWindowsExponent(text);
}

// glibc's %#g drops zeros that '#' keeps when rounding carries into a new power of ten and
// turns the style scientific ("1.e+02" for "%#.2g" of 99.7, where C asks for "1.0e+02"): its
// text gets zeros back up to the count of significant digits.
std::string WithEverySignificantDigit(std::string text, int64_t significant, bool zero) {
  const size_t begin = text.find_first_of("0123456789");
  if (begin == std::string::npos) return text;  // inf, nan
  const size_t end = std::min(text.find_first_of("eE"), text.size());
  const size_t first = zero ? begin : text.find_first_of("123456789", begin);
  int64_t digits = 0;
  for (size_t i = first; i < end; ++i) digits += text[i] != '.' ? 1 : 0;
  if (digits < significant) text.insert(end, static_cast<size_t>(significant - digits), '0');
  return text;
}

// Padding as C and Windows both apply it: zeros after the sign for finite values under '0'.
std::string Padded(const std::string& text, int64_t width, bool left, bool zero, bool finite) {
  if (static_cast<int64_t>(text.size()) >= width) return text;
  const size_t pad = static_cast<size_t>(width) - text.size();
  if (left) return text + std::string(pad, ' ');
  if (!zero || !finite) return std::string(pad, ' ') + text;
  const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ') ? 1 : 0;
  return text.substr(0, sign) + std::string(pad, '0') + text.substr(sign);
}

struct FloatingDirective {
  std::string flags;        // of "-+ #0"
  std::string width;        // "", digits or "*"
  std::string precision;    // "", ".", ".digits" or ".*"
  std::string size;         // "", "l" or "L" (a double on Windows)
  char conversion;
};

class FloatingDifferential {
 public:
  // Formats value by directive with the star arguments it asks for, and compares with glibc.
  void Check(const FloatingDirective& directive, int widthStar, int precisionStar, double value) {
    const std::string windows = "%" + directive.flags + directive.width + directive.precision + directive.size + directive.conversion;
    Chaine text("previous content");
    if (directive.width == "*" && directive.precision == ".*") {
      text.Format(windows.c_str(), widthStar, precisionStar, value);
    } else if (directive.width == "*") {
      text.Format(windows.c_str(), widthStar, value);
    } else if (directive.precision == ".*") {
      text.Format(windows.c_str(), precisionStar, value);
    } else {
      text.Format(windows.c_str(), value);
    }

    // What the directive means, worked out here to ask glibc for the text unpadded.
    bool left = directive.flags.find('-') != std::string::npos;
    int64_t width = 0;
    if (directive.width == "*") {
      left = left || widthStar < 0;
      width = widthStar < 0 ? -int64_t{widthStar} : widthStar;
    } else if (!directive.width.empty()) {
      width = std::stoll(directive.width);
    }
    int64_t precision = -1;
    if (directive.precision == ".*") {
      precision = precisionStar < 0 ? -1 : precisionStar;
    } else if (!directive.precision.empty()) {
      precision = directive.precision == "." ? 0 : std::stoll(directive.precision.substr(1));
    }
    std::string cFlags;
    for (const char flag : {'+', ' ', '#'}) {
      if (directive.flags.find(flag) != std::string::npos) cFlags += flag;
    }
    const std::string format = "%" + cFlags + (precision >= 0 ? ".*" : "") + directive.conversion;
    const char kind = static_cast<char>(std::tolower(directive.conversion));
    const bool tie = IsExactTie(value, kind, precision < 0 ? 6 : precision);
    std::string host = HostFloating(format, precision, value, tie);
    if (kind == 'g' && directive.flags.find('#') != std::string::npos)
      host = WithEverySignificantDigit(host, precision < 0 ? 6 : std::max<int64_t>(precision, 1), value == 0.0);
    const std::string expected = Padded(host, width, left, directive.flags.find('0') != std::string::npos,
                                        std::isfinite(value));
    ties_ += tie ? 1 : 0;
    if (Text(text) != expected) {
      failures_.push_back(windows + " of " + HostFloating("%.17g", -1, value, false) + ": \"" +
                          Text(text).substr(0, 80) + "\" instead of \"" + expected.substr(0, 80) + "\"");
    }
  }

  void ExpectNone() const {
    std::string report;
    for (size_t i = 0; i < failures_.size() && i < 20; ++i) report += failures_[i] + "\n";
    EXPECT_TRUE(failures_.empty()) << failures_.size() << " differences, the first ones:\n" << report;
  }
  // How many of the checked values were exact ties, to show that the ties were reached.
  int Ties() const { return ties_; }

 private:
  std::vector<std::string> failures_;
  int ties_ = 0;
};

// Values of every kind: any bit pattern, amounts with a few decimals, binary fractions that
// tie at a few places, integers, subnormals, and the values without digits.
double RandomDouble(std::mt19937_64& random) {
  const double sign = random() % 2 ? -1.0 : 1.0;
  switch (random() % 7) {
    case 0: {
      double value;
      const uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case 1:
      return sign * static_cast<double>(random() % 100000000000) / std::pow(10.0, static_cast<double>(random() % 12));
    case 2:
      return sign * std::ldexp(static_cast<double>(random() % 2000000 * 2 + 1), -static_cast<int>(random() % 24));
    case 3:
      return sign * static_cast<double>(random() >> (random() % 64));
    case 4:
      return sign * std::ldexp(static_cast<double>(random() >> (random() % 64)), -1074);
    case 5:
      return sign * std::pow(10.0, static_cast<double>(static_cast<int>(random() % 640) - 324));
    default: {
      constexpr double kSpecial[] = {0.0, 9.5, 0.5, 999999.5, 1e23, std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::min()};
      return sign * kSpecial[random() % (sizeof kSpecial / sizeof kSpecial[0])];
    }
  }
}

FloatingDirective RandomFloatingDirective(std::mt19937_64& random) {
  FloatingDirective directive;
  directive.conversion = "feEgG"[random() % 5];
  for (uint64_t n = random() % 5; n > 0; --n) directive.flags += kFlagCharacters[random() % 5];
  switch (random() % 3) {
    case 0: break;
    case 1: directive.width = std::to_string(1 + random() % 40); break;
    default: directive.width = "*"; break;
  }
  switch (random() % 6) {
    case 0: break;
    case 1: directive.precision = "."; break;
    case 2: directive.precision = "." + std::to_string(random() % 800); break;
    case 3: directive.precision = ".*"; break;
    default: directive.precision = "." + std::to_string(random() % 20); break;
  }
  constexpr const char* kSizes[] = {"", "l", "L"};
  directive.size = kSizes[random() % 3];
  return directive;
}

TEST(ChaineFormat, FloatingConversionsMatchTheCLibraryAwayFromTiesAndRoundTiesAwayFromZero) {
  std::mt19937_64 random(20241222);
  FloatingDifferential differential;
  for (int i = 0; i < 40000; ++i) {
    const FloatingDirective directive = RandomFloatingDirective(random);
    const int widthStar = static_cast<int>(random() % 81) - 40;
    const int precisionStar = static_cast<int>(random() % 30) - 5;
    differential.Check(directive, widthStar, precisionStar, RandomDouble(random));
  }
  differential.ExpectNone();
  EXPECT_GT(differential.Ties(), 200);
}

TEST(ChaineFormat, FloatingConversionsAtEveryFlagWidthAndPrecision) {
  const double values[] = {0.0, -0.0, 1.0, -2.5, 0.125, 123456.789, 1e-5, 9.9999996, 1e100, 5e-324,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::quiet_NaN()};
  FloatingDifferential differential;
  for (unsigned flags = 0; flags < 32; ++flags) {
    for (const Width& width : kWidths) {
      for (const Width& precision : kPrecisions) {
        for (const char conversion : {'f', 'e', 'E', 'g', 'G'}) {
          const FloatingDirective directive{FlagSubset(flags), width.text, precision.text, "", conversion};
          for (const double value : values) differential.Check(directive, width.star, precision.star, value);
        }
      }
    }
  }
  differential.ExpectNone();
}

// Ties built from their exact rational value, each rounded away from zero by hand.
__extension__ typedef unsigned __int128 Wide;

std::string Digits(Wide n) {
  std::string text;
  for (; n != 0; n /= 10) text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
  return text.empty() ? "0" : text;
}

// The %e text of the digits d.ddd × 10^exponent.
std::string ScientificText(bool negative, const std::string& digits, int exponent) {
  char exponentText[8];
  std::snprintf(exponentText, sizeof exponentText, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent) % 1000);
  return (negative ? "-" : "") + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") +
         exponentText;
}

// (exact + 5) / 10 as %e digits of a value whose exact digits are those of exact, the first
// at power firstPower; the carry of 99…95 adds a power.
std::string RoundedScientific(bool negative, Wide exact, int firstPower) {
  std::string rounded = Digits((exact + 5) / 10);
  if (rounded.size() == Digits(exact).size()) {
    rounded.pop_back();
    ++firstPower;
  }
  return ScientificText(negative, rounded, firstPower);
}

TEST(ChaineFormat, ConstructedTiesMatchExactRationalArithmetic) {
  std::mt19937_64 random(5);
  std::vector<std::string> failures;
  auto expect = [&failures](const std::string& format, int precision, double value, const std::string& expected) {
    Chaine text;
    text.Format(format.c_str(), precision, value);
    if (Text(text) != expected) failures.push_back(format + " " + std::to_string(precision) + ": \"" + Text(text) +
                                                   "\" instead of \"" + expected + "\"");
  };
  // The %g of a tie is the %g of the decimal it rounds to: that decimal's nearest double has the
  // same first digits (up to 15 of them) and no tie.
  auto expectGeneral = [&expect](int significant, double value, const std::string& scientific) {
    if (significant > 15) return;
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", significant, std::strtod(scientific.c_str(), nullptr));
    expect("%.*g", significant, value, WithWindowsExponent(text));
  };
  for (int i = 0; i < 3000; ++i) {
    const bool negative = i % 2 != 0;
    const double sign = negative ? -1.0 : 1.0;
    const Wide t = (random() >> 11) | 1;  // odd, below 2^53

    // t / 2^(p + 1) at p places: t × 5^p / 2, up to (t × 5^p + 1) / 2.
    const int p = static_cast<int>(random() % 21);
    Wide scaled = t;
    for (int j = 0; j < p; ++j) scaled *= 5;
    std::string fixed = Digits((scaled + 1) / 2);
    if (fixed.size() <= static_cast<size_t>(p)) fixed.insert(0, static_cast<size_t>(p) + 1 - fixed.size(), '0');
    const std::string integer = fixed.substr(0, fixed.size() - static_cast<size_t>(p));
    expect("%.*f", p, sign * std::ldexp(static_cast<double>(t), -(p + 1)),
           (negative ? "-" : "") + integer + (p > 0 ? "." + fixed.substr(integer.size()) : ""));

    // t / 2^q has the digits of t × 5^q, the last a 5: one digit fewer is a tie.
    const int q = 1 + static_cast<int>(random() % 20);
    Wide exact = t;
    for (int j = 0; j < q; ++j) exact *= 5;
    const int count = static_cast<int>(Digits(exact).size());
    const double fraction = sign * std::ldexp(static_cast<double>(t), -q);
    if (count >= 2) {
      const std::string scientific = RoundedScientific(negative, exact, count - 1 - q);
      expect("%.*e", count - 2, fraction, scientific);
      expectGeneral(count - 1, fraction, scientific);
    }

    // d × 10^j with d an odd multiple of 5, exact when d × 5^j stays below 2^53: a tie left of
    // the point at one digit fewer than d has.
    const int j = static_cast<int>(random() % 9);
    Wide fiveToJ = 1;
    for (int k = 0; k < j; ++k) fiveToJ *= 5;
    const Wide limit = (Wide{1} << 53) / fiveToJ;
    const Wide d = (static_cast<Wide>(random()) % (limit / 10 - 1) + 1) * 10 + 5;
    const double integerTie = sign * std::ldexp(static_cast<double>(d * fiveToJ), j);
    const int digits = static_cast<int>(Digits(d).size());
    const std::string scientific = RoundedScientific(negative, d, digits - 1 + j);
    expect("%.*e", digits - 2, integerTie, scientific);
    expectGeneral(digits - 1, integerTie, scientific);
  }
  std::string report;
  for (size_t i = 0; i < failures.size() && i < 20; ++i) report += failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " differences, the first ones:\n" << report;
}

}  // namespace
