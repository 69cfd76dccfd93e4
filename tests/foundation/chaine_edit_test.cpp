// Changes of a Chaine in place.

#include <zfield/foundation/chaine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Runs in-place edits on Chaine values and compares the resulting bytes with expected literals.
// Edits that fit one text and one result are table rows whose lambda CheckAll applies; edits that
// also return something, or write to a buffer, have loops or step-by-step checks of their own.
// Results are read through Text, which takes Length() bytes rather than stopping at a zero, so a
// stray zero byte inside the length shows up as a difference. CheckAll and the token test also
// hold a copy made before the edit, to prove that the edit stays out of it.
std::string Text(const Chaine& c) { return std::string(c.Data(), static_cast<size_t>(c.Length())); }

struct Case {
  const char* name;
  const char* text;
  std::function<void(Chaine&)> operation;
  const char* expected;
};

// N is deduced from the array, so a new row is run without a count to keep in step.
template <size_t N>
void CheckAll(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    Chaine text(c.text);
    // Must be made before the operation runs; a copy taken afterwards would prove nothing about
    // sharing.
    const Chaine copy = text;  // a sharer that must not see the change
    c.operation(text);
    EXPECT_EQ(Text(text), c.expected) << c.name << " of \"" << c.text << '"';
    EXPECT_EQ(Text(copy), c.text) << c.name << " changed a copy";
  }
}

// A null pointer and a zero character both append nothing: had the '\0' been stored, Text would
// give two bytes instead of "x".
TEST(ChaineEdit, Concatenation) {
  EXPECT_EQ(Text(Chaine("ab") + Chaine("cd")), "abcd");
  EXPECT_EQ(Text(Chaine("ab") + "cd"), "abcd");
  EXPECT_EQ(Text("ab" + Chaine("cd")), "abcd");
  EXPECT_EQ(Text(Chaine("ab") + 'c'), "abc");
  EXPECT_EQ(Text('a' + Chaine("bc")), "abc");
  EXPECT_EQ(Text(Chaine("ab") + static_cast<const char*>(nullptr)), "ab");
  Chaine text("x");
  text += static_cast<const char*>(nullptr);
  text += '\0';
  text += Chaine();
  EXPECT_EQ(Text(text), "x");
}

TEST(ChaineEdit, InsertDeleteReplace) {
  // Insert past the end fills the gap with spaces: position 6 in "abc" adds three before "xy".
  // Replace instead clamps to the end, so position 9 in "abcd" gives "abcdX". A negative position
  // counts as 0 for Insert and Replace, with Replace keeping its full count (-2, 1 replaces just
  // 'a'), while Delete then does nothing. Counts past the end are cut to what remains; the INT_MAX
  // row matters because position plus count would overflow an int.
  const Case cases[] = {
      {"Insert(6, xy)", "abc", [](Chaine& s) { s.Insert(6, Chaine("xy")); }, "abc   xy"},
      {"Insert(3, xy)", "abc", [](Chaine& s) { s.Insert(3, Chaine("xy")); }, "abcxy"},
      {"Insert(1, xy)", "abc", [](Chaine& s) { s.Insert(1, Chaine("xy")); }, "axybc"},
      {"Insert(0, xy)", "abc", [](Chaine& s) { s.Insert(0, Chaine("xy")); }, "xyabc"},
      {"Insert(-4, xy)", "abc", [](Chaine& s) { s.Insert(-4, Chaine("xy")); }, "xyabc"},
      {"Insert(1, empty)", "abc", [](Chaine& s) { s.Insert(1, Chaine()); }, "abc"},
      {"Insert(2, x) into empty", "", [](Chaine& s) { s.Insert(2, Chaine("x")); }, "  x"},
      {"Delete(1, 1)", "abcd", [](Chaine& s) { s.Delete(1); }, "acd"},
      {"Delete(1, 2)", "abcd", [](Chaine& s) { s.Delete(1, 2); }, "ad"},
      {"Delete(2, 2)", "abcd", [](Chaine& s) { s.Delete(2, 2); }, "ab"},
      {"Delete(2, 99)", "abcd", [](Chaine& s) { s.Delete(2, 99); }, "ab"},
      {"Delete(0, 4)", "abcd", [](Chaine& s) { s.Delete(0, 4); }, ""},
      {"Delete(4, 1)", "abcd", [](Chaine& s) { s.Delete(4, 1); }, "abcd"},
      {"Delete(5, 1)", "abcd", [](Chaine& s) { s.Delete(5, 1); }, "abcd"},
      {"Delete(-1, 2)", "abcd", [](Chaine& s) { s.Delete(-1, 2); }, "abcd"},
      {"Delete(1, -2)", "abcd", [](Chaine& s) { s.Delete(1, -2); }, "abcd"},
      {"Delete(1, INT_MAX)", "abcd", [](Chaine& s) { s.Delete(1, 2147483647); }, "a"},
      {"Replace(1, 2, XYZ)", "abcd", [](Chaine& s) { s.Replace(1, 2, Chaine("XYZ")); }, "aXYZd"},
      {"Replace(1, 2, X)", "abcd", [](Chaine& s) { s.Replace(1, 2, Chaine("X")); }, "aXd"},
      {"Replace(0, 4, empty)", "abcd", [](Chaine& s) { s.Replace(0, 4, Chaine()); }, ""},
      {"Replace(4, 0, ef)", "abcd", [](Chaine& s) { s.Replace(4, 0, Chaine("ef")); }, "abcdef"},
      {"Replace(-2, 1, X)", "abcd", [](Chaine& s) { s.Replace(-2, 1, Chaine("X")); }, "Xbcd"},
      {"Replace(3, 9, X)", "abcd", [](Chaine& s) { s.Replace(3, 9, Chaine("X")); }, "abcX"},
      {"Replace(9, 1, X)", "abcd", [](Chaine& s) { s.Replace(9, 1, Chaine("X")); }, "abcdX"},
      {"Replace(1, -1, X)", "abcd", [](Chaine& s) { s.Replace(1, -1, Chaine("X")); }, "aXbcd"},
  };
  CheckAll(cases);
}

TEST(ChaineEdit, ReplaceFirst) {
  struct ReplaceCase {
    const char* text;
    const char* sub;
    const char* with;
    bool noCase;
    int start;
    int position;
    const char* expected;
  };
  // The result is the match position in the whole text, not relative to start: from 2, the '-' at
  // 1 is skipped and 3 is returned. No match gives -1 and leaves the text alone. An empty sub
  // matches at start itself, so the replacement is simply inserted there.
  const ReplaceCase cases[] = {
      {"a-b-c", "-", "+", false, 0, 1, "a+b-c"},
      {"a-b-c", "-", "+", false, 2, 3, "a-b+c"},
      {"a-b-c", "x", "+", false, 0, -1, "a-b-c"},
      {"Hello", "hello", "Bye", true, 0, 0, "Bye"},
      {"Hello", "hello", "Bye", false, 0, -1, "Hello"},
      {"abc", "", "X", false, 1, 1, "aXbc"},
  };
  for (const ReplaceCase& c : cases) {
    Chaine text(c.text);
    EXPECT_EQ(text.ReplaceFirst(Chaine(c.sub), Chaine(c.with), c.noCase, c.start), c.position) << c.text;
    EXPECT_EQ(Text(text), c.expected) << c.text;
  }
}

TEST(ChaineEdit, RemoveTrimPadQuote) {
  // Pad widths are total lengths, so "42" padded to 5 gains three characters, and a width not
  // above the length changes nothing. Quote doubles each inner quote character before enclosing
  // the text, so even an empty text becomes two quotes.
  const Case cases[] = {
      {"Remove(a)", "banana", [](Chaine& s) { s.Remove('a'); }, "bnn"},
      {"Remove(x)", "banana", [](Chaine& s) { s.Remove('x'); }, "banana"},
      {"Remove(a) all", "aaa", [](Chaine& s) { s.Remove('a'); }, ""},
      {"TrimLeft", "  ab  ", [](Chaine& s) { s.TrimLeft(); }, "ab  "},
      {"TrimRight", "  ab  ", [](Chaine& s) { s.TrimRight(); }, "  ab"},
      {"TrimLeft(0)", "00120", [](Chaine& s) { s.TrimLeft('0'); }, "120"},
      {"TrimRight only c", "xxxx", [](Chaine& s) { s.TrimRight('x'); }, ""},
      {"TrimLeft only c", "xxxx", [](Chaine& s) { s.TrimLeft('x'); }, ""},
      {"PadLeft(5, 0)", "42", [](Chaine& s) { s.PadLeft(5, '0'); }, "00042"},
      {"PadRight(5)", "42", [](Chaine& s) { s.PadRight(5); }, "42   "},
      {"PadLeft(1)", "42", [](Chaine& s) { s.PadLeft(1); }, "42"},
      {"PadRight(-3)", "42", [](Chaine& s) { s.PadRight(-3); }, "42"},
      {"Quote", "say \"hi\"", [](Chaine& s) { s.Quote(); }, "\"say \"\"hi\"\"\""},
      {"Quote(')", "it's", [](Chaine& s) { s.Quote('\''); }, "'it''s'"},
      {"Quote empty", "", [](Chaine& s) { s.Quote(); }, "\"\""},
  };
  CheckAll(cases);
}

TEST(ChaineEdit, ExtractToken) {
  struct ExtractCase {
    const char* text;
    char sep;
    int index;
    const char* field;
    const char* rest;
  };
  // A field leaves together with the separator after it; the last field has none, so the one
  // before it stays ("a;b;"). A negative index acts as 0. An index past the last field also
  // returns an empty text, and only the unchanged rest tells it from a field that is really empty,
  // as in ";x".
  const ExtractCase cases[] = {
      {"a;b;c", ';', 0, "a", "b;c"},
      {"a;b;c", ';', 1, "b", "a;c"},
      {"a;b;c", ';', 2, "c", "a;b;"},
      {"a;b;c", ';', 3, "", "a;b;c"},
      {"abc", ';', 0, "abc", ""},
      {"abc", ';', 1, "", "abc"},
      {";x", ';', 0, "", "x"},
      {"a;b;c", ';', -2, "a", "b;c"},
      {"", ';', 0, "", ""},
  };
  for (const ExtractCase& c : cases) {
    Chaine text(c.text);
    const Chaine copy = text;
    EXPECT_EQ(Text(text.ExtractToken(c.sep, c.index)), c.field) << c.text << " #" << c.index;
    EXPECT_EQ(Text(text), c.rest) << c.text << " #" << c.index;
    EXPECT_EQ(Text(copy), c.text);
  }
}

TEST(ChaineEdit, ExtractLine) {
  // Lines end at '\n', and carriage returns at both ends of a line are dropped from the result.
  // The calls build on each other: each works on what the previous one left.
  Chaine text("\r\rfirst\r\r\nsecond\r\nthird");
  EXPECT_EQ(Text(text.ExtractLine()), "first");
  EXPECT_EQ(Text(text), "second\r\nthird");
  EXPECT_EQ(Text(text.ExtractLine(1)), "third");
  // Taking the last line leaves the line ending before it in place.
  EXPECT_EQ(Text(text), "second\r\n");
  EXPECT_EQ(Text(text.ExtractLine()), "second");
  EXPECT_EQ(Text(text), "");
}

TEST(ChaineEdit, Wrap) {
  // A line longer than the width is cut at the last space within its first width characters, and
  // that space is dropped; without one it is cut at the width. A space just after the width is not
  // seen: "aaa bbb" at 3 cuts "aaa", then " bbb" breaks at its leading space and yields an empty
  // line. Every output line, the last included, ends in "\r\n", but an empty text stays empty.
  const Case cases[] = {
      {"Wrap(5)", "aaa bbb ccc", [](Chaine& s) { s.Wrap(5); }, "aaa\r\nbbb\r\nccc\r\n"},
      {"Wrap(3)", "abcdefg", [](Chaine& s) { s.Wrap(3); }, "abc\r\ndef\r\ng\r\n"},
      {"Wrap(3) exact", "abc", [](Chaine& s) { s.Wrap(3); }, "abc\r\n"},
      {"Wrap(3) space after the width", "aaa bbb", [](Chaine& s) { s.Wrap(3); }, "aaa\r\n\r\nbbb\r\n"},
      {"Wrap(10) lines", "one\ntwo\r\n\nthree\n", [](Chaine& s) { s.Wrap(10); }, "one\r\ntwo\r\n\r\nthree\r\n"},
      {"Wrap(4) last space of the next four", "a bc def ghij", [](Chaine& s) { s.Wrap(4); }, "a\r\nbc\r\ndef\r\nghij\r\n"},
      {"Wrap(0) does not cut", "abc def", [](Chaine& s) { s.Wrap(0); }, "abc def\r\n"},
      {"Wrap(-5) does not cut", "a\nb", [](Chaine& s) { s.Wrap(-5); }, "a\r\nb\r\n"},
      {"Wrap empty", "", [](Chaine& s) { s.Wrap(5); }, ""},
      {"Wrap(1)", "ab c", [](Chaine& s) { s.Wrap(1); }, "a\r\nb\r\n\r\nc\r\n"},
  };
  CheckAll(cases);
}

TEST(ChaineEdit, CopyTo) {
  struct CopyCase {
    const char* text;
    unsigned size;
    char pad;
    const char* expected;  // size bytes, then the untouched '#'
  };
  // At most size - 1 characters are copied and the rest is padding, so the last byte is always the
  // pad: "abc" into 3 gives "ab*". Size 0 writes nothing.
  const CopyCase cases[] = {
      {"abc", 6, ' ', "abc   #"},
      {"abc", 4, '\0', "abc\0#"},
      {"abc", 3, '*', "ab*#"},
      {"abcdef", 1, '-', "-#"},
      {"abc", 0, ' ', "#"},
      {"", 2, '.', "..#"},
  };
  for (const CopyCase& c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    Chaine(c.text).CopyTo(buffer, c.size, c.pad);
    // One byte beyond size is compared to catch an overrun, so size must stay below 16. The
    // explicit lengths are needed for the row that pads with zero bytes.
    EXPECT_EQ(std::string(buffer, c.size + 1), std::string(c.expected, c.size + 1)) << c.text << " " << c.size;
  }
}

TEST(ChaineEdit, AppendWithSeparator) {
  Chaine list;
  // No separator goes in front of the first item, but an empty item added later still gets one,
  // hence the two commas in a row.
  list.AppendWithSeparator(',', Chaine("a"));
  list.AppendWithSeparator(',', Chaine());
  list.AppendWithSeparator(',', Chaine("b"));
  EXPECT_EQ(Text(list), "a,,b");
}

}  // namespace
