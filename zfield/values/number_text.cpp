#include <zfield/values/number_text.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include <zfield/values/currency.h>

namespace {

__extension__ typedef unsigned __int128 Unsigned128;

// 5^0 … 5^27, the powers that fit in 64 bits.
constexpr auto kPowersOfFive = [] {
  struct Table {
    uint64_t values[28];
  } table{};
  uint64_t power = 1;
  for (uint64_t& value : table.values) {
    value = power;
    power *= 5;
  }
  return table;
}();
constexpr int kLargestPowerOfFiveInTable = 27;
constexpr uint32_t kFiveToThe13 = 1220703125;  // the largest power of five below 2^32

// An unsigned integer wide enough for every exact expansion: m × 5^1074 with m < 2^53 takes
// 2547 bits, m × 2^971 takes 1024. Limbs are 32-bit, least significant first.
class WideUnsigned {
 public:
  explicit WideUnsigned(uint64_t value) {
    limbs_[0] = static_cast<uint32_t>(value);
    limbs_[1] = static_cast<uint32_t>(value >> 32);
    size_ = 2;
    Trim();
  }

  void Multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const uint64_t product = uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<uint32_t>(carry);
  }

  void ShiftLeft(int bits) {
    if (size_ == 0) return;
    const int words = bits / 32;
    const int rest = bits % 32;
    const int newSize = size_ + words + 1;
    // From the top down, so every limb is read before it is overwritten.
    for (int i = newSize - 1; i >= words; --i) {
      const int source = i - words;
      const uint64_t high = source < size_ ? limbs_[source] : 0;
      const uint64_t low = source >= 1 && source - 1 < size_ ? limbs_[source - 1] : 0;
      limbs_[i] = static_cast<uint32_t>(((high << 32 | low) << rest) >> 32);
    }
    std::fill(limbs_, limbs_ + words, 0u);
    size_ = newSize;
    Trim();
  }

  // Shifts right by bits and answers the last bit shifted out, the one worth one half.
  bool ShiftRightKeepingHalfBit(int bits) {
    if (bits == 0) return false;
    const bool half = Bit(bits - 1);
    const int words = bits / 32;
    const int rest = bits % 32;
    if (words >= size_) {
      size_ = 0;
      return half;
    }
    for (int i = 0; i < size_ - words; ++i) {
      const uint64_t low = limbs_[i + words];
      const uint64_t high = i + words + 1 < size_ ? limbs_[i + words + 1] : 0;
      limbs_[i] = static_cast<uint32_t>((high << 32 | low) >> rest);
    }
    size_ -= words;
    Trim();
    return half;
  }

  void AddOne() {
    for (int i = 0; i < size_; ++i) {
      if (++limbs_[i] != 0) return;
    }
    limbs_[size_++] = 1;
  }

  // The decimal digits, without leading zeros; empty for 0. Consumes the value.
  void MoveDigitsTo(std::string& out) {
    uint32_t chunks[kLimbs * 10 / 9 + 2];  // base 10^9 needs at most 32/29.9 chunks a limb
    int count = 0;
    while (size_ > 0) chunks[count++] = DivideBy(1000000000);
    if (count == 0) return;
    char buffer[16];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, chunks[count - 1]).ptr;
    out.append(buffer, end);
    for (int i = count - 2; i >= 0; --i) {
      uint32_t chunk = chunks[i];
      char nine[9];
      for (int j = 8; j >= 0; --j) {
        nine[j] = static_cast<char>('0' + chunk % 10);
        chunk /= 10;
      }
      out.append(nine, 9);
    }
  }

 private:
  static constexpr int kLimbs = 84;

  bool Bit(int index) const {
    const int word = index / 32;
    return word < size_ && ((limbs_[word] >> (index % 32)) & 1) != 0;
  }

  uint32_t DivideBy(uint32_t divisor) {
    uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const uint64_t current = remainder << 32 | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    Trim();
    return static_cast<uint32_t>(remainder);
  }

  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  uint32_t limbs_[kLimbs];
  int size_;
};

void AppendDecimal(uint64_t value, std::string& out) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Values below 2^116, which is all the narrow path produces.
void AppendDecimal(Unsigned128 value, std::string& out) {
  constexpr uint64_t kTenToThe19 = 10000000000000000000u;
  if (value >> 64 == 0) {
    AppendDecimal(static_cast<uint64_t>(value), out);
    return;
  }
  AppendDecimal(static_cast<uint64_t>(value / kTenToThe19), out);
  uint64_t low = static_cast<uint64_t>(value % kTenToThe19);
  char nineteen[19];
  for (int j = 18; j >= 0; --j) {
    nineteen[j] = static_cast<char>('0' + low % 10);
    low /= 10;
  }
  out.append(nineteen, 19);
}

// m × 5^places shifted right by shift bits, rounded at the last bit shifted out: the rounded
// magnitude of m × 2^-(places + shift) × 10^places. Ties are exactly the half bit with nothing
// below it, and they round up like every other half, which is away from zero.
void AppendRoundedFraction(uint64_t m, int places, int shift, std::string& out) {
  if (places <= kLargestPowerOfFiveInTable) {
    const Unsigned128 scaled = Unsigned128{m} * kPowersOfFive.values[places];  // below 2^116
    if (shift == 0) {
      AppendDecimal(scaled, out);
      return;
    }
    if (shift > 116) return;  // below one half of the last place: rounds to 0
    Unsigned128 rounded = scaled >> shift;
    if (((scaled >> (shift - 1)) & 1) != 0) ++rounded;
    if (rounded != 0) AppendDecimal(rounded, out);
    return;
  }
  WideUnsigned scaled(m);
  int left = places;
  for (; left >= 13; left -= 13) scaled.Multiply(kFiveToThe13);
  scaled.Multiply(static_cast<uint32_t>(kPowersOfFive.values[left]));
  if (scaled.ShiftRightKeepingHalfBit(shift)) scaled.AddOne();
  scaled.MoveDigitsTo(out);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSeparator(char c, const char* separators) {
  return c != '\0' && separators != nullptr && std::strchr(separators, c) != nullptr;
}

// value × 10^exponent, in steps that keep a finite power, so that no huge exponent makes
// 0 × infinity; the result overflows to infinity or underflows to 0 as the value does.
double ScaleByPowerOfTen(double value, int exponent) {
  if (value == 0.0) return value;
  for (; exponent > 300 && std::isfinite(value); exponent -= 300) value *= 1e300;
  for (; exponent < -300 && value != 0.0; exponent += 300) value *= 1e-300;
  return value * std::pow(10.0, exponent);
}

// Exponents this large already take every double to infinity or 0.
constexpr int kExponentLimit = 100000;

bool HasNonZeroDigit(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
}

Chaine ToChaine(const std::string& text) {
  return text.empty() ? Chaine() : Chaine(text.data(), static_cast<int>(text.size()));
}

}  // namespace

FixedDigits ExactFixedDigits(double value, int decimals) {
  FixedDigits result;
  if (!std::isfinite(value)) {
    result.finite = false;
    return result;
  }
  result.negative = value < 0;
  const int places = std::clamp(decimals, 0, kMaxExactDecimals);
  result.pointPosition = -places;

  // |value| = m × 2^e exactly.
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (m == 0) return result;
  if (e < 0) {
    const int zeros = std::min(std::countr_zero(m), -e);
    m >>= zeros;
    e += zeros;
  }

  std::string& digits = result.digits;
  if (e >= 0) {
    // An integer: its digits and then zeros for the places.
    if (std::bit_width(m) + e <= 64) {
      AppendDecimal(m << e, digits);
    } else {
      WideUnsigned integer(m);
      integer.ShiftLeft(e);
      integer.MoveDigitsTo(digits);
    }
    digits.append(static_cast<size_t>(places), '0');
  } else {
    // m / 2^k has exactly k decimals; places past them are zeros.
    const int k = -e;
    const int exactPlaces = std::min(places, k);
    AppendRoundedFraction(m, exactPlaces, k - exactPlaces, digits);
    if (!digits.empty()) digits.append(static_cast<size_t>(places - exactPlaces), '0');
  }
  result.pointPosition = static_cast<int>(digits.size()) - places;
  return result;
}

Chaine CurrencyToText(const ZCurrency& value, int decimals, int maxWidth, char separator) {
  const int64_t raw = value.Raw();
  if (raw == 0) return Chaine();
  const bool negative = raw < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);

  std::string text;
  if (negative) text += '-';
  AppendDecimal(magnitude / 10000, text);
  const auto integerLength = static_cast<int64_t>(text.size());
  if (integerLength > maxWidth)
    return DoubleToText(value.AsDouble(), decimals, maxWidth, separator, false);
  if (decimals == 0) return ToChaine(text);

  auto fraction = static_cast<unsigned>(magnitude % 10000);
  char stored[4];
  for (int i = 3; i >= 0; --i) {
    stored[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  const int64_t room = maxWidth - integerLength;  // for separator and fraction digits
  std::string fractionText(stored, 4);
  if (decimals < 0) {
    fractionText.erase(fractionText.find_last_not_of('0') + 1);
  } else if (decimals < 4) {
    fractionText.resize(static_cast<size_t>(decimals));  // cut, not rounded
  } else {
    fractionText.append(static_cast<size_t>(std::min<int64_t>(decimals - 4, room)), '0');
  }
  if (fractionText.empty()) return ToChaine(text);
  if (separator != '\0') fractionText.insert(fractionText.begin(), separator);
  text.append(fractionText, 0, static_cast<size_t>(std::min<int64_t>(room, fractionText.size())));
  return ToChaine(text);
}

Chaine DoubleToText(double value, int precision, int maxWidth, char separator,
                    bool emptyForZero) {
  // No digits describe these: NaN shows as no value, an infinity as a value too wide for
  // any width.
  if (std::isnan(value)) return Chaine();
  if (std::isinf(value)) return Chaine("+++");

  const bool automatic = precision == -1;
  const int places = automatic ? 6 : precision == INT_MIN ? INT_MAX : std::abs(precision);
  const FixedDigits fixed = ExactFixedDigits(value, places);
  const std::string& digits = fixed.digits;
  const int point = fixed.pointPosition;
  // Places past kMaxExactDecimals are zeros the expansion leaves to us.
  const int64_t missingZeros = places - std::min(places, kMaxExactDecimals);

  std::string integerText;
  if (fixed.negative) integerText += '-';
  std::string fraction;
  if (point > 0) {
    integerText.append(digits, 0, static_cast<size_t>(point));
    fraction.assign(digits, static_cast<size_t>(point));
  } else {
    integerText += '0';
    fraction.assign(static_cast<size_t>(-point), '0');
    fraction += digits;
  }
  if (automatic) fraction.erase(fraction.find_last_not_of('0') + 1);

  std::string text;
  if (static_cast<int64_t>(integerText.size()) > maxWidth) {
    char exponentText[16] = {'E'};
    const char* exponentEnd =
        std::to_chars(exponentText + 1, exponentText + sizeof exponentText, point - 1).ptr;
    const std::string_view exponent(exponentText, static_cast<size_t>(exponentEnd - exponentText));
    const int64_t room = maxWidth - static_cast<int64_t>(exponent.size());
    // An overflow marker, not a zero: emptyForZero leaves it.
    if (room <= 0 || digits.empty()) return Chaine("+++");
    std::string mantissa;
    if (fixed.negative) mantissa += '-';
    mantissa += digits[0];
    if (separator != '\0') mantissa += separator;
    mantissa.append(digits, 1);
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    mantissa.erase(0, std::min(mantissa.find_first_not_of('0'), mantissa.size()));
    text.assign(mantissa, 0, static_cast<size_t>(std::min<int64_t>(room, mantissa.size())));
    text += exponent;
  } else {
    text = integerText;
    const int64_t room = maxWidth - static_cast<int64_t>(integerText.size()) -
                         (separator != '\0' ? 1 : 0);
    const int64_t available = static_cast<int64_t>(fraction.size()) + missingZeros;
    const int64_t length = std::clamp<int64_t>(available, 0, std::max<int64_t>(room, 0));
    if (length > 0) {
      if (separator != '\0') text += separator;
      if (length <= static_cast<int64_t>(fraction.size())) {
        text.append(fraction, 0, static_cast<size_t>(length));
      } else {
        text += fraction;
        text.append(static_cast<size_t>(length) - fraction.size(), '0');
      }
    }
  }
  if (emptyForZero && !HasNonZeroDigit(text)) return Chaine();
  return ToChaine(text);
}

double ReadDouble(const char* text, const char* separators, const char** end) {
  if (end != nullptr) *end = text;
  if (text == nullptr) return 0.0;
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }

  double value = 0.0;
  double placeValue = 1.0;  // 10^k for the k-th fraction digit
  bool anyDigit = false;
  bool inFraction = false;
  for (;; ++p) {
    const char c = *p;
    if (IsDigit(c)) {
      anyDigit = true;
      const double digit = c - '0';
      if (inFraction) {
        placeValue *= 10.0;
        value += digit / placeValue;
      } else {
        value = value * 10.0 + digit;
      }
    } else if (!inFraction && IsSeparator(c, separators)) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0.0;

  if (*p == 'e' || *p == 'E') {
    ++p;
    bool negativeExponent = false;
    if (*p == '-') {
      negativeExponent = true;
      ++p;
    }
    int exponent = 0;
    for (; IsDigit(*p); ++p) exponent = std::min(exponent * 10 + (*p - '0'), kExponentLimit);
    value = ScaleByPowerOfTen(value, negativeExponent ? -exponent : exponent);
  }
  if (end != nullptr) *end = p;
  return negative ? -value : value;
}

double Chaine::AsDouble() const { return ReadDouble(Data(), ".,"); }
