/*
 * Evaluates numeric elements through test::EvaluateNumberElement and checks the double that comes
 * back. Tables of Case go through RunCases, which wraps each double as a Num operand and leaves
 * the comparison to ExpectResult; tests with texts, pictures, nested elements or random draws
 * build their operands themselves. The global environment sets up memory, the factorial table and
 * the shared empty values before the test bodies run. The random tests share RandomSeed, so each
 * assigns it before evaluating.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "functions/factorial_table.h"
#include "functions/random.h"
#include "tests/functions/code_builder.h"
#include "values/empty_values.h"

namespace kolvo {
namespace {

using test::N;
using test::Num;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A failed ASSERT returns from SetUp at once, so the two calls below run only after memory is
    // initialised.
    ASSERT_TRUE(memory::Initialise());
    BuildFactorialTable();
    CreateSharedEmptyValues();
  }
};
// Initialised before main, since an environment must be registered before the tests are run; the
// framework then owns and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

struct Case {
  int code;
  std::vector<double> operands;
  double expected;  // NaN: not a number expected
  // 0 asks for exact equality. Infinite results need it, because the difference of two equal
  // infinities is NaN.
  double tolerance = 0;
};

// std::to_string prints six decimals, so an operand of -1e-20 shows as -0.000000 in a failure
// message.
std::string Describe(const Case& c) {
  std::string text = std::to_string(c.code) + " (";
  for (double x : c.operands) text += std::to_string(x) + " ";
  return text + ")";
}

// NaN is handled first because it equals nothing, itself included, and would fail both other
// comparisons. The exact branch uses ==, so -0.0 passes for 0.
void ExpectResult(double actual, double expected, double tolerance, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
  } else if (tolerance == 0) {
    EXPECT_EQ(actual, expected) << what;
  } else {
    EXPECT_NEAR(actual, expected, tolerance) << what;
  }
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::vector<test::Element> operands;
    for (double x : c.operands) operands.push_back(Num(x));
    ExpectResult(test::EvaluateNumberElement(N(c.code, operands)), c.expected, c.tolerance,
                 Describe(c));
  }
}

// Each step combines the running value with the next operand: 111 over 2, 3, 2 gives 8, then 64,
// where grouping from the right would give 512. For 42, a step with equal operands or a NaN is
// expected to give 1, so 0 by 0 is 1 while 5 by 0 is infinite.
TEST(ArithmeticRoutines, FoldLeftToRightWithTheirOneOperandForms) {
  RunCases({
      {39, {1, 2, 3.5}, 6.5},
      {39, {5}, 5},
      {40, {3}, -3},
      {40, {10, 3, 2}, 5},
      {41, {2, 3, 4}, 24},
      {41, {7}, 7},
      {42, {0, 0}, 1},
      {42, {5, 0}, kInf},
      {42, {-5, 0}, -kInf},
      {42, {4}, 0.25},
      {42, {0}, kInf},
      {42, {12, 3, 2}, 2},
      {42, {3, 3}, 1},
      {42, {kInf, kInf}, 1},
      {42, {kNaN, 2}, 1},
      {42, {2, kNaN}, 1},
      {42, {6, 6, 4}, 0.25},  // the step's 1 is the running value of the next
      {111, {2, 3, 2}, 64},
      {111, {2, 0.5}, std::sqrt(2.0)},
      {111, {9}, 9},
      {111, {-8, 1.0 / 3}, kNaN},
      {111, {10, 400}, kInf},
  });
}

// A remainder whose sign differs from the divisor's is moved by one divisor: -7.5 by 2 leaves
// -1.5, plus 2 is 0.5. A zero divisor gives 0.
TEST(ArithmeticRoutines, ModuloTakesTheSignOfTheDivisor) {
  RunCases({
      {89, {-1, 3}, 2},
      {89, {1, -3}, -2},
      {89, {-1, -3}, -1},
      {89, {5, 0}, 0},
      {89, {-3, 3}, 0},
      {89, {3, -3}, 0},
      {89, {7.5, 2}, 1.5},
      {89, {-7.5, 2}, 0.5},
      {89, {7.5, -2}, -0.5},
      {89, {-7.5, -2}, -1.5},
      {89, {17, 5, 3}, 2},
      {89, {-1e-20, 3}, 0},  // 3 - 1e-20 rounds to the divisor itself
      {89, {4}, 4},
      {89, {1e17 + 8, 3}, std::fmod(1e17 + 8, 3)},  // exact remainder of a large value
  });
}

// Code 99 truncates towards zero and wraps to 32 bits: 3000000000 - 2^32 = -1294967296. Code 100
// subtracts that integer from the operand, hence 2^32 for the same input. Code 97 gives -pi/4 for
// -1, not 3 pi/4.
TEST(MathematicsRoutines, ComputeTheFunctionOrItsIeeeResult) {
  const double eps = 1e-12;
  RunCases({
      {90, {kPi / 2}, 1, eps},
      {91, {kPi}, -1, eps},
      {92, {kPi / 4}, 1, eps},
      {93, {kPi / 4}, 1, eps},
      {93, {0}, kInf},
      {94, {1}, kPi / 2, eps},
      {94, {-1.5}, kNaN},
      {95, {2}, kNaN},
      {95, {-1}, kPi, eps},
      {96, {1}, kPi / 4, eps},
      {97, {0}, kPi / 2, eps},
      {97, {-1}, -kPi / 4, eps},
      {97, {1}, kPi / 4, eps},
      {99, {-2.7}, -2},
      {99, {3000000000.0}, -1294967296},
      {100, {-2.7}, -0.7, eps},
      {100, {2.25}, 0.25},
      {100, {3000000000.0}, 4294967296.0},
      {101, {-3.5}, 3.5},
      {102, {16}, 4},
      {102, {-1}, kNaN},
      {106, {180}, kPi, eps},
      {107, {kPi}, 180, 1e-10},
      {108, {1000}, 3, eps},
      {108, {0}, -kInf},
      {108, {-1}, kNaN},
      {109, {std::numbers::e}, 1, eps},
      {110, {0}, 1},
      {110, {1000}, kInf},
      {424, {-3}, 9},
      {683, {2.5}, 3.5},
      {684, {2.5}, 1.5},
  });
}

// Halves round to even, so 3.5 reads entry 4. A negative operand takes the entry of its magnitude,
// negated when odd: -3 gives -6, -4 gives 24.
TEST(MathematicsRoutines, FactorialReadsTheTableAndExtendsItToNegatives) {
  RunCases({
      {103, {0}, 0},
      {103, {1}, 1},
      {103, {5}, 120},
      {103, {2.5}, 2},  // 2.5 rounds to 2
      {103, {3.5}, 24},
      {103, {-3}, -6},
      {103, {-4}, 24},
      {103, {170}, FactorialTable[170]},
      {103, {171}, kInf},
      {103, {200}, kInf},
      {103, {-170}, FactorialTable[170]},
      {103, {-169}, -FactorialTable[169]},
      {103, {-171}, -kInf},
      {103, {kNaN}, -kInf},  // NumberToInt's lowest integer
  });
  // The cases above compare the routine with the table itself and would also pass on a wrong
  // entry, so this checks the entry's size independently.
  EXPECT_GT(FactorialTable[170], 7.257e306);
}

// Squaring 1e200 overflows a double, so the length cannot be a plain root of squares. Angles lie
// from 0 up to 2 pi: for 1, -1 the arc tangent's -pi/4 becomes 7 pi/4.
TEST(VectorRoutines, LengthAndCounterClockwiseAngle) {
  const double eps = 1e-12;
  RunCases({
      {886, {3, 4}, 5},
      {886, {0, 0}, 0},
      {886, {-3, -4}, 5},
      {886, {1e200, 1e200}, 1e200 * std::sqrt(2.0), 1e188},
      {886, {kNaN, kInf}, kNaN},
      {887, {0, -1}, 3 * kPi / 2, eps},
      {887, {-1, 0}, kPi, eps},
      {887, {1, 1}, kPi / 4, eps},
      {887, {1, -1}, 7 * kPi / 4, eps},
      {887, {0, 0}, 0},
      {887, {1, 0}, 0},
  });
}

TEST(VectorRoutines, ParametersAreXThenY) {
  // The layout's parameter order decides which operand is which.
  const FuncLayout* layout = FindFuncLayout(887, CodeType::kNumber);
  // Fatal checks, because the lines below dereference the layout and index two parameters.
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->parameter_count, 2);
  EXPECT_EQ(layout->parameters[0].code, 888);
  EXPECT_EQ(layout->parameters[1].code, 889);
  std::vector<test::Element> defaults;
  for (const FuncParameter& parameter : layout->Parameters()) defaults.push_back(Num(parameter.default_value));
  EXPECT_EQ(test::EvaluateNumberElement(N(887, defaults)), 0);
  // A length of 0 holds only if both defaults are 0.
  EXPECT_EQ(test::EvaluateNumberElement(N(886, defaults)), 0);
}

TEST(ArithmeticRoutines, OperandsMayBeLongerThanOneItem) {
  // (1 + 2) - (3 * 4) - 5 and 2 ^ (1 + 1) ^ 3: members of several items need
  // their skip distances, and nesting must keep the cursor in step.
  EXPECT_EQ(test::EvaluateNumberElement(
                N(40, {N(39, {Num(1), Num(2)}), N(41, {Num(3), Num(4)}), Num(5)})),
            -14);
  EXPECT_EQ(test::EvaluateNumberElement(N(111, {Num(2), N(39, {Num(1), Num(1)}), Num(3)})), 64);
  // From the inside out: 42 makes 0.5 of 2, 40 negates it, 101 drops the sign.
  EXPECT_EQ(test::EvaluateNumberElement(N(101, {N(40, {N(42, {Num(2)})})})), 0.5);
}

TEST(RandomRoutine, StepsTheSeedOncePerEvaluation) {
  // seed' = seed * 214013 + 2531011 modulo 2^32, worked by hand from seed 1:
  // 2745024; 2745024 * 214013 + 2531011 = 587473352323, less 136 * 2^32 gives
  // 3357800067; 3357800067 * 214013 + 2531011 = 718612868269882, less
  // 167315 * 2^32 gives 415139642.
  RandomSeed = 1;
  const uint32_t seeds[] = {2745024u, 3357800067u, 415139642u};
  for (uint32_t seed : seeds) {
    // Dividing a 32-bit integer by 2^32 is exact in a double, so equality is the right comparison.
    EXPECT_EQ(test::EvaluateNumberElement(N(104, {})), seed / 4294967296.0);
    EXPECT_EQ(RandomSeed, seed);
  }
  // With an operand: the operand times the next value.
  RandomSeed = 1;
  EXPECT_EQ(test::EvaluateNumberElement(N(104, {Num(10)})), 10 * (2745024 / 4294967296.0));
}

// Records the seed at the moment the operand is evaluated.
uint32_t seed_seen_by_operand = 0;
// Serves as an operand's routine; it reads RandomSeed without changing it.
double SeedRecordingRoutine() {
  seed_seen_by_operand = RandomSeed;
  return 1;
}

// The order matters when an operand draws from the same seed. Stepping first would show the
// operand 19010012 instead of 77.
TEST(RandomRoutine, EvaluatesTheOperandBeforeStepping) {
  RandomSeed = 77;
  test::Element operand{SeedRecordingRoutine};
  test::EvaluateNumberElement(N(104, {operand}));
  EXPECT_EQ(seed_seen_by_operand, 77u);
  EXPECT_EQ(RandomSeed, 77u * 214013u + 2531011u);
}

TEST(RandomRoutine, NeverReachesOne) {
  // The seed whose successor is 2^32 - 1, the largest the generator makes:
  // the inverse of 214013 modulo 2^32 by Newton's iteration.
  uint32_t inverse = 214013u;
  // An odd number is its own inverse modulo 8, so the start has three correct bits. Each pass
  // doubles them (6, 12, 24, 48), which covers all 32 by the fourth.
  for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
  ASSERT_EQ(inverse * 214013u, 1u);
  // Runs the step backwards: subtract the increment, then multiply by the inverse, all wrapping
  // modulo 2^32.
  RandomSeed = (0xFFFFFFFFu - 2531011u) * inverse;
  const double value = test::EvaluateNumberElement(N(104, {}));
  EXPECT_EQ(RandomSeed, 0xFFFFFFFFu);
  EXPECT_LT(value, 1.0);
  EXPECT_EQ(value, 4294967295.0 / 4294967296.0);
}

TEST(MeasuringRoutines, NumbersOfTexts) {
  using test::Text;
  struct TextCase {
    int code;
    std::vector<std::string> texts;
    double expected;
  };
  // Code 291 gives the zero-based position of the first text in the second, or -1. Code 296 reads
  // the first byte as unsigned, so \xE9 is 233. Code 380 counts lines ended by \r\n: a final one
  // opens no further line, and a lone \n does not split.
  const TextCase cases[] = {
      {284, {"abc"}, 3},
      {284, {""}, 0},
      {284, {std::string("a\0b", 3)}, 3},
      {286, {"12.5"}, 12.5},
      {286, {"-3,25"}, -3.25},
      {286, {"x"}, 0},
      {291, {"lo", "hello"}, 3},
      {291, {"hello", "lo"}, -1},
      {291, {"x", "hello"}, -1},
      {291, {"", "abc"}, 0},
      {291, {"ab", "ab"}, 0},
      {296, {"A"}, 65},
      {296, {""}, 0},
      {296, {"\xE9t\xE9"}, 233},
      {380, {""}, 0},
      {380, {"a"}, 1},
      {380, {"a\r\nb"}, 2},
      {380, {"a\r\n"}, 1},
      {380, {"\r\n\r\n"}, 2},
      {380, {"a\nb"}, 1},
  };
  for (const TextCase& c : cases) {
    std::vector<test::Element> operands;
    for (const std::string& t : c.texts) operands.push_back(Text(t));
    EXPECT_EQ(test::EvaluateNumberElement(N(c.code, operands)), c.expected)
        << c.code << " of \"" << c.texts.front() << "\"";
  }
}

TEST(MeasuringRoutines, PictureSidesInUnitsOf32Pixels) {
  PictureValue picture;
  picture.CreateWithSize(64, 100);
  EXPECT_EQ(test::EvaluateNumberElement(N(687, {test::Picture(picture)})), 2);
  EXPECT_EQ(test::EvaluateNumberElement(N(688, {test::Picture(picture)})), 3.125);
  // A default-constructed picture measures 1, not 0.
  EXPECT_EQ(test::EvaluateNumberElement(N(687, {test::Picture(PictureValue())})), 1);
}

}  // namespace
}  // namespace kolvo
