// Comparisons of Chaine and the two Windows-1252 case tables.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string Text(const Chaine& c) { return std::string(c.Data(), static_cast<size_t>(c.Length())); }

TEST(CaseTables, UpperCaseTableByteForByte) {
  // Every byte maps to itself except these ranges.
  struct Range {
    int first, last, to;
  };
  const Range ranges[] = {
      {0x61, 0x7A, 0x41}, {0xE0, 0xE0, 0xC0}, {0xE1, 0xE1, 0xC0},
      {0xE2, 0xEF, 0xC2}, {0xF1, 0xF6, 0xD1}, {0xF8, 0xFD, 0xD8},
  };
  for (int b = 0; b < 256; ++b) {
    int expected = b;
    for (const Range& r : ranges) {
      if (b >= r.first && b <= r.last) expected = r.to + (b - r.first);
    }
    EXPECT_EQ(UpperCaseTable[b], expected) << std::hex << b;
  }
}

TEST(CaseTables, LowerCaseTableByteForByte) {
  for (int b = 0; b < 256; ++b) {
    int expected = b;
    if (b >= 0x41 && b <= 0x5A) expected = b + 0x20;
    switch (b) {
      case 0xE1: expected = 0xE0; break;
      case 0xE5: expected = 0xC5; break;
      case 0xE6: expected = 0xC6; break;
      case 0xED: expected = 0xCD; break;
      case 0xF3: expected = 0xD3; break;
      case 0xF8: expected = 0xD8; break;
      case 0xFA: expected = 0xDA; break;
      case 0xFD: expected = 0xDD; break;
      default: break;
    }
    EXPECT_EQ(LowerCaseTable[b], expected) << std::hex << b;
  }
}

TEST(CaseTables, MakeUpperAndMakeLower) {
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {"abc XYZ 09", "ABC XYZ 09", "abc xyz 09"},
      {"\xE1", "\xC0", "\xE0"},                  // á: up to À, down to à
      {"\xFF\xF0\xFE\x9C", "\xFF\xF0\xFE\x9C", "\xFF\xF0\xFE\x9C"},  // ÿ ð þ œ stay
      {"\xC9", "\xC9", "\xC9"},                  // É is not lowered
      {"\xF3", "\xD3", "\xD3"},                  // ó: both ways to Ó
      {"\xE9t\xE9", "\xC9T\xC9", "\xE9t\xE9"},
  };
  for (const Case& c : cases) {
    Chaine upper(c.text);
    upper.MakeUpper();
    EXPECT_EQ(Text(upper), c.upper) << c.text;
    Chaine lower(c.text);
    lower.MakeLower();
    EXPECT_EQ(Text(lower), c.lower) << c.text;
  }
}

TEST(ChaineCompare, ThreeWayOrders) {
  struct Case {
    const char* a;
    const char* b;
    int compare;
    int noCase;
    int noCaseSigned;
  };
  const Case cases[] = {
      {"abc", "abcd", -1, -1, -1},
      {"abcd", "abc", 1, 1, 1},
      {"abc", "abc", 0, 0, 0},
      {"abc", "ABC", 1, 0, 0},
      {"ABC", "ABC\xC9", -1, -1, 1},  // signed images put É before the terminator
      {"\xE9t\xE9", "ETE", 1, 1, -1},
      {"", "a", -1, -1, -1},
      {"b", "a\xFF", 1, 1, 1},
      {"\x80", "\x7F", 1, 1, -1},
  };
  for (const Case& c : cases) {
    const Chaine a(c.a);
    const Chaine b(c.b);
    EXPECT_EQ(a.Compare(b), c.compare) << c.a << " / " << c.b;
    EXPECT_EQ(a.CompareNoCase(b), c.noCase) << c.a << " / " << c.b;
    EXPECT_EQ(a.CompareNoCaseSigned(b), c.noCaseSigned) << c.a << " / " << c.b;
    EXPECT_EQ(a.EqualsNoCase(b), c.noCase == 0) << c.a << " / " << c.b;
    EXPECT_EQ(a == b, c.compare == 0) << c.a << " / " << c.b;
    EXPECT_EQ(a != b, c.compare != 0) << c.a << " / " << c.b;
    EXPECT_EQ(a == c.b, c.compare == 0) << c.a << " / " << c.b;
  }
}

TEST(ChaineCompare, IgnoringCaseFollowsTheTableForEveryPairOfBytes) {
  // Texts are compared sixteen bytes at a time, short ones as two overlapping halves: every
  // pair of bytes, placed inside the first sixteen and in the tail, must order as their table
  // images do.
  const std::string prefix(5, 'q');
  const std::string suffix(20, 'r');
  for (int x = 1; x < 256; ++x) {
    for (int y = 1; y < 256; ++y) {
      const int ux = UpperCaseTable[x];
      const int uy = UpperCaseTable[y];
      const int unsignedOrder = ux == uy ? 0 : (ux < uy ? -1 : 1);
      const int sx = static_cast<signed char>(ux);
      const int sy = static_cast<signed char>(uy);
      const int signedOrder = sx == sy ? 0 : (sx < sy ? -1 : 1);
      for (const std::string& head : {prefix, prefix + suffix}) {
        const Chaine a((head + static_cast<char>(x) + suffix).c_str());
        const Chaine b((head + static_cast<char>(y) + suffix).c_str());
        ASSERT_EQ(a.CompareNoCase(b), unsignedOrder) << x << " " << y;
        ASSERT_EQ(a.CompareNoCaseSigned(b), signedOrder) << x << " " << y;
        ASSERT_EQ(a.EqualsNoCase(b), unsignedOrder == 0) << x << " " << y;
      }
      // Short texts: a single byte, the second half of four to seven, of eight to fifteen.
      for (const std::string& head : {std::string(), std::string(4, 'q'), std::string(12, 'q')}) {
        const Chaine a((head + static_cast<char>(x)).c_str());
        const Chaine b((head + static_cast<char>(y)).c_str());
        ASSERT_EQ(a.CompareNoCase(b), unsignedOrder) << x << " " << y;
        ASSERT_EQ(a.CompareNoCaseSigned(b), signedOrder) << x << " " << y;
        ASSERT_EQ(a.EqualsNoCase(b), unsignedOrder == 0) << x << " " << y;
      }
    }
  }
}

TEST(ChaineCompare, NullPointerEqualsTheEmptyText) {
  EXPECT_TRUE(Chaine() == static_cast<const char*>(nullptr));
  EXPECT_FALSE(Chaine("a") == static_cast<const char*>(nullptr));
}

// Compare reads the bytes of both blocks, terminators included, sixteen at a time or as two
// overlapping halves, and hands long runs to memcmp: at every length and every position of
// the first difference, zero bytes inside the texts among them, it must give memcmp's order.
int PlainCompare(const std::string& a, const std::string& b) {
  const std::string x = a + '\0';
  const std::string y = b + '\0';
  const size_t count = std::min(x.size(), y.size());
  const int order = std::memcmp(x.data(), y.data(), count);
  if (order != 0) return order < 0 ? -1 : 1;
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}

Chaine Bytes(const std::string& s) { return Chaine(s.data(), static_cast<int>(s.size())); }

TEST(ChaineCompare, CompareAgreesWithMemcmpAtEveryLengthAndPosition) {
  const std::pair<char, char> differences[] = {{'a', 'b'}, {'\x7F', '\x80'}, {'\0', '\x01'}, {'\xFF', '\0'}};
  for (int length = 0; length <= 140; ++length) {
    std::string base(static_cast<size_t>(length), 'a');
    for (int i = 0; i < length; ++i) base[static_cast<size_t>(i)] = static_cast<char>('a' + i * 7 % 26);
    for (int at = 0; at < length; ++at) {
      for (const auto& [first, second] : differences) {
        std::string a = base;
        std::string b = base;
        a[static_cast<size_t>(at)] = first;
        b[static_cast<size_t>(at)] = second;
        ASSERT_EQ(Bytes(a).Compare(Bytes(b)), PlainCompare(a, b)) << length << " " << at;
        ASSERT_EQ(Bytes(b).Compare(Bytes(a)), PlainCompare(b, a)) << length << " " << at;
      }
    }
    // A text against its own extensions: by a letter, and by a zero byte (equal up to the
    // shorter terminator, so the shorter is less).
    for (const char extension : {'z', '\0'}) {
      const std::string longer = base + extension;
      ASSERT_EQ(Bytes(base).Compare(Bytes(longer)), PlainCompare(base, longer)) << length;
      ASSERT_EQ(Bytes(longer).Compare(Bytes(base)), PlainCompare(longer, base)) << length;
    }
    ASSERT_EQ(Bytes(base).Compare(Bytes(base)), 0) << length;
  }
}

TEST(ChaineCompare, IgnoringCaseAgreesWithTheTableOnRandomTexts) {
  // Case pairs, accented letters and bytes above 0x7F, so that images tie and differ often.
  const char alphabet[] = {'a', 'A', 'z', '\xE1', '\xC0', '\xE0', '\xC1', '\x80', '\xFF', '\0'};
  std::mt19937 random(99);
  auto image = [](char c) { return UpperCaseTable[static_cast<unsigned char>(c)]; };
  for (int i = 0; i < 20000; ++i) {
    const size_t length = random() % 90;
    std::string a(length, 'a');
    for (char& c : a) c = alphabet[random() % 10];
    std::string b = a;
    // Change case in places, then perhaps one real difference, then perhaps the length.
    for (char& c : b) {
      if (random() % 3 == 0) c = static_cast<char>(c == 'a' ? 'A' : c == '\xE1' ? '\xE0' : c);
    }
    if (!b.empty() && random() % 2 == 0) b[random() % b.size()] = alphabet[random() % 10];
    if (random() % 4 == 0) b.resize(random() % (b.size() + 2), 'a');
    std::string x = a + '\0';
    std::string y = b + '\0';
    const size_t count = std::min(x.size(), y.size());
    int unsignedOrder = 0;
    int signedOrder = 0;
    for (size_t j = 0; j < count; ++j) {
      if (image(x[j]) != image(y[j])) {
        unsignedOrder = image(x[j]) < image(y[j]) ? -1 : 1;
        signedOrder = static_cast<signed char>(image(x[j])) < static_cast<signed char>(image(y[j])) ? -1 : 1;
        break;
      }
    }
    if (unsignedOrder == 0 && x.size() != y.size()) {
      unsignedOrder = signedOrder = x.size() < y.size() ? -1 : 1;
    }
    ASSERT_EQ(Bytes(a).CompareNoCase(Bytes(b)), unsignedOrder) << length;
    ASSERT_EQ(Bytes(a).CompareNoCaseSigned(Bytes(b)), signedOrder) << length;
    ASSERT_EQ(Bytes(a).EqualsNoCase(Bytes(b)), unsignedOrder == 0) << length;
  }
}

}  // namespace
