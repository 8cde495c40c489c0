#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/picture_pixels.h"
#include "tests/support/value_environments.h"
#include "values/picture_value.h"

// Palette facts the expected values below rest on: 2..7 are the red shades
// 255, 215, 175, 131, 87, 43 (green and blue 0); 134, 135 the blue shades
// 255, 215; 212 white, 223 black. The lookup table quantises each channel to
// its top six bits and re-expands it (v * 4 + v / 16), so red 240 looks up
// 243 (nearest 255: index 2), 231 looks up 231 (nearest 215: index 3).

namespace kolvo {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

using test::MakePicture;
using test::Pixels;
using test::PixelsOf;

ColorPixel Red(uint8_t r) { return {0, 0, r, 0, 0}; }
constexpr ColorPixel kTransparent = {0, 0, 0, 255, 0};
constexpr ColorPixel kShadow = {0, 0, 0, 0, 200};

bool operator==(const ColorPixel& a, const ColorPixel& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PictureColorsTest, ExchangeAndReplaceColours) {
  const Pixels source = {0, 5, 7, 5, 0, 1};
  struct Case {
    bool exchange;
    uint8_t a, b;
    Pixels want;
  };
  const std::vector<Case> cases = {
      {true, 0, 5, {5, 0, 7, 0, 5, 1}},
      {true, 5, 5, {0, 5, 7, 5, 0, 1}},
      {true, 7, 9, {0, 5, 9, 5, 0, 1}},
      {true, 1, 0, {1, 5, 7, 5, 1, 0}},
      {false, 5, 0, {0, 0, 7, 0, 0, 1}},
      {false, 0, 5, {5, 5, 7, 5, 5, 1}},
      {false, 9, 2, {0, 5, 7, 5, 0, 1}},
  };
  for (const Case& c : cases) {
    PictureValue p = MakePicture(3, 2, source);
    if (c.exchange)
      p.ExchangeColors(c.a, c.b);
    else
      p.ReplaceColor(c.a, c.b);
    EXPECT_EQ(PixelsOf(p), c.want) << (c.exchange ? "exchange " : "replace ") << int{c.a} << " "
                                   << int{c.b};
  }
}

TEST(PictureColorsTest, MaskClearsWhereTheMaskIsZeroAndOutsideIt) {
  const Pixels source = {5, 6, 7, 8, 9, 10};  // 3 x 2
  struct Case {
    const char* name;
    int32_t mw, mh;
    Pixels mask;
    Pixels want;
  };
  const std::vector<Case> cases = {
      {"same size", 3, 2, {0, 1, 2, 0, 3, 0}, {0, 6, 7, 0, 9, 0}},
      {"smaller", 2, 1, {4, 0}, {5, 0, 0, 0, 0, 0}},
      {"wider and taller", 4, 3, {1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0}, {5, 6, 0, 0, 9, 10}},
      {"shadow is not transparent", 3, 2, {1, 1, 1, 1, 1, 1}, source},
  };
  for (const Case& c : cases) {
    PictureValue p = MakePicture(3, 2, source);
    p.Mask(MakePicture(c.mw, c.mh, c.mask));
    EXPECT_EQ(p.width(), 3) << c.name;
    EXPECT_EQ(PixelsOf(p), c.want) << c.name;
  }
  // Masking a picture by itself keeps it (its zeros are already zero).
  PictureValue p = MakePicture(3, 2, {0, 6, 0, 8, 9, 0});
  p.Mask(p);
  EXPECT_EQ(PixelsOf(p), (Pixels{0, 6, 0, 8, 9, 0}));
}

TEST(PictureColorsTest, ToColorFormGivesWeightsForMarkersAndPaletteColours) {
  const Pixels indices = {0, 1, 2, 134, 212, 223, 250};
  const std::vector<ColorPixel> want = {
      {0, 0, 0, 255, 0},   {0, 0, 0, 0, 255},     {0, 0, 255, 0, 0}, {255, 0, 0, 0, 0},
      {255, 255, 255, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
  };
  std::vector<ColorPixel> got(indices.size());
  ToColorForm(indices.data(), static_cast<int64_t>(indices.size()), got.data());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << "index " << int{indices[i]};
}

TEST(PictureColorsTest, BackFromColorFormWithoutDitherUsesTheWeightThresholds) {
  struct Case {
    ColorPixel in;
    uint8_t want;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 129, 0}, 0},   {{0, 0, 0, 128, 0}, 223},  {{0, 0, 0, 128, 1}, 1},
      {{0, 0, 0, 64, 65}, 1},   {{0, 0, 0, 64, 64}, 223},  {{0, 0, 0, 0, 129}, 1},
      {{0, 0, 0, 200, 200}, 0}, {{0, 0, 255, 0, 0}, 2},    {{255, 0, 0, 0, 0}, 134},
      {{255, 255, 255, 0, 0}, 212}, {{0, 0, 240, 0, 0}, 2}, {{0, 0, 231, 0, 0}, 3},
      {{0, 0, 146, 100, 0}, 5},
  };
  for (const Case& c : cases) {
    uint8_t got = 77;
    FromColorForm(&c.in, 1, 1, &got, false);
    EXPECT_EQ(got, c.want) << int{c.in.blue} << "," << int{c.in.green} << "," << int{c.in.red} << ","
                           << int{c.in.transparency} << "," << int{c.in.shadow};
  }
}

TEST(PictureColorsTest, ErrorDiffusionTakesLeftBelowAndBelowRightErrors) {
  // Worked by hand. Red 240 alone gives index 2 (error +15); with the left
  // error +15 it wants 240 - 75/8 = 231: index 3 (error 215 - 240 = -25);
  // with -25 on the left it wants 240 + 15 = 255: index 2 again. In the
  // second row each pixel adds the errors of the pixel below and below-right.
  struct Case {
    const char* name;
    int32_t w, h;
    std::vector<ColorPixel> in;
    Pixels dithered;
    Pixels plain;
  };
  const std::vector<Case> cases = {
      {"two rows of red 240", 3, 2, std::vector<ColorPixel>(6, Red(240)), {2, 3, 2, 2, 2, 3},
       {2, 2, 2, 2, 2, 2}},
      {"blue channel", 3, 1, std::vector<ColorPixel>(3, ColorPixel{240, 0, 0, 0, 0}), {134, 135, 134},
       {134, 134, 134}},
      // The shadow pixel clears its error, so the last pixel wants
      // 183 + 125/8 = 198 (index 3) instead of 183 + 50/8 = 189 (index 4).
      {"shadow clears the error", 2, 2, {Red(240), Red(240), kShadow, Red(183)}, {2, 3, 1, 3},
       {2, 2, 1, 4}},
      // After the -25 of index 3, red 136 wants 136 - (-125 / 8) = 151 with
      // the division truncating toward zero (index 5, nearest 131); rounding
      // down would want 152, which looks up 154 (index 4, nearest 175).
      {"negative errors truncate toward zero", 3, 1, {Red(240), Red(240), Red(136)}, {2, 3, 5},
       {2, 2, 5}},
      // One column: the transparent pixel clears the +15 that would turn the
      // top pixel into index 3.
      {"transparent clears the error", 1, 3, {Red(240), kTransparent, Red(240)}, {2, 0, 2}, {2, 0, 2}},
      // Red 2 after an error of +5 wants 2 - 25/8 = -1, and red 250 after
      // -20 wants 250 + 100/8 = 262: both are clamped before the lookup.
      {"wanted values are clamped", 4, 1, {Red(250), Red(2), Red(20), Red(250)}, {2, 223, 223, 2},
       {2, 223, 223, 2}},
  };
  for (const Case& c : cases) {
    Pixels got(c.in.size(), 77);
    FromColorForm(c.in.data(), c.w, c.h, got.data(), true);
    EXPECT_EQ(got, c.dithered) << c.name;
    FromColorForm(c.in.data(), c.w, c.h, got.data(), false);
    EXPECT_EQ(got, c.plain) << c.name;
  }
}

TEST(PictureColorsTest, BrightnessWithoutDitherMapsEachIndexByTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Pixels source = {0, 1, 2, 4, 5, 7, 212, 223, 250};
  struct Case {
    double factor;
    Pixels want;
  };
  // 2: red 43 -> 86 (looks up 85: index 6), 131 and more -> 255 (index 2),
  // white stays white, black stays black; 224..255 become 223.
  const std::vector<Case> cases = {
      {2.0, {0, 1, 2, 2, 2, 6, 212, 223, 223}},
      {-2.0, {0, 1, 2, 2, 2, 6, 212, 223, 223}},
      {0.0, {0, 1, 223, 223, 223, 223, 223, 223, 223}},
      {5000.0, {0, 1, 2, 2, 2, 2, 212, 223, 223}},
  };
  for (const Case& c : cases) {
    PictureValue p = MakePicture(9, 1, source);
    p.Brightness(c.factor, false);
    EXPECT_EQ(PixelsOf(p), c.want) << "factor " << c.factor;
  }
  // 0.5: red 255 -> 127.5, ties to even 128 (looks up 130: index 5);
  // 175 -> 87.5 -> 88 (looks up 89: index 6).
  PictureValue half = MakePicture(2, 1, {2, 4});
  half.Brightness(0.5, false);
  EXPECT_EQ(PixelsOf(half), (Pixels{5, 6}));

  for (double unchanged : {1.0, -1.0, nan}) {
    const PictureValue original = MakePicture(9, 1, source);
    PictureValue p(original);
    p.Brightness(unchanged, false);
    p.Brightness(unchanged, true);
    EXPECT_TRUE(p.SameBody(original)) << unchanged;
    EXPECT_EQ(PixelsOf(p), source) << unchanged;
  }
}

TEST(PictureColorsTest, BrightnessWithDitherDiffusesTheScaledColours) {
  // 255 x 240/255 = 240 in every pixel: the two-row error diffusion case.
  PictureValue p = MakePicture(3, 2, Pixels(6, 2));
  p.Brightness(240.0 / 255.0, true);
  EXPECT_EQ(PixelsOf(p), (Pixels{2, 3, 2, 2, 2, 3}));

  PictureValue plain = MakePicture(3, 2, Pixels(6, 2));
  plain.Brightness(240.0 / 255.0, false);
  EXPECT_EQ(PixelsOf(plain), Pixels(6, 2));

  // Factor 0 makes colours black and keeps the markers.
  PictureValue dark = MakePicture(4, 1, {0, 2, 1, 212});
  dark.Brightness(0.0, true);
  EXPECT_EQ(PixelsOf(dark), (Pixels{0, 223, 1, 223}));
}

}  // namespace
}  // namespace kolvo
