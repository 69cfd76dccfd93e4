#pragma once
// Numeric fields of date and time texts, shared by their readers and recognisers.

#include <cstdint>

#include <zfield/foundation/chaine.h>

namespace text_fields {

// The number a piece of text stands for: every space removed, then the leading optionally
// signed decimal integer, 0 when there is none (Chaine::AsLong).
inline int32_t Value(const Chaine& text) { return text.AsLong(); }

// Characters from..to (inclusive, 0-based); a part past the end is simply missing.
inline int32_t CharsValue(const Chaine& text, int from, int to) {
  return Value(text.Mid(from, to - from + 1));
}
// Characters from `from` to the end.
inline int32_t CharsValue(const Chaine& text, int from) { return Value(text.Mid(from)); }

// Field `index` of the text cut at every occurrence of separator (Chaine::Token).
inline int32_t FieldValue(const Chaine& text, char separator, int index) {
  return Value(text.Token(separator, index));
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool Within(int32_t value, int32_t low, int32_t high) {
  return value >= low && value <= high;
}

}  // namespace text_fields
