// Searches in a Chaine.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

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

// The searches go sixteen bytes at a time, read short texts as two overlapping halves and hand
// long exact ones to the C library; at every length and position they must agree with a plain
// scan of the bytes, the terminator included for characters.

bool SameIgnoringCase(char a, char b) {
  return UpperCaseTable[static_cast<unsigned char>(a)] == UpperCaseTable[static_cast<unsigned char>(b)];
}

int PlainFind(const std::string& text, char c, bool noCase, int start) {
  for (size_t p = static_cast<size_t>(std::max(start, 0)); p <= text.size(); ++p) {
    const char at = p < text.size() ? text[p] : '\0';
    if (at == c || (noCase && SameIgnoringCase(at, c))) return static_cast<int>(p);
  }
  return -1;
}

int PlainFind(const std::string& text, const std::string& sub, bool noCase, int start) {
  start = std::max(start, 0);
  const int length = static_cast<int>(text.size());
  const int subLength = static_cast<int>(sub.size());
  if (start > length || start + subLength > length) return -1;
  for (int p = start; p + subLength <= length; ++p) {
    int j = 0;
    while (j < subLength && (text[static_cast<size_t>(p + j)] == sub[static_cast<size_t>(j)] ||
                             (noCase && SameIgnoringCase(text[static_cast<size_t>(p + j)], sub[static_cast<size_t>(j)])))) {
      ++j;
    }
    if (j == subLength) return p;
  }
  return -1;
}

Chaine Bytes(const std::string& s) { return Chaine(s.data(), static_cast<int>(s.size())); }

TEST(ChaineSearch, FindCharacterAgreesWithAPlainScanAtEveryLengthAndPosition) {
  // 'x' is the byte sought; 'X' and the accented pairs match it only ignoring case.
  struct Target {
    char placed;
    char sought;
  };
  const Target targets[] = {{'x', 'x'}, {'X', 'x'}, {'\xE1', '\xC0'}, {'\xE9', '\xC9'}, {'\0', '\0'}};
  for (int length : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 100, 255, 256, 257, 300}) {
    std::string base(static_cast<size_t>(length), 'a');
    for (int i = 0; i < length; ++i) base[static_cast<size_t>(i)] = static_cast<char>('a' + i % 23);
    for (const Target& target : targets) {
      for (int at = -1; at < length; ++at) {  // -1: placed nowhere
        std::string text = base;
        if (at >= 0) text[static_cast<size_t>(at)] = target.placed;
        const Chaine chaine = Bytes(text);
        for (int start : {-3, 0, 1, at, at + 1, length, length + 1}) {
          for (bool noCase : {false, true}) {
            ASSERT_EQ(chaine.Find(target.sought, noCase, start), PlainFind(text, target.sought, noCase, start))
                << "length " << length << " at " << at << " start " << start << " noCase " << noCase
                << " byte " << static_cast<int>(static_cast<unsigned char>(target.placed));
          }
        }
      }
    }
  }
}

TEST(ChaineSearch, FindTextAgreesWithAPlainScanOnRandomTexts) {
  // A small alphabet, case pairs and zero bytes among it, so that partial matches abound.
  const char alphabet[] = {'a', 'b', 'A', 'B', '\xE1', '\xC0', '\xE0', '\0'};
  std::mt19937 random(4242);
  auto randomText = [&](size_t length, size_t letters) {
    std::string text(length, 'a');
    for (char& c : text) c = alphabet[random() % letters];
    return text;
  };
  for (int i = 0; i < 20000; ++i) {
    const size_t letters = 2 + random() % 7;
    const std::string text = randomText(random() % 120, letters);
    std::string sub = randomText(random() % 12, letters);
    if (!text.empty() && random() % 2 == 0) {  // a piece of the text itself: found more often
      const size_t from = random() % text.size();
      sub = text.substr(from, random() % 20);
    }
    const int start = static_cast<int>(random() % (text.size() + 3)) - 1;
    const Chaine chaine = Bytes(text);
    for (bool noCase : {false, true}) {
      ASSERT_EQ(chaine.Find(Bytes(sub), noCase, start), PlainFind(text, sub, noCase, start))
          << "text of " << text.size() << " sub of " << sub.size() << " start " << start << " noCase " << noCase;
    }
  }
}

}  // namespace
