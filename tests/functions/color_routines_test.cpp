#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "values/palette.h"
#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"

namespace kolvo {
namespace {

using test::N;
using test::Num;

// The palette tables as start-up builds them, the lookup table by its rule.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

TEST(ColorFromComponents, PacksTheByteConversionsWithTheTransparencyOnTop) {
  struct Case {
    double red, green, blue, opacity;
    double expected;
  };
  const Case cases[] = {
      {1, 0, 0, 1, 255},
      {1, 0, 0, 0, 4278190335.0},  // opacity 0: 0xFF0000FF, read as transparent
      {0, 1, 0, 1, 65280},
      {0, 0, 1, 1, 16711680},
      {0.5, 0.5, 0.5, 1, 128 * 65793},  // 127.5 ties to 128
      {2, -1, 0, 0.5, 0x7F0000FF},     // clamped components, opacity byte 128
      {0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::EvaluateNumberElement(
                  N(417, {Num(c.red), Num(c.green), Num(c.blue), Num(c.opacity)})),
              c.expected)
        << c.red << " " << c.green << " " << c.blue << " " << c.opacity;
  }
}

double Shade(double color, double brightness) {
  return test::EvaluateNumberElement(N(345, {Num(color), Num(brightness)}));
}

TEST(ColorAtBrightness, StepsThroughTheShadesOfTheColoursGroup) {
  const double red = IndexToColor(2);
  const double shade_10 = IndexToColor(10), shade_211 = IndexToColor(211), black = IndexToColor(223);  // the first group's brightest shade
  ASSERT_EQ(ColorToIndex(255), 2);
  // The cases below name colours by palette index; they must map back.
  for (int index : {10, 211, 223}) ASSERT_EQ(ColorToIndex(IndexToColor(index)), index);
  struct Case {
    double color;
    double brightness;
    int index;  // -1: black, the colour number 0
  };
  const Case cases[] = {
      {red, 1, 2},
      {red, 0.5, 5},          // level 3 of 6
      {red, 1.0 / 6, 7},      // level 1: the darkest shade
      {red, 0.05, -1},        // level 0
      {red, -1, -1},
      {red, 2, 2},            // levels above the top are the top
      {shade_10, 1, 8},     // any shade of a group starts from its brightest
      {shade_211, 4.0 / 6, 208},
      {16777215, 1, 212},     // white: the twelve greys
      {16777215, 0.5, 217},   // 5.5 ties to level 6
      {16777215, 1.0 / 11, 222},
      {black, 1, 212},
      {kColorTransparent, 1, 212},  // transparent and shadow count as black
      {kColorShadow, 10.0 / 11, 213},
      {red, std::numeric_limits<double>::quiet_NaN(), -1},
  };
  for (const Case& c : cases) {
    const double expected = c.index < 0 ? 0.0 : IndexToColor(static_cast<uint8_t>(c.index));
    EXPECT_EQ(Shade(c.color, c.brightness), expected) << c.color << " at " << c.brightness;
  }
}

TEST(ColorAtBrightness, DefaultsGiveWhite) {
  // The layout's defaults, in its order: colour 303 then brightness 346.
  const FuncLayout* layout = FindFuncLayout(345, CodeType::kNumber);
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->parameter_count, 2);
  EXPECT_EQ(layout->parameters[0].code, 303);
  EXPECT_EQ(Shade(layout->parameters[0].default_value, layout->parameters[1].default_value),
            IndexToColor(212));
  EXPECT_EQ(IndexToColor(212), 16777215u);
}

}  // namespace
}  // namespace kolvo
