#include <gtest/gtest.h>

#include <vector>

#include "tests/functions/code_builder.h"

namespace kolvo {
namespace {

using test::N;
using test::Num;

TEST(BitRoutines, WorkOnTheLow32BitsAndGiveUnsignedResults) {
  struct Case {
    int code;
    std::vector<double> operands;
    double expected;
  };
  const Case cases[] = {
      {733, {-1, 255}, 255},
      {733, {-1}, 4294967295.0},  // one operand: its bits
      {733, {4294967296.0 + 5, 7}, 5},
      {733, {255, 15.5, 12}, 0},  // 15.5 rounds to 16
      {734, {1, 2, 4}, 7},
      {734, {-2147483648.0, 1}, 2147483649.0},
      {734, {2.5}, 2},
      {735, {5, 3}, 6},
      {735, {1, 1, 1}, 1},
      {735, {-1, 4294967295.0}, 0},
      {736, {0}, 4294967295.0},
      {736, {-1}, 0},
      {736, {4294967295.0 - 255}, 255},
      {738, {2147483648.0}, 1},
      {738, {3}, 6},
      {738, {-1}, 4294967295.0},
      {739, {1}, 2147483648.0},
      {739, {3}, 2147483649.0},
      {739, {1e300}, 0},  // outside the 64-bit range: no bits
  };
  for (const Case& c : cases) {
    std::vector<test::Element> operands;
    for (double x : c.operands) operands.push_back(Num(x));
    EXPECT_EQ(test::EvaluateNumberElement(N(c.code, operands)), c.expected)
        << c.code << " of " << c.operands.front();
  }
}

TEST(BitRoutines, FoldOperandsOfSeveralItems) {
  // (12 or 3) xor (1 + 1) and 14: each member's skip distance spans its code.
  EXPECT_EQ(test::EvaluateNumberElement(
                N(733, {N(735, {N(734, {Num(12), Num(3)}), N(39, {Num(1), Num(1)})}), Num(14)})),
            12);
}

}  // namespace
}  // namespace kolvo
