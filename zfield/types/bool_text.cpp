#include <zfield/types/bool_text.h>

namespace {

// The affirmative words, in the order they are tried.
constexpr const char* kTrueWords[] = {"o", "y", "oui", "yes", "vrai", "t", "true"};

}  // namespace

bool BoolFromText(const Chaine& text) {
  Chaine trimmed = text;
  trimmed.TrimLeft();
  trimmed.TrimRight();
  for (const char* word : kTrueWords) {
    if (trimmed.EqualsNoCase(Chaine(word))) return true;
  }
  return trimmed.AsLong() != 0;
}
