#pragma once
// SYSTEMTIME: a calendar reading of a moment, field for field.

#include <cstdint>

// A moment read on a calendar and a clock, in the member names and order of the Windows
// record (sixteen bytes, eight 16-bit fields). The local clock fills it (local_time.h); a
// time-zone record uses it for its yearly transition rules. A plain value.
struct SYSTEMTIME {
  uint16_t wYear;          // full year, e.g. 2003
  uint16_t wMonth;         // 1-12
  uint16_t wDayOfWeek;     // 0 = Sunday ... 6 = Saturday
  uint16_t wDay;           // 1-31
  uint16_t wHour;          // 0-23
  uint16_t wMinute;        // 0-59
  uint16_t wSecond;        // 0-59 (60 for a leap second, when the clock reports one)
  uint16_t wMilliseconds;  // 0-999
};
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is eight 16-bit fields");
