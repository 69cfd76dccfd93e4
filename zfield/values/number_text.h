#pragma once
// Number texts: fixed-point and floating values written as text, texts read as doubles, and
// the exact decimal expansion of a double that the writers build on.

#include <string>

#include <zfield/foundation/chaine.h>

class ZCurrency;

// Decimal places past which every double's expansion has ended: the smallest subnormal,
// 2^-1074, has 1074 of them. Further digits of any double are zeros.
inline constexpr int kMaxExactDecimals = 1074;

// A double rounded to a number of decimal places, in the shape _fcvt answers it: a digit
// string and the position of the decimal point in it.
struct FixedDigits {
  // The rounded magnitude's digits without leading zeros: pointPosition integer digits, then
  // the decimal places asked for. Empty when the value rounds to 0.
  std::string digits;
  // digits.size() minus the decimal places: 0 or less for a value below 1.
  int pointPosition = 0;
  // value < 0 (so -0.0 is not negative).
  bool negative = false;
  // False for NaN and the infinities, which give no digits.
  bool finite = true;
};

// |value| × 10^decimals rounded to an integer, halves away from zero, computed from the
// double's exact binary value. A negative count of decimals counts as 0; beyond
// kMaxExactDecimals the count is kMaxExactDecimals and the caller supplies the zeros.
FixedDigits ExactFixedDigits(double value, int decimals);

// The fixed-point text of a currency value: "" for 0; the integer part (with '-' for any
// negative value, "-0" included); then, unless decimals is 0, separator and the four stored
// decimals, trailing zeros removed (decimals < 0), cut without rounding (1–3) or extended
// with zeros (above 4). The fraction, separator included, is cut to what maxWidth leaves;
// a zero separator writes none. An integer part wider than maxWidth gives the DoubleToText
// of the value with the same arguments.
Chaine CurrencyToText(const ZCurrency& value, int decimals, int maxWidth, char separator);

// The text of a double at a number of decimal places, rounded halves away from zero from its
// exact value. precision -1 is automatic: six places, trailing zeros removed; other negative
// precisions count as their magnitude. The fraction is cut to fit maxWidth; when even the
// signed integer part is wider, the scientific form (first room characters of the trimmed
// mantissa, then "E" and the exponent), or "+++" when the exponent alone takes the width.
// emptyForZero makes a text without any digit 1–9 empty; "+++" stays. NaN gives "", an
// infinity "+++".
Chaine DoubleToText(double value, int precision, int maxWidth, char separator,
                    bool emptyForZero);

// Reads spaces, a sign, digits with at most one decimal separator (any character of
// separators) and an exponent after 'e' or 'E' (a '-' allowed, a '+' reads as exponent 0),
// accumulating in double as the digits come. A text without digits gives 0. end, when given,
// receives the position after the last character used, or text itself when nothing was read.
double ReadDouble(const char* text, const char* separators, const char** end = nullptr);
