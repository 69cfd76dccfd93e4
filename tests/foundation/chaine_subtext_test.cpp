// Sub-texts of a Chaine: the object is never changed.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string Text(const Chaine& c) { return std::string(c.Data(), static_cast<size_t>(c.Length())); }

struct Case {
  const char* name;
  const char* text;
  std::function<Chaine(const Chaine&)> operation;
  const char* expected;
};


template <size_t N>
void CheckAll(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    const Chaine source(c.text);
    EXPECT_EQ(Text(c.operation(source)), c.expected) << c.name << " of \"" << c.text << '"';
    EXPECT_EQ(Text(source), c.text) << c.name << " changed its source";
  }
}

TEST(ChaineSubText, LeftMidRight) {
  const Case cases[] = {
      {"Left(2)", "abcd", [](const Chaine& s) { return s.Left(2); }, "ab"},
      {"Left(0)", "abcd", [](const Chaine& s) { return s.Left(0); }, ""},
      {"Left(-1)", "abcd", [](const Chaine& s) { return s.Left(-1); }, ""},
      {"Left(10)", "abcd", [](const Chaine& s) { return s.Left(10); }, "abcd"},
      {"Mid(2)", "abcd", [](const Chaine& s) { return s.Mid(2); }, "cd"},
      {"Mid(4)", "abcd", [](const Chaine& s) { return s.Mid(4); }, ""},
      {"Mid(5)", "abcd", [](const Chaine& s) { return s.Mid(5); }, ""},
      {"Mid(-1)", "abcd", [](const Chaine& s) { return s.Mid(-1); }, ""},
      {"Mid(2, 10)", "abcd", [](const Chaine& s) { return s.Mid(2, 10); }, "cd"},
      {"Mid(1, 2)", "abcd", [](const Chaine& s) { return s.Mid(1, 2); }, "bc"},
      {"Mid(1, 0)", "abcd", [](const Chaine& s) { return s.Mid(1, 0); }, ""},
      {"Mid(1, -2)", "abcd", [](const Chaine& s) { return s.Mid(1, -2); }, ""},
      {"Mid(4, 1)", "abcd", [](const Chaine& s) { return s.Mid(4, 1); }, ""},
      {"Right(2)", "abcd", [](const Chaine& s) { return s.Right(2); }, "cd"},
      {"Right(9)", "abcd", [](const Chaine& s) { return s.Right(9); }, "abcd"},
      {"Right(0)", "abcd", [](const Chaine& s) { return s.Right(0); }, ""},
      {"Right(-3)", "abcd", [](const Chaine& s) { return s.Right(-3); }, ""},
  };
  CheckAll(cases);
}

TEST(ChaineSubText, SpansWordsAndSeparators) {
  const Case cases[] = {
      {"SpanIncluding", "123abc", [](const Chaine& s) { return s.SpanIncluding("0123456789"); }, "123"},
      {"SpanIncluding", "abc", [](const Chaine& s) { return s.SpanIncluding("0123456789"); }, ""},
      {"SpanExcluding", "key=value", [](const Chaine& s) { return s.SpanExcluding("=:"); }, "key"},
      {"SpanExcluding", "plain", [](const Chaine& s) { return s.SpanExcluding("=:"); }, "plain"},
      {"Word(0)", "Bonjour, monde", [](const Chaine& s) { return s.Word(0); }, "Bonjour"},
      {"Word(9)", "Bonjour, monde!", [](const Chaine& s) { return s.Word(9); }, "monde"},
      {"Word(0)", "a-b", [](const Chaine& s) { return s.Word(0); }, "a"},
      {"Word(0)", "f(x)", [](const Chaine& s) { return s.Word(0); }, "f"},
      {"Word(2)", "a;b:c", [](const Chaine& s) { return s.Word(2); }, "b"},
      {"Word(0)", "what?", [](const Chaine& s) { return s.Word(0); }, "what"},
      {"Word(7)", "abc", [](const Chaine& s) { return s.Word(7); }, ""},
      {"BeforeFirst(';')", "a;b;c", [](const Chaine& s) { return s.BeforeFirst(';'); }, "a"},
      {"BeforeFirst(';')", "abc", [](const Chaine& s) { return s.BeforeFirst(';'); }, "abc"},
      {"BeforeFirst('X', noCase)", "abxcd", [](const Chaine& s) { return s.BeforeFirst('X', true); }, "ab"},
      {"BeforeFirst(\"::\")", "a::b::c", [](const Chaine& s) { return s.BeforeFirst(Chaine("::")); }, "a"},
      {"AfterFirst(';')", "a;b;c", [](const Chaine& s) { return s.AfterFirst(';'); }, "b;c"},
      {"AfterFirst(';')", "abc", [](const Chaine& s) { return s.AfterFirst(';'); }, ""},
      {"AfterFirst(\"::\")", "a::b::c", [](const Chaine& s) { return s.AfterFirst(Chaine("::")); }, "b::c"},
      {"AfterFirst(\"AB\", noCase)", "xxabyy", [](const Chaine& s) { return s.AfterFirst(Chaine("AB"), true); }, "yy"},
  };
  CheckAll(cases);
}

TEST(ChaineSubText, Token) {
  const Case cases[] = {
      {"Token(0)", "a;b;c", [](const Chaine& s) { return s.Token(';', 0); }, "a"},
      {"Token(1)", "a;b;c", [](const Chaine& s) { return s.Token(';', 1); }, "b"},
      {"Token(2)", "a;b;c", [](const Chaine& s) { return s.Token(';', 2); }, "c"},
      {"Token(3)", "a;b;c", [](const Chaine& s) { return s.Token(';', 3); }, ""},
      {"Token(1, toEnd)", "a;b;c", [](const Chaine& s) { return s.Token(';', 1, false, true); }, "b;c"},
      {"Token(0, toEnd)", "a;b;c", [](const Chaine& s) { return s.Token(';', 0, false, true); }, "a"},
      {"Token(-1)", "a;b;c", [](const Chaine& s) { return s.Token(';', -1); }, "a"},
      {"Token(-1, toEnd)", "a;b;c", [](const Chaine& s) { return s.Token(';', -1, false, true); }, "a;b;c"},
      {"Token(1)", "a;;c", [](const Chaine& s) { return s.Token(';', 1); }, ""},
      {"Token(2)", "a;b;", [](const Chaine& s) { return s.Token(';', 2); }, ""},
      {"Token(0)", "abc", [](const Chaine& s) { return s.Token(';', 0); }, "abc"},
      {"Token(1, noCase)", "aXbxc", [](const Chaine& s) { return s.Token('x', 1, true); }, "b"},
      {"Token(1)", "aXbxc", [](const Chaine& s) { return s.Token('x', 1); }, "c"},
  };
  CheckAll(cases);
}

TEST(ChaineSubText, Group) {
  const Case cases[] = {
      {"Group(1)", "f(a(b),c)x(d)", [](const Chaine& s) { return s.Group('(', ')', 1); }, "a(b),c"},
      {"Group(2)", "f(a(b),c)x(d)", [](const Chaine& s) { return s.Group('(', ')', 2); }, "d"},
      {"Group(3)", "f(a(b),c)x(d)", [](const Chaine& s) { return s.Group('(', ')', 3); }, ""},
      {"Group(0)", "f(a(b),c)x(d)", [](const Chaine& s) { return s.Group('(', ')', 0); }, "f"},
      {"Group(0)", "plain", [](const Chaine& s) { return s.Group('(', ')', 0); }, "plain"},
      {"Group(-1)", "f(a)", [](const Chaine& s) { return s.Group('(', ')', -1); }, ""},
      {"Group(1)", "a)b(c)", [](const Chaine& s) { return s.Group('(', ')', 1); }, "c"},  // a close at depth 0 is ignored
      {"Group(1)", "f(unclosed", [](const Chaine& s) { return s.Group('(', ')', 1); }, ""},
      {"Group(1)", "()", [](const Chaine& s) { return s.Group('(', ')', 1); }, ""},
      {"Group(1, noCase)", "xAinnerBy", [](const Chaine& s) { return s.Group('a', 'b', 1, true); }, "inner"},
      {"Group(1) same brackets", "|a|b|", [](const Chaine& s) { return s.Group('|', '|', 1); }, ""},
  };
  CheckAll(cases);
}

TEST(ChaineSubText, ToCRLF) {
  const Case cases[] = {
      {"ToCRLF", "a\nb\r\nc\n", [](const Chaine& s) { return s.ToCRLF(); }, "a\r\nb\r\nc\r\n"},
      {"ToCRLF", "\n", [](const Chaine& s) { return s.ToCRLF(); }, "\r\n"},
      {"ToCRLF", "\n\n", [](const Chaine& s) { return s.ToCRLF(); }, "\r\n\r\n"},
      {"ToCRLF", "no break", [](const Chaine& s) { return s.ToCRLF(); }, "no break"},
      {"ToCRLF", "end\r", [](const Chaine& s) { return s.ToCRLF(); }, "end\r"},
      {"ToCRLF", "a\r\n\nb", [](const Chaine& s) { return s.ToCRLF(); }, "a\r\n\r\nb"},
  };
  CheckAll(cases);
  const Chaine unchanged("x\r\ny");
  EXPECT_TRUE(unchanged.ToCRLF().SharesBlockWith(unchanged));
}

}  // namespace
