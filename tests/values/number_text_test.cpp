/*
 * Checks the conversion of numbers to text and back, with tables for the edge cases and random
 * values for the general rules. Formatting follows the decimal separator in the global Language,
 * while parsing takes a point or a comma whatever the setting. The fixture therefore prepares
 * memory, sets the separator to a point and puts the old Language back after each test.
 */
#include "values/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/language.h"
#include "base/memory_manager.h"

namespace kolvo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string Format(double x) {
  TextValue t = NumberToText(x);
  // Uses the value's own length and not the terminator, so a wrong length shows up in the
  // comparison.
  return std::string(t.CStr(), static_cast<size_t>(t.Length()));
}

class NumberTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memory::Initialise();
    // Saved before the separator is changed, so that TearDown can restore the state for tests
    // elsewhere in the program.
    saved_ = Language;
    Language.decimal_separator = '.';
  }
  void TearDown() override { Language = saved_; }
  LanguageState saved_;
};

TEST_F(NumberTextTest, Formatting) {
  struct Case {
    double x;
    const char* expected;
  };
  // At most 15 significant digits are kept, so 99.99999999999999 with its 16 digits rounds to 100.
  // Plain notation runs from 0.001 up to just below 1e15; 0.0001 and 1e15 already use an exponent.
  // Negative zero loses its sign, and NaN is written as 0.
  const std::vector<Case> cases = {
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {99.99999999999999, "100"},
      {1e14, "100000000000000"},
      {1e15, "1e15"},
      {0.001, "0.001"},
      {0.0001, "1e-4"},
      {-2.5, "-2.5"},
      {DBL_MAX, "1.79769313486232e308"},
      {-0.0, "0"},
      {0.0, "0"},
      {100000, "100000"},
      {123.45, "123.45"},
      {0.05, "0.05"},
      {1.5e20, "1.5e20"},
      {4.94065645841247e-324, "4.94065645841247e-324"},
      {1, "1"},
      {10, "10"},
      {-7, "-7"},
      {0.5, "0.5"},
      {-0.05, "-0.05"},
      {1e-5, "1e-5"},
      {2.5e-7, "2.5e-7"},
      {123456789012345678.0, "1.23456789012346e17"},
      {99999999999999.9, "99999999999999.9"},
      {3.14159265358979, "3.14159265358979"},
      // The 15th digit rounds up from four tenths of a unit on.
      {1.0000000000000045, "1.00000000000001"},
      {1.0000000000000035, "1"},
      {1e100, "1e100"},
      {1e-100, "1e-100"},
      {kInfinity, "1#INF"},
      {-kInfinity, "-1#INF"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {-std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.x), c.expected) << c.expected;
}

TEST_F(NumberTextTest, FormattingUsesTheLanguageDecimalSeparator) {
  Language.decimal_separator = ',';
  // The separator changes in the mantissa only; a number without a fraction, such as 42, shows
  // none at all.
  const std::vector<std::pair<double, const char*>> cases = {
      {123.45, "123,45"}, {0.05, "0,05"}, {1.5e20, "1,5e20"}, {-2.5e-7, "-2,5e-7"}, {42, "42"}};
  for (auto [x, expected] : cases) EXPECT_EQ(Format(x), expected);
}

TEST_F(NumberTextTest, Parsing) {
  struct Case {
    const char* text;
    double expected;
  };
  // Reading stops at the first character that does not fit and keeps what was read: 12abc is 12,
  // and %102 is binary 10, so 2. Minus signs cancel in pairs, in the exponent too, so 5e--2 is
  // 500. The sign has no effect on the $ form or on 1#INF. Spaces may stand after the prefix and
  // around the e.
  const std::vector<Case> cases = {
      {"  -12.5", -12.5},
      {"--3", 3},
      {"1,5", 1.5},
      {"2e3", 2000},
      {"2 e -3", 0.002},
      {"$ff", 255},
      {"$FF", 255},
      {"-$10", 16},
      {"%101", 5},
      {"12abc", 12},
      {"abc", 0},
      {"$", 0},
      {"", 0},
      {"1#INF", kInfinity},
      {"2#INF", 2},
      {"#INF", kInfinity},
      {"0#INF", kInfinity},
      {"-1#INF", kInfinity},
      {"1#inf", 1},
      {"$ \t1A", 26},
      {"$fFg", 255},
      {"% 11", 3},
      {"%102", 2},
      {"+-+7", -7},
      {"\t5", 5},
      {".5", 0.5},
      {"3.", 3},
      {"5E+2", 500},
      {"5e--2", 500},
      {"1.5e", 1.5},
      {"7e0", 7},
      {"1e600", kInfinity},   // the exponent acts as 511
      {"1e-600", 0},
      {"-0.25x", -0.25},
      {"12 34", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.expected) << '"' << c.text << '"';
  // A null pointer is valid input and counts as no number.
  EXPECT_EQ(TextToNumber(nullptr), 0);
}

TEST_F(NumberTextTest, ParsingDoesNotDependOnTheLanguage) {
  for (char separator : {'.', ','}) {
    Language.decimal_separator = separator;
    EXPECT_EQ(TextToNumber("1.5"), 1.5);
    EXPECT_EQ(TextToNumber("1,5"), 1.5);
  }
}

TEST_F(NumberTextTest, IntegerParsing) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Values beyond the range stick at its ends and do not wrap: 4294967296 would be 0 in 32 bits
  // but gives INT32_MAX. 214748364 is INT32_MAX / 10, the largest value to which any further digit
  // may still be added. The dot ends the number, so 7.9 is 7.
  const std::vector<Case> cases = {
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
      {"- -7", 7},
      {"7.9", 7},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"-2147483647", -2147483647},
      {"4294967296", INT32_MAX},
      {"2147483650", INT32_MAX},
      {"214748364", 214748364},
      {"  +42x", 42},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInteger(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(TextToInteger(nullptr), 0);
}

TEST_F(NumberTextTest, FormattedNumbersReadBackWithinFifteenDigits) {
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-300, 300);
  std::uniform_int_distribution<uint64_t> bits;
  for (char separator : {'.', ','}) {
    Language.decimal_separator = separator;
    for (int k = 0; k < 20000; ++k) {
      double x;
      if (k % 2 == 0) {
        // Even rounds spread the decimal exponent evenly; odd rounds below take arbitrary bit
        // patterns, which also bring full binary mantissas.
        x = mantissa(random) * std::pow(10.0, exponent(random));
      } else {
        uint64_t pattern = bits(random);
        std::memcpy(&x, &pattern, sizeof x);
        // Skips NaN, infinities, zeros and subnormals, which lack the precision for 15 digits. The
        // upper bound keeps the rounded text from exceeding DBL_MAX and reading back as infinity.
        if (!std::isnormal(x) || std::fabs(x) > 1e307) continue;
      }
      if (k % 3 == 0) x = -x;
      std::string text = Format(x);
      double back = TextToNumber(text.c_str());
      // One unit in the 15th digit is at most 1e-14 of the value, so the text may be off by no
      // more than that.
      ASSERT_LE(std::fabs(back - x), 1e-14 * std::fabs(x)) << text << " from " << x;
    }
  }
}

TEST_F(NumberTextTest, FormattedTextHasOneOfTheThreeShapes) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // Reaches past both switching points, 1e-3 and 1e15, so plain and exponent notation both occur.
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int k = 0; k < 5000; ++k) {
    double x = mantissa(random) * std::pow(10.0, exponent(random));
    char text[kNumberTextCapacity];
    // Writes into the caller's buffer and returns the length, which is all that is used to build
    // the string.
    int n = FormatNumber(x, text);
    std::string s(text, static_cast<size_t>(n));
    ASSERT_GT(n, 0);
    ASSERT_LE(n, kNumberTextCapacity);
    size_t e = s.find('e');
    std::string mantissa_text = e == std::string::npos ? s : s.substr(0, e);
    // Without a separator a final zero belongs to the number, as in 100, so only fractions are
    // checked.
    if (mantissa_text.find('.') != std::string::npos) {
      EXPECT_NE(mantissa_text.back(), '0') << s;  // trailing zeros are dropped
    }
    int significant = 0;
    // Zeros before the first nonzero digit do not count: 0.00123 has three significant digits.
    bool leading = true;
    for (char c : mantissa_text) {
      if (c >= '1' && c <= '9') leading = false;
      if (c >= '0' && c <= '9' && !leading) ++significant;
    }
    EXPECT_LE(significant, 15) << s;
    if (x >= 1e15 || x < 1e-3)
      EXPECT_NE(e, std::string::npos) << s;
    else
      EXPECT_EQ(e, std::string::npos) << s;
  }
}

}  // namespace
}  // namespace kolvo
