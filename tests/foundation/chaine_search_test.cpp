// Searches in a Chaine.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

namespace {

TEST(ChaineSearch, FindCharacter) {
  struct Case {
    const char* text;
    char c;
    bool noCase;
    int start;
    int expected;
  };
  const Case cases[] = {
      {"abcabc", 'b', false, 0, 1},
      {"abcabc", 'b', false, 2, 4},
      {"abcabc", 'B', false, 0, -1},
      {"abcabc", 'B', true, 0, 1},
      {"abc", '\0', false, 0, 3},   // the terminator is examined
      {"abc", '\0', false, 3, 3},
      {"abc", 'a', false, 4, -1},   // start at or past the size
      {"abc", 'a', false, -5, 0},   // a negative start counts as 0
      {"\xE1", '\xC0', true, 0, 0},
      {"", '\0', false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Chaine(c.text).Find(c.c, c.noCase, c.start), c.expected)
        << c.text << " " << c.c << " " << c.start;
  }
}

TEST(ChaineSearch, FindText) {
  struct Case {
    const char* text;
    const char* sub;
    bool noCase;
    int start;
    int expected;
  };
  const Case cases[] = {
      {"hello world", "world", false, 0, 6},
      {"hello world", "WORLD", false, 0, -1},
      {"hello world", "WORLD", true, 0, 6},
      {"aaa", "aa", false, 1, 1},
      {"aaa", "aa", false, 2, -1},  // start + length past the end
      {"abc", "", false, 2, 2},     // an empty text is found at the start
      {"abc", "", false, 3, 3},
      {"abc", "", false, 4, -1},
      {"abc", "abcd", false, 0, -1},
      {"ab\xE9", "\xC9", true, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Chaine(c.text).Find(Chaine(c.sub), c.noCase, c.start), c.expected)
        << c.text << " / " << c.sub << " @" << c.start;
  }
}

TEST(ChaineSearch, FindOneOfContainsCountTokens) {
  EXPECT_EQ(Chaine("hello, world").FindOneOf(Chaine(" ,"), 0), 5);
  EXPECT_EQ(Chaine("hello, world").FindOneOf(Chaine(" ,"), 6), 6);
  EXPECT_EQ(Chaine("hello").FindOneOf(Chaine("xyz"), 0), -1);
  EXPECT_EQ(Chaine("hello").FindOneOf(Chaine("o"), 5), -1);
  EXPECT_TRUE(Chaine("abc").Contains('c'));
  EXPECT_FALSE(Chaine("abc").Contains('\0'));

  struct Case {
    const char* text;
    char sep;
    bool noCase;
    int expected;
  };
  const Case cases[] = {
      {"", ';', false, 0}, {"a", ';', false, 1}, {"a;;b;", ';', false, 4},
      {"aXbxc", 'x', false, 2}, {"aXbxc", 'x', true, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Chaine(c.text).CountTokens(c.sep, c.noCase), c.expected) << c.text;
}

}  // namespace
