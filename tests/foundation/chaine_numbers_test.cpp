// Numbers in and out of a Chaine: AsLong, the assignment of integers, SetHex, HexValue.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChaineNumbers, AsLongReadsLikeAtoiWithoutSpaces) {
  struct Case {
    const char* text;
    int length;  // -1: up to the terminator
    int32_t expected;
  };
  const Case cases[] = {
      {" 1 234x", -1, 1234},
      {"", -1, 0},
      {"-42", -1, -42},
      {"+7", -1, 7},
      {"- 5", -1, -5},
      {"abc", -1, 0},
      {"--5", -1, 0},
      {"\t12", -1, 12},
      {"12\t3", -1, 12},
      {"2147483647", -1, 2147483647},
      {"-2147483648", -1, -2147483647 - 1},
      {"2147483648", -1, -2147483647 - 1},  // wraps around, as the Windows library did
      {"4294967297", -1, 1},
      {"1\0" "2", 3, 1},  // the reader stops at the first zero byte
  };
  for (const Case& c : cases) {
    const Chaine text = c.length < 0 ? Chaine(c.text) : Chaine(c.text, c.length);
    EXPECT_EQ(text.AsLong(), c.expected) << '"' << c.text << '"';
  }
}

TEST(ChaineNumbers, AssignedIntegersBecomeTheirDecimalText) {
  struct Signed {
    int32_t value;
    const char* expected;
  };
  const Signed signedCases[] = {
      {0, "0"}, {7, "7"}, {-42, "-42"}, {1000000, "1000000"},
      {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  for (const Signed& c : signedCases) {
    Chaine text(std::string(300, 'x').c_str());  // a larger block to replace
    text = c.value;
    EXPECT_EQ(std::string(text.Data()), c.expected) << c.value;
    EXPECT_EQ(text.Length(), static_cast<int>(std::string(c.expected).size()));
  }
  struct Unsigned {
    uint32_t value;
    const char* expected;
  };
  const Unsigned unsignedCases[] = {{0u, "0"}, {9u, "9"}, {2147483648u, "2147483648"}, {UINT32_MAX, "4294967295"}};
  for (const Unsigned& c : unsignedCases) {
    Chaine text("old");
    text = c.value;
    EXPECT_EQ(std::string(text.Data()), c.expected) << c.value;
  }
}

TEST(ChaineNumbers, SetHexWritesTwoUpperCaseDigitsPerByte) {
  const unsigned char bytes[] = {0x00, 0xAB, 0x7F, 0x10, 0xFF};
  Chaine text("old");
  text.SetHex(bytes, sizeof bytes);
  EXPECT_EQ(std::string(text.Data()), "00AB7F10FF");
  text.SetHex(bytes, 0);
  EXPECT_TRUE(text.IsEmpty());
  text.SetHex(nullptr, 4);
  EXPECT_TRUE(text.IsEmpty());
}

TEST(ChaineNumbers, HexValueReadsAtMostEightLeadingDigits) {
  struct Case {
    const char* text;
    uint32_t expected;
  };
  const Case cases[] = {
      {"1A2b", 0x1A2B},     {"ffffffff", 0xFFFFFFFF}, {"123456789", 0x12345678},
      {"DEADbeefZ", 0xDEADBEEF}, {"xyz", 0},         {"0g1", 0},
      {"", 0},              {"7 8", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(Chaine(c.text).HexValue(), c.expected) << c.text;

  const unsigned char bytes[] = {0xC0, 0xFF, 0xEE};
  Chaine round;
  round.SetHex(bytes, sizeof bytes);
  EXPECT_EQ(round.HexValue(), 0xC0FFEEu);
}

}  // namespace
