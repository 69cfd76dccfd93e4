// Chaine::Format against the Windows C library's output, with its size prefixes.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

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

}  // namespace
