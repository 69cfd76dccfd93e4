#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <zfield/foundation/ptableau.h>

namespace {

std::vector<std::string> Texts(const PTableau<Chaine>& list) {
  std::vector<std::string> texts;
  for (const Chaine& item : list) texts.emplace_back(item.Data(), static_cast<size_t>(item.Length()));
  return texts;
}

PTableau<Chaine> List(const std::vector<std::string>& texts) {
  PTableau<Chaine> list;
  for (const std::string& text : texts) list.Add(Chaine(text.data(), static_cast<int>(text.size())));
  return list;
}

TEST(Split, FieldsBetweenSeparatorsEmptyOnesIncluded) {
  const struct {
    std::string text;
    char sep;
    bool noCase;
    std::vector<std::string> fields;
  } cases[] = {
      {"a;;b;", ';', false, {"a", "", "b", ""}},
      {"", ';', false, {}},
      {"abc", ';', false, {"abc"}},
      {";", ';', false, {"", ""}},
      {"aXbxc", 'x', false, {"aXb", "c"}},
      {"aXbxc", 'x', true, {"a", "b", "c"}},
      {"x\xE9y\xC9z", '\xC9', true, {"x", "y", "z"}},
      {"x\xE9y\xC9z", '\xC9', false, {"x\xE9y", "z"}},
      {std::string("a\0b;c", 5), ';', false, {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) {
    const Chaine text(c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(Texts(text.Split(c.sep, c.noCase)), c.fields) << c.text;
    EXPECT_EQ(text.CountTokens(c.sep, c.noCase), static_cast<int>(c.fields.size())) << c.text;
  }
}

TEST(Join, ItemsWithTheSeparatorBetweenNeighbours) {
  const struct {
    std::vector<std::string> items;
    std::string joined;
  } cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "", "b"}, "a,,b"},
      {{"", ""}, ","},
      {{"first", "second", "third"}, "first,second,third"},
  };
  for (const auto& c : cases) {
    Chaine text("previous");
    text.Join(',', List(c.items));
    EXPECT_EQ(std::string(text.Data(), static_cast<size_t>(text.Length())), c.joined);
    if (!c.joined.empty()) {
      EXPECT_EQ(Texts(text.Split(',')), c.items);
    }
  }
  PTableau<Chaine> one = List({"alone"});
  Chaine text;
  text.Join(';', one);
  EXPECT_TRUE(text.SharesBlockWith(one[0]));
  // The list may hold the text itself.
  PTableau<Chaine> self;
  self.Add(text).Add(text);
  text.Join('+', self);
  EXPECT_EQ(text, "alone+alone");
}

// A join longer than a text can hold leaves the text as it was, like every other operation
// that would pass the limit. The items share one block, so the list costs little memory.
TEST(Join, ResultBeyondTheLongestTextLeavesTheTextUnchanged) {
  const Chaine piece(std::string(32767, 'x').c_str());
  const struct {
    uint32_t items;
    const char* why;
  } cases[] = {
      {65536, "65536 x 32767 characters and the separators: exactly INT32_MAX"},
      {65537, "one more item: past INT32_MAX"},
      {131072, "twice as many: past 2^32"},
  };
  for (const auto& c : cases) {
    PTableau<Chaine> items;
    items.InsertAt(0, piece, c.items);
    Chaine text("previous");
    text.Join(',', items);
    EXPECT_EQ(text, "previous") << c.why;
  }
}

struct MatchCase {
  const char* text;
  const char* pattern;
  bool noCase;
  bool whole;
  int consumed;
  std::vector<std::string> captures;
};

void ExpectMatches(const MatchCase* begin, const MatchCase* end) {
  for (const MatchCase* c = begin; c != end; ++c) {
    PTableau<Chaine> captures;
    EXPECT_EQ(Chaine::MatchPattern(c->text, c->pattern, c->noCase, c->whole, &captures), c->consumed)
        << "text \"" << c->text << "\" pattern \"" << c->pattern << "\" noCase " << c->noCase
        << " whole " << c->whole;
    EXPECT_EQ(Texts(captures), c->captures) << "text \"" << c->text << "\" pattern \"" << c->pattern
                                            << "\"";
    EXPECT_EQ(Chaine::MatchPattern(c->text, c->pattern, c->noCase, c->whole, nullptr), c->consumed);
  }
}

TEST(MatchPattern, StarsTakeTheShortestRunAndCaptureIt) {
  const MatchCase cases[] = {
      {"abc", "a*", false, false, 3, {"bc"}},
      {"=EXTRACT(F,3,2)", "=EXTRACT(*,*,*)", false, false, 15, {"F", "3", "2"}},
      {"=EXTRACT(Field,12,3)x", "=EXTRACT(*,*,*)", false, true, 0, {}},
      {"abcbc", "a*c", false, false, 3, {"b"}},
      {"abcbc", "a*c", false, true, 5, {"bcb"}},
      {"abcb", "*b*", false, false, 4, {"a", "cb"}},
      {"ab", "a*b", false, false, 2, {""}},
      {"a", "a*", false, false, 1, {}},  // no text left for the final star: no capture
      {"ab", "a**", false, false, 2, {"b"}},
      {"a", "a**", false, false, 1, {}},
      {"abc", "**", false, true, 3, {"abc"}},
      {"axxbyyc", "a**b***c", false, true, 7, {"xx", "yy"}},
      {"ab", "*", false, false, 2, {"ab"}},
      {"", "*", false, false, 0, {}},
      {"", "", false, false, 0, {}},
      {"abc", "", false, false, 0, {}},
      {"abc", "a*d", false, false, 0, {}},
      {"ab", "a*b*c", false, false, 0, {}},
  };
  ExpectMatches(std::begin(cases), std::end(cases));
}

TEST(MatchPattern, SingleCharacterElements) {
  const MatchCase cases[] = {
      {"abc", "a?", false, false, 2, {}},
      {"abc", "a?", false, true, 0, {}},
      {"ab", "a?c", false, false, 0, {}},  // the text ends before the pattern
      {"42", "##", false, true, 2, {}},
      {"4a", "##", false, false, 0, {}},
      {"a*b", "a`*b", false, true, 3, {}},
      {"axb", "a`*b", false, true, 0, {}},
      {"?", "`?", false, true, 1, {}},
      {"x", "`?", false, true, 0, {}},
      {"abz", "ab`", false, true, 3, {}},  // a final backquote matches any character
      {"ABC", "abc", true, true, 3, {}},
      {"ABC", "abc", false, true, 0, {}},
      {"\xE1", "\xE0", true, true, 1, {}},  // both upper-case to 0xC0
      {"\xE1", "\xC1", true, true, 0, {}},
      {"A", "`a", true, true, 1, {}},
  };
  ExpectMatches(std::begin(cases), std::end(cases));
}

TEST(MatchPattern, CharacterClasses) {
  const MatchCase cases[] = {
      {"x5", "[!0-9]#", false, true, 2, {}},
      {"55", "[!0-9]#", false, true, 0, {}},
      {"b", "[a-c]", false, true, 1, {}},
      {"b", "[!a-c]", false, true, 0, {}},
      {"B", "[a-c]", true, true, 1, {}},
      {"B", "[a-c]", false, true, 0, {}},
      {"x", "[]", false, true, 1, {}},  // an empty class matches any character
      {"x", "[!]", false, true, 1, {}},
      {"-", "[a-]", false, true, 1, {}},  // no upper bound: a and the hyphen
      {"b", "[a-]", false, true, 0, {}},
      {"!", "[`!a]", false, true, 1, {}},  // a literal '!', not a negation
      {"`", "[``]", false, true, 1, {}},
      {"m", "[a-`z]", false, true, 1, {}},  // upper bound written with a backquote
      {"`]", "[`]]", false, true, 2, {}},  // the first ']' ends the class
      {"\xC9", "[\xC0-\xDF]", false, true, 1, {}},
      {"\xE9", "[\xC0-\xDF]", false, true, 0, {}},
      {"\xE9", "[\xC0-\xDF]", true, true, 1, {}},  // its image 0xC9 is inside
      {"a", "[\x80-\x7F]", false, true, 1, {}},  // signed bounds: every byte
      {"\xFF", "[\x80-\x7F]", false, true, 1, {}},
      {"a", "[\x01-\xFF]", false, true, 0, {}},  // signed bounds: 1 to -1 holds nothing
      {"\xE9", "[a\x01-\xFF]", false, true, 0, {}},
      {"z", "[!\x80-\xFF]", false, true, 1, {}},
  };
  ExpectMatches(std::begin(cases), std::end(cases));
}

TEST(MatchPattern, ClassWithoutClosingBracketNeverMatches) {
  const MatchCase cases[] = {
      {"ab", "a[bc", false, false, 0, {}},
      {"[", "[", false, false, 0, {}},
      {"abc", "*[", false, false, 0, {}},
      {"abc", "a*[!", false, false, 0, {}},
      {"a`", "a[`", false, false, 0, {}},
  };
  ExpectMatches(std::begin(cases), std::end(cases));
}

TEST(MatchPattern, NewCapturesGoInFrontOfTheCallersList) {
  PTableau<Chaine> captures;
  captures.Add(Chaine("old"));
  EXPECT_EQ(Chaine::MatchPattern("a-b", "*-*", false, false, &captures), 3);
  EXPECT_EQ(Texts(captures), (std::vector<std::string>{"a", "b", "old"}));
  EXPECT_EQ(Chaine::MatchPattern("a-b", "*+*", false, false, &captures), 0);
  EXPECT_EQ(captures.GetSize(), 3u);
  EXPECT_EQ(Chaine::MatchPattern(nullptr, "*", false, false, &captures), 0);
  EXPECT_EQ(Chaine::MatchPattern("a", nullptr, false, false, &captures), 0);
}

TEST(MatchPattern, LongAndAdversarialPatternsFinishQuickly) {
  // Deep star runs and many stars: no recursion, no backtracking blow-up.
  const std::string as(20000, 'a');
  std::string manyStars;
  for (int i = 0; i < 2000; ++i) manyStars += "*a";
  EXPECT_EQ(Chaine::MatchPattern(as.c_str(), (manyStars + "*b").c_str(), false, false, nullptr), 0);
  PTableau<Chaine> captures;
  EXPECT_EQ(Chaine::MatchPattern(as.c_str(), manyStars.c_str(), false, true, &captures), 20000);
  ASSERT_EQ(captures.GetSize(), 2000u);
  EXPECT_EQ(captures[0], "");
  EXPECT_EQ(captures[1999].Length(), 20000 - 1999 - 1);  // the last "a" ends the text
  const std::string stars(50000, '*');
  EXPECT_EQ(Chaine::MatchPattern((as + "b").c_str(), (stars + "b").c_str(), false, true, nullptr), 20001);
  const Chaine text(("x" + as).c_str());
  int pos = 0;
  PTableau<Chaine> found;
  EXPECT_TRUE(text.FindPattern(Chaine((manyStars + "*b").c_str()), pos, found).IsEmpty());
  EXPECT_EQ(pos, -1);
}

TEST(IsLike, WholeCaseSensitiveMatchFromStart) {
  const struct {
    const char* text;
    const char* pattern;
    int start;
    bool like;
  } cases[] = {
      {"abc", "a*", 0, true},   {"abc", "a?", 0, false}, {"abc", "?c", 1, true},
      {"abc", "ABC", 0, false}, {"abc", "*", 3, false},  {"abc", "*", 4, false},
      {"abc", "a*", -2, true},  {"", "*", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Chaine(c.text).IsLike(c.pattern, c.start), c.like)
        << c.text << " like " << c.pattern << " from " << c.start;
  }
}

TEST(FindPattern, FirstPositionThatMatchesAndItsCaptures) {
  const struct {
    std::string text;
    const char* pattern;
    int start;
    bool noCase;
    int pos;
    std::string found;
    std::vector<std::string> captures;
  } cases[] = {
      {"s=EXTRACT(F,3,2)+1", "=EXTRACT(*,*,*)", 0, false, 1, "=EXTRACT(F,3,2)", {"F", "3", "2"}},
      {"s=extract(f,3,2)", "=EXTRACT(*,*,*)", 0, true, 1, "=extract(f,3,2)", {"f", "3", "2"}},
      {"s=extract(f,3,2)", "=EXTRACT(*,*,*)", 0, false, -1, "", {}},
      {"abcabc", "c?", 0, false, 2, "ca", {}},
      {"abcabc", "c?", 3, false, -1, "", {}},
      {"abcabc", "b*", 2, false, 4, "bc", {"c"}},
      {"abc", "a", 9, false, -1, "", {}},
      {"abc", "b", -5, false, 1, "b", {}},
      {std::string("ab\0cd", 5), "c?", 0, false, 3, "cd", {}},
      // Failing after a star ends the search only up to the inner zero.
      {std::string("xa\0ab", 5), "a*b", 0, false, 3, "ab", {""}},
  };
  for (const auto& c : cases) {
    const Chaine text(c.text.data(), static_cast<int>(c.text.size()));
    PTableau<Chaine> captures = List({"stale"});
    int pos = 1234;
    const Chaine found = text.FindPattern(c.pattern, pos, captures, c.start, c.noCase);
    EXPECT_EQ(pos, c.pos) << c.text << " / " << c.pattern;
    EXPECT_EQ(found, Chaine(c.found.c_str())) << c.text << " / " << c.pattern;
    EXPECT_EQ(Texts(captures), c.captures) << c.text << " / " << c.pattern;
    EXPECT_EQ(Texts(c.noCase ? text.CapturesNoCase(c.pattern, c.start) : text.Captures(c.pattern, c.start)),
              c.captures);
  }
}

// The matcher's defining recursion, run over a pattern given as elements so that it needs
// no parser of its own: a star takes the shortest run after which the rest matches, and a
// run of stars acts as one.
struct Element {
  const char* text;  // its pattern text
  std::function<bool(char)> matches;  // empty for a star
};

int Defined(const char* text, const std::vector<Element>& pattern, size_t at, bool whole,
            std::vector<std::string>* captures) {
  int count = 0;
  while (*text != '\0' && at < pattern.size()) {
    if (!pattern[at].matches) {
      size_t rest = at;
      while (rest < pattern.size() && !pattern[rest].matches) ++rest;
      if (rest == pattern.size()) {
        captures->insert(captures->begin(), text);
        return count + static_cast<int>(std::strlen(text));
      }
      for (const char* from = text; *from != '\0'; ++from) {
        const int r = Defined(from, pattern, rest, whole, captures);
        if (r != 0) {
          captures->insert(captures->begin(), std::string(text, from));
          return count + static_cast<int>(from - text) + r;
        }
      }
      return 0;
    }
    if (!pattern[at].matches(*text)) return 0;
    ++text;
    ++at;
    ++count;
  }
  size_t rest = at;
  while (rest < pattern.size() && !pattern[rest].matches) ++rest;
  if (at < pattern.size() && rest == pattern.size()) return count;
  if (at < pattern.size()) return 0;
  return whole && *text != '\0' ? 0 : count;
}

TEST(MatchPattern, AgreesWithTheDefiningRecursionOnEverySmallCase) {
  const std::vector<Element> elements = {
      {"*", nullptr},
      {"a", [](char c) { return c == 'a'; }},
      {"b", [](char c) { return c == 'b'; }},
      {"?", [](char) { return true; }},
      {"#", [](char c) { return c >= '0' && c <= '9'; }},
      {"[!a]", [](char c) { return c != 'a'; }},
      {"`*", [](char c) { return c == '*'; }},
  };
  std::vector<std::vector<Element>> patterns = {{}};
  for (size_t length = 0; length < 4; ++length) {
    std::vector<std::vector<Element>> longer;
    for (const auto& pattern : patterns) {
      if (pattern.size() != length) continue;
      for (const Element& e : elements) {
        longer.push_back(pattern);
        longer.back().push_back(e);
      }
    }
    patterns.insert(patterns.end(), longer.begin(), longer.end());
  }
  std::vector<std::string> texts = {""};
  for (size_t i = 0; texts[i].size() < 4; ++i) {
    for (char c : {'a', 'b', '1', '*'}) texts.push_back(texts[i] + c);
  }

  for (const auto& pattern : patterns) {
    std::string patternText;
    for (const Element& e : pattern) patternText += e.text;
    for (const std::string& text : texts) {
      for (bool whole : {false, true}) {
        std::vector<std::string> expected;
        const int consumed = Defined(text.c_str(), pattern, 0, whole, &expected);
        if (consumed == 0) expected.clear();
        PTableau<Chaine> captures;
        ASSERT_EQ(Chaine::MatchPattern(text.c_str(), patternText.c_str(), false, whole, &captures),
                  consumed)
            << "text \"" << text << "\" pattern \"" << patternText << "\" whole " << whole;
        ASSERT_EQ(Texts(captures), expected)
            << "text \"" << text << "\" pattern \"" << patternText << "\" whole " << whole;
      }
    }
  }
}

}  // namespace
