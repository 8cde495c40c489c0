/*
 * Checks the conversions from double to integer types with tables of inputs and exact results,
 * mostly at ties and at the edges of each range. Most of them round to nearest with ties to even
 * and differ in scale and in what they return when the value does not fit; NumberTruncate cuts
 * instead.
 */
#include "base/number_conversion.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace kolvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The largest double below 2^63.
constexpr double kBelowTwoTo63 = 9223372036854774784.0;

TEST(NumberToInt, RoundsToNearestWithTiesToEven) {
  struct Case {
    double x;
    int32_t expected;
  };
  // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and rounding down would
  // wrongly give 1. The tie at -2147483647.5 goes to the even -2147483648, which still fits.
  const Case cases[] = {
      {2.5, 2},          {3.5, 4},   {-2.5, -2},  {-3.5, -4}, {0.5, 0},   {-0.5, 0},
      {1.5, 2},          {2.4, 2},   {2.6, 3},    {-2.6, -3}, {0.49999999999999994, 0},
      {495.5, 496},      {496.5, 496},
      {2147483647.4, 2147483647},   {-2147483647.5, -2147483648},
      {-2147483646.5, -2147483646}, {-2147483648.0, -2147483648},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToInt(c.x), c.expected) << c.x;
}

// The same result also stands for a genuine -2147483648, so it does not prove a failure.
TEST(NumberToInt, OutOfRangeAndNotANumberGiveTheLowestInteger) {
  // 2147483647.5 rounds to 2^31, which no longer fits.
  for (double x : {2147483647.5, 2147483648.0, -2147483649.0, 1e300, -1e300, kInf, -kInf, kNaN})
    EXPECT_EQ(NumberToInt(x), INT32_MIN) << x;
}

TEST(NumberToInt, IgnoresTheFloatingPointRoundingMode) {
  // The mode is state of the whole thread and would leak into later tests if it were not restored.
  const int saved = std::fegetround();
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    // Rounding that obeyed the mode would give 3 under FE_UPWARD.
    EXPECT_EQ(NumberToInt(2.5), 2);
    EXPECT_EQ(NumberToInt(-2.5), -2);
    EXPECT_EQ(NumberToInt(2.7), 3);
    EXPECT_EQ(NumberToInt(-2.7), -3);
    EXPECT_EQ(NumberToBits(4294967295.5), 0u);
  }
  std::fesetround(saved);
}

TEST(NumberToBits, KeepsTheLowBitsOfTheRounded64BitValue) {
  struct Case {
    double x;
    uint32_t expected;
  };
  // Negative values wrap modulo 2^32: -2.5 rounds to -2 and gives 4294967294. kBelowTwoTo63 is
  // 2^63 - 1024, whose low half is 0xFFFFFC00.
  const Case cases[] = {
      {-1.0, 4294967295u},
      {4294967296.0, 0u},
      {4294967295.0, 4294967295u},
      {4294967295.5, 0u},  // rounds to 2^32
      {2.5, 2u},
      {-2.5, 4294967294u},
      {3000000000.0, 3000000000u},
      {-2147483648.5, 2147483648u},
      {4294967296.0 * 3 + 7, 7u},
      {-4294967296.0 * 5 - 1, 4294967295u},
      {kBelowTwoTo63, 0xFFFFFC00u},
      {-9223372036854775808.0, 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToBits(c.x), c.expected) << c.x;
}

TEST(NumberToBits, OutsideThe64BitRangeGivesZero) {
  for (double x : {9223372036854775808.0, -9223372036854777856.0, 1e19, 1e300, kInf, -kInf, kNaN})
    EXPECT_EQ(NumberToBits(x), 0u) << x;
}

TEST(ScaledConversions, RoundTheScaledValue) {
  // The scale is 32, and these fractions are exact in binary, so the ties are real ones.
  EXPECT_EQ(NumberToPixels(0.5), 16);
  EXPECT_EQ(NumberToPixels(0.015625), 0);   // 0.5 pixels, a tie
  EXPECT_EQ(NumberToPixels(0.046875), 2);   // 1.5 pixels
  EXPECT_EQ(NumberToPixels(-0.03125), -1);
  EXPECT_EQ(NumberToPixels(1e10), INT32_MIN);
  EXPECT_EQ(NumberToMilliseconds(0.0025), 2);  // 2.5 ms, a tie
  EXPECT_EQ(NumberToMilliseconds(1.2344), 1234);
  EXPECT_EQ(NumberTimes64(0.5), 32);
  EXPECT_EQ(NumberToTicks(1.0), 18);
  EXPECT_EQ(NumberToTicks(10.0), 182);  // 182.0648
  EXPECT_EQ(ScaledToInt(kNaN, 32), INT32_MIN);
}

TEST(NumberToByte, ScalesByTwoFiftyFiveAndClamps) {
  struct Case {
    double x;
    uint8_t expected;
  };
  // Rounding to an integer comes before clamping. 2.0 gives 510 and is cut to 255, but 1e300 has
  // already become the lowest integer and ends at 0.
  const Case cases[] = {
      {0.0, 0},   {1.0, 255}, {0.5, 128} /* 127.5 ties to even */,
      {0.25, 64} /* 63.75 */,  {-0.1, 0}, {2.0, 255}, {1e300, 0} /* out of range: lowest */,
      {kNaN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToByte(c.x), c.expected) << c.x;
}

TEST(NumberToFileTime, CountsHundredNanosecondsAndDropsNegatives) {
  struct Case {
    double seconds;
    int64_t expected;
  };
  // One second is 10,000,000 units. 900000000000 seconds make 9e18, just below 2^63, while 1e12
  // would make 1e19.
  const Case cases[] = {
      {0.25, 2500000},
      {1.5, 15000000},
      {11644473600.0, 116444736000000000},
      {-1.0, 0},
      {-1e-8, 0},
      {900000000000.0, 9000000000000000000},
      {1e12, 0},  // beyond the 64-bit range
      {kNaN, 0},
      {kInf, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToFileTime(c.seconds), c.expected) << c.seconds;
}

TEST(NumberTruncate, CutsTowardZeroAndWrapsBeyond32Bits) {
  struct Case {
    double x;
    int32_t expected;
  };
  // The cut value keeps its low 32 bits, read as signed: 3000000000 - 2^32 = -1294967296. Beyond
  // 64 bits the result is 0, not the lowest integer.
  const Case cases[] = {
      {-2.7, -2},
      {2.7, 2},
      {-0.7, 0},
      {2147483647.9, 2147483647},
      {3000000000.0, -1294967296},
      {-3000000000.9, 1294967296},
      {4294967296.0, 0},
      {4294967301.5, 5},
      {1e19, 0},
      {kNaN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberTruncate(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace kolvo
