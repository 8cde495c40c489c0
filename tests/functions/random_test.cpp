#include "functions/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "functions/factorial_table.h"

namespace kolvo {
namespace {

TEST(RandomSeed, FollowsTheLocalTimeFormulaIn32Bits) {
  struct Case {
    uint32_t minute, second, millisecond, day;
    uint32_t seed;
  };
  // Worked by hand in 64 bits and reduced modulo 2^32.
  const Case cases[] = {
      {0, 0, 0, 0, 0u},
      {0, 0, 1, 0, 486875u},
      {0, 0, 0, 1, 2963141910u},               // 2^32 - 1331825386
      {9, 41, 250, 5, 3150674524u},
      {59, 59, 999, 31, 2514152791u},
      {30, 0, 0, 15, 336993776u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeedFromLocalTime(c.minute, c.second, c.millisecond, c.day), c.seed)
        << c.minute << ":" << c.second << "." << c.millisecond << " day " << c.day;
    // The same in 64-bit arithmetic, reduced at the end.
    const uint64_t wide = (2567ull * c.minute + 137ull * c.second + c.millisecond) * 486875ull -
                          static_cast<uint64_t>(c.day) * 1331825386ull;
    EXPECT_EQ(SeedFromLocalTime(c.minute, c.second, c.millisecond, c.day),
              static_cast<uint32_t>(wide));
  }
}

TEST(FactorialTable, HoldsZeroThenTheFactorialsUpToOverflow) {
  BuildFactorialTable();
  EXPECT_EQ(FactorialTable[0], 0.0);
  EXPECT_EQ(FactorialTable[1], 1.0);
  // Exact while the factorial fits in a double's mantissa.
  uint64_t exact = 1;
  for (int i = 2; i <= 20; ++i) {
    exact *= static_cast<uint64_t>(i);
    EXPECT_EQ(FactorialTable[i], static_cast<double>(exact)) << i;
  }
  EXPECT_EQ(FactorialTable[22], 1124000727777607680000.0);
  // 170! is the largest that fits; the repeated double products stay within a
  // few ulps of the true value.
  const double true_170 = std::strtod(
      "7257415615307998967396728211129263114716991681296451376543577798900561843401706157852350"
      "7492426174595114909912378385207766660225654427530253289007732075109024004302800582956039"
      "6661259965825710439855829425756896631343961226257109494680671120556888045719334021266145"
      "2800000000000000000000000000000000000000000",
      nullptr);
  EXPECT_NEAR(FactorialTable[170] / true_170, 1.0, 1e-13);
  EXPECT_TRUE(std::isinf(FactorialTable[171]));
  EXPECT_GT(FactorialTable[171], 0.0);
  for (int i = 2; i <= 170; ++i) {
    EXPECT_TRUE(std::isfinite(FactorialTable[i])) << i;
    // Each entry is exactly the double product of i and the entry before.
    EXPECT_EQ(FactorialTable[i], static_cast<double>(i) * FactorialTable[i - 1]) << i;
  }
}

}  // namespace
}  // namespace kolvo
