#pragma once
// ZF::Field: the flags a field carries, and the flag set that holds them.

#include <cstdint>

#include <zfield/foundation/zflag.h>

namespace ZF {

// Single bits of a field's 16-bit flag set. Only FieldDescending changes how a field behaves;
// the others record a bit of the dictionary node's 32-bit flag word (or its value class) for
// callers, who read them and give them their meaning.
enum Field : uint16_t {
  FieldDescending = 0x0001,     // ordering comparisons run the other way
  FieldDicoBit18Clear = 0x0002,
  FieldDicoBit14Clear = 0x0004,
  FieldDicoBit8Clear = 0x0008,  // not set for a variable the dictionary calculates
  FieldDicoBit0Clear = 0x0010,
  FieldDicoBit5Set = 0x0020,
  FieldDicoBit5OrBothClear = 0x0040,  // bit 5 set, or both bits 18 and 14 clear
  FieldOutOfCursor = 0x0100,    // value class 7: kept out of cursor descriptions
};

}  // namespace ZF

using FieldFlags = ZFlag<ZF::Field, uint16_t>;
