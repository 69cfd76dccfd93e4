#include <zfield/values/currency.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <zfield/foundation/chaine.h>

namespace {

constexpr int64_t kMaxRaw = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinRaw = std::numeric_limits<int64_t>::min();

ZCurrency Raw(int64_t raw) { return ZCurrency::FromRaw(raw); }

TEST(Currency, FromDoubleTruncatesAndLetsExactHalvesStayDown) {
  struct Case {
    double value;
    int64_t raw;
  };
  const Case cases[] = {
      {-2.5, -25000},
      {0.00005, 0},     // scaled to exactly 0.5 in double: stays down
      {0.000051, 1},
      {-0.00006, -1},   // 0.6 of the last place rounds up, then the sign
      {0.00015, 1},     // scales to 1.4999999999999998
      {1.23456, 12346},
      {-1.23454, -12345},
      {0.0, 0},
      {-0.0, 0},
      {99999999999999.0, 999999999999990016},  // the product as the double holds it
      {1e14, 0},
      {-1e14, 0},
      {1e300, 0},
      {std::numeric_limits<double>::infinity(), 0},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ZCurrency(c.value).Raw(), c.raw) << c.value;
}

TEST(Currency, FromIntegersRefusesWhatDoesNotFit) {
  EXPECT_EQ(ZCurrency(int32_t{12}).Raw(), 120000);
  EXPECT_EQ(ZCurrency(std::numeric_limits<int32_t>::min()).Raw(), -21474836480000);
  struct Case {
    int64_t value;
    int64_t raw;
  };
  const Case cases[] = {
      {0, 0},
      {-7, -70000},
      {922337203685477, 9223372036854770000},
      {922337203685478, 0},
      {-922337203685477, -9223372036854770000},
      {-922337203685478, 0},  // the lower limit mirrors the upper one
      {kMaxRaw, 0},
      {kMinRaw, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ZCurrency(c.value).Raw(), c.raw) << c.value;
  // Other integer types go through the same rule instead of being ambiguous.
  EXPECT_EQ(ZCurrency(5LL).Raw(), 50000);
  EXPECT_EQ(ZCurrency(int16_t{-3}).Raw(), -30000);
  EXPECT_EQ(ZCurrency(7u).Raw(), 70000);
  EXPECT_EQ(ZCurrency(uint64_t{922337203685477}).Raw(), 9223372036854770000);
  EXPECT_EQ(ZCurrency(std::numeric_limits<uint64_t>::max()).Raw(), 0);
}

TEST(Currency, FromText) {
  struct Case {
    const char* text;
    int64_t raw;
  };
  const Case cases[] = {
      {"  -1 234,56789", -12345679},
      {",5", 0},
      {"-,5", -5000},
      {"+,5", 5000},
      {"12a3", 1230000},
      {"123456789012345", 0},  // 15 integer digits
      {"000000000000001", 0},  // the digits are counted, leading zeros too
      {"12345678901234", 123456789012340000},
      {"99999999999999.99995", 1000000000000000000},
      {"-99999999999999.9999", -999999999999999999},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {".5", 0},
      {"\t 3.14159", 31416},
      {"2.00005", 20001},    // the fifth decimal rounds halves away from zero
      {"-2.00005", -20001},
      {"2.00004", 20000},
      {"2.000049", 20000},   // and ends the reading
      {"1.2.3", 12300},      // only the first separator counts
      {"1,5", 15000},
      {"- 12", -120000},
      {"1 234 567", 12345670000},
      {"12.3x4", 123400},
      {"1.5e3", 15300},      // no exponent: the 'e' is skipped like any other character
      {"7-", 70000},
      {"+7", 70000},
  };
  for (const Case& c : cases) EXPECT_EQ(ZCurrency(c.text).Raw(), c.raw) << c.text;
  EXPECT_EQ(ZCurrency(static_cast<const char*>(nullptr)).Raw(), 0);
  EXPECT_EQ(ZCurrency(Chaine("-0,25")).Raw(), -2500);
}

struct Operation {
  int64_t left;
  int64_t right;
  int64_t result;
};

TEST(Currency, MultiplicationIsExactAndRoundsHalvesAwayFromZero) {
  const Operation cases[] = {
      {25000, 25000, 62500},        // 2.5 × 2.5 = 6.25
      {1, 5000, 1},                 // 0.0001 × 0.5 = 0.00005 rounds up
      {-1, 5000, -1},
      {1, -5000, -1},
      {1, 4999, 0},
      {15000, -3, -5},              // 1.5 × -0.0003 = -0.00045
      {-30000, -40000, 120000},
      {0, 12345, 0},
      {12345, 0, 0},
      {kMaxRaw, 10000, kMaxRaw},    // × 1 keeps the largest value
      {kMaxRaw, -10000, -kMaxRaw},
      {kMinRaw, 10000, 0},          // its magnitude does not fit in 63 bits
      {kMaxRaw, 20000, 0},
      {100000000000, 100000000000, 1000000000000000000},  // 10^7 × 10^7, a 128-bit product
      {1000000000000, 100000000000, 0},                   // 10^8 × 10^7 does not fit
      {123456789012345, 98765405, 1219325976680380392},   // 128-bit, below a half
      {123456789012345, 98765437, 1219326371742105232},   // 128-bit, above a half
      {123456789012345, 98765000, 1219320976680425393},   // 128-bit, an exact half
      {-123456789012345, 98765000, -1219320976680425393},
  };
  for (const Operation& c : cases) {
    EXPECT_EQ((Raw(c.left) * Raw(c.right)).Raw(), c.result) << c.left << " * " << c.right;
    ZCurrency product = Raw(c.left);
    product *= Raw(c.right);
    EXPECT_EQ(product.Raw(), c.result);
  }
}

TEST(Currency, DivisionIsExactAndLetsExactHalvesStayDown) {
  const Operation cases[] = {
      {10000, 30000, 3333},         // 1 ÷ 3
      {20000, 30000, 6667},         // 2 ÷ 3
      {-10000, 30000, -3333},
      {10000, -30000, -3333},
      {-20000, -30000, 6667},
      {1, 20000, 0},                // 0.0001 ÷ 2: an exact half stays down
      {3, 20000, 1},                // 0.00015 stays at 0.0001
      {1, 30000, 0},
      {2, 30000, 1},
      {12345, 0, 0},                // a zero divisor gives 0
      {0, 12345, 0},
      {kMaxRaw, kMaxRaw, 10000},
      {1, kMaxRaw, 0},
      {kMaxRaw, 1, 0},              // ÷ 0.0001 overflows
      {500000000000000000, 5000, 1000000000000000000},  // 5·10^13 ÷ 0.5
      {5000000000000000000, 5000, 0},                   // 5·10^14 ÷ 0.5 does not fit
      {kMinRaw, 10000, 0},          // its magnitude does not fit in 63 bits
      {kMinRaw, -10000, 0},
      {kMinRaw, 20000, -4611686018427387904},
      // Quotients an early refusal on the integer part would have lost: they all fit.
      {kMaxRaw, 10000, kMaxRaw},
      {-kMaxRaw, 10000, -kMaxRaw},
      {9223360000000000000, 10000, 9223360000000000000},
      {4611686018427387903, 5000, 9223372036854775806},
      // A 128-bit dividend with an exact half.
      {4611686018427387905, 20000, 2305843009213693952},
      {-4611686018427387905, 20000, -2305843009213693952},
      {4611686018427387907, 20000, 2305843009213693953},
  };
  for (const Operation& c : cases) {
    EXPECT_EQ((Raw(c.left) / Raw(c.right)).Raw(), c.result) << c.left << " / " << c.right;
    ZCurrency quotient = Raw(c.left);
    quotient /= Raw(c.right);
    EXPECT_EQ(quotient.Raw(), c.result);
  }
}

TEST(Currency, AdditionAndSubtractionWrap) {
  EXPECT_EQ((Raw(15000) + Raw(22500)).Raw(), 37500);
  EXPECT_EQ((Raw(15000) - Raw(22500)).Raw(), -7500);
  EXPECT_EQ((Raw(kMaxRaw) + Raw(1)).Raw(), kMinRaw);
  EXPECT_EQ((Raw(kMinRaw) - Raw(1)).Raw(), kMaxRaw);
  ZCurrency sum = Raw(kMinRaw);
  sum += Raw(kMinRaw);
  EXPECT_EQ(sum.Raw(), 0);
  sum -= Raw(kMinRaw);
  EXPECT_EQ(sum.Raw(), kMinRaw);
}

TEST(Currency, ComparesRawCountsAsSigned) {
  const ZCurrency ordered[] = {Raw(kMinRaw), Raw(-10000), Raw(-1), Raw(0), Raw(1), Raw(kMaxRaw)};
  for (size_t i = 0; i < std::size(ordered); ++i) {
    for (size_t j = 0; j < std::size(ordered); ++j) {
      EXPECT_EQ(ordered[i] == ordered[j], i == j);
      EXPECT_EQ(ordered[i] != ordered[j], i != j);
      EXPECT_EQ(ordered[i] < ordered[j], i < j);
      EXPECT_EQ(ordered[i] <= ordered[j], i <= j);
      EXPECT_EQ(ordered[i] > ordered[j], i > j);
      EXPECT_EQ(ordered[i] >= ordered[j], i >= j);
    }
  }
  EXPECT_TRUE(ZCurrency(2.5) == ZCurrency("2,5"));
  EXPECT_TRUE(ZCurrency(3) > ZCurrency(2.9999));
}

TEST(Currency, AsDoubleAndAsInt64) {
  EXPECT_EQ(Raw(12345).AsDouble(), 12345.0 * 0.0001);
  EXPECT_EQ(Raw(-25000).AsDouble(), -2.5);
  EXPECT_EQ(Raw(kMinRaw).AsDouble(), -922337203685477.625);  // nearest double of the product
  struct Case {
    int64_t raw;
    int64_t integer;
  };
  const Case cases[] = {
      {19999, 1}, {-19999, -1}, {-9999, 0}, {kMaxRaw, 922337203685477}, {kMinRaw, -922337203685477},
  };
  for (const Case& c : cases) EXPECT_EQ(Raw(c.raw).AsInt64(), c.integer) << c.raw;
}

TEST(Currency, AsTextIsTheFixedPointText) {
  EXPECT_STREQ(ZCurrency(1234.5).AsText(4, 34, '.'), "1234.5000");
  EXPECT_STREQ(ZCurrency(-0.05).AsText(-1, 34, ','), "-0,05");
  EXPECT_STREQ(ZCurrency().AsText(4, 34, '.'), "");
}

TEST(Decimal32, FromDoubleRoundsTheExactValueHalvesAwayFromZero) {
  struct Case {
    double value;
    int32_t raw;
  };
  const Case cases[] = {
      {1.2346, 1235},
      {-1.2346, -1235},
      {0.0625, 63},        // an exact tie: away from zero, where printf would give 62
      {-0.0625, -63},
      {0.0005, 1},         // the double lies just above the half
      {1.0005, 1000},      // and this one just below
      {2000000.0, 2000000000},
      {-2000000.0, -2000000000},
      {1999999.999, 1999999999},
      {-1999999.999, -1999999999},
      {2000000.5, 0},
      {-2000000.5, 0},
      {-0.0, 0},
      {-0.0001, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ZDecimal32(c.value).Raw(), c.raw) << c.value;
}

TEST(Decimal64, FromDoubleRoundsTheExactValueHalvesAwayFromZero) {
  struct Case {
    double value;
    int64_t raw;
  };
  const Case cases[] = {
      {1.23456789, 12345679},
      {-1.23456789, -12345679},
      {0.00390625, 39063},   // 2^-8: an exact tie at seven decimals
      {-0.00390625, -39063},
      {100000000000.0, 1000000000000000000},
      {-100000000000.0, -1000000000000000000},
      {922337203685.4775390625, 9223372036854775391},
      {-922337203685.4775390625, -9223372036854775391},
      {922337203685.4776611328125, 0},  // the raw count would pass 2^63 - 1
      {1e12, 0},
      {-1e12, 0},
      {1.0000001e12, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ZDecimal64(c.value).Raw(), c.raw) << c.value;
}

TEST(Decimals, ConversionsWithCurrency) {
  // To currency.
  EXPECT_EQ(ZCurrency(ZDecimal64::FromRaw(12345679)).Raw(), 12345);
  EXPECT_EQ(ZCurrency(ZDecimal64::FromRaw(-12345679)).Raw(), -12345);
  EXPECT_EQ(ZCurrency(ZDecimal64::FromRaw(kMinRaw)).Raw(), kMinRaw / 1000);
  EXPECT_EQ(ZCurrency(ZDecimal32::FromRaw(1234)).Raw(), 12340);
  EXPECT_EQ(ZCurrency(ZDecimal32::FromRaw(std::numeric_limits<int32_t>::min())).Raw(),
            -21474836480);

  // From currency: truncated, 0 when the raw count does not fit.
  struct Case {
    int64_t currency;
    int64_t decimal32;
    int64_t decimal64;
  };
  const Case cases[] = {
      {12349, 1234, 12349000},
      {-12349, -1234, -12349000},
      {9, 0, 9000},
      {21474836479, 2147483647, 21474836479000},
      {-21474836489, -2147483648, -21474836489000},
      {21474836480, 0, 21474836480000},
      {-21474836490, 0, -21474836490000},
      {kMaxRaw / 1000, 0, kMaxRaw / 1000 * 1000},
      {kMaxRaw / 1000 + 1, 0, 0},
      {kMinRaw / 1000 - 1, 0, 0},
      {kMaxRaw, 0, 0},
      {kMinRaw, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZDecimal32(Raw(c.currency)).Raw(), c.decimal32) << c.currency;
    EXPECT_EQ(ZDecimal64(Raw(c.currency)).Raw(), c.decimal64) << c.currency;
  }
}

}  // namespace
