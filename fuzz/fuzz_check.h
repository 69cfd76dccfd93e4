#pragma once
// The fuzz targets' check: a property that fails stops the run, and libFuzzer keeps the input
// that broke it.

#include <cstdlib>

inline void Check(bool condition) {
  if (!condition) std::abort();
}
