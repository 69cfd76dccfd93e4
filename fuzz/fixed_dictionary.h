#pragma once
// The dictionary of a target's own fixed text, which must load: the input fuzzes the records,
// never the dictionary.

#include <memory>
#include <string>
#include <string_view>

#include <zfield/ziradiz/dico.h>

#include "fuzz_check.h"

inline std::unique_ptr<DDico> LoadFixedDictionary(std::string_view text) {
  std::string error;
  std::unique_ptr<DDico> loaded = DDico::LoadText(text, error);
  Check(loaded != nullptr);
  return loaded;
}
