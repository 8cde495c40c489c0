#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/picture_pixels.h"
#include "tests/support/value_environments.h"
#include "values/picture_ops_internal.h"
#include "values/picture_value.h"

// Red shades 2..7 are 255, 215, 175, 131, 87, 43; the lookup table quantises
// a channel to its top six bits (v * 4 + v / 16), so red 240 becomes index 2,
// 128 index 5 (131), 146 index 5, 15 and 0 black (223).

namespace kolvo {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

using test::MakePicture;
using test::Pixels;
using test::PixelsOf;
using Colours = std::vector<ColorPixel>;

constexpr ColorPixel Red(uint8_t r) { return {0, 0, r, 0, 0}; }
constexpr ColorPixel kRed = Red(255);
constexpr ColorPixel kBlack = Red(0);
constexpr ColorPixel kTransparent = {0, 0, 0, 255, 0};
constexpr ColorPixel kShadow = {0, 0, 0, 0, 255};

std::string Describe(const Colours& c) {
  std::string s;
  for (const ColorPixel& p : c)
    s += "(" + std::to_string(p.blue) + "," + std::to_string(p.green) + "," + std::to_string(p.red) +
         "," + std::to_string(p.transparency) + "," + std::to_string(p.shadow) + ") ";
  return s;
}

TEST(PictureScaleTest, NearestPixelSamplesAtTheScaledPositions) {
  struct Case {
    const char* name;
    int32_t sw, sh;
    Pixels in;
    int32_t w, h;
    Pixels want;
  };
  Pixels ramp(30);
  for (int i = 0; i < 30; ++i) ramp[i] = static_cast<uint8_t>(i + 2);
  // 30 / 22 in double arithmetic lies just below 15 / 11, so column 11 reads
  // source column floor(14.999999999999998) = 14, not 15.
  const Pixels ramp_to_22 = {2,  3,  4,  6,  7,  8,  10, 11, 12, 14, 15,
                             16, 18, 19, 21, 22, 23, 25, 26, 27, 29, 30};
  const std::vector<Case> cases = {
      {"1x1 repeated", 1, 1, {7}, 3, 3, Pixels(9, 7)},
      {"3 to 5", 3, 1, {1, 2, 3}, 5, 1, {1, 1, 2, 2, 3}},
      {"3 to 7", 3, 1, {1, 2, 3}, 7, 1, {1, 1, 1, 2, 2, 3, 3}},
      {"5 to 2", 5, 1, {1, 2, 3, 4, 5}, 2, 1, {1, 3}},
      {"rows 3 to 5", 1, 3, {1, 2, 3}, 1, 5, {1, 1, 2, 2, 3}},
      {"2x2 to 3x3", 2, 2, {1, 2, 3, 4}, 3, 3, {1, 1, 2, 1, 1, 2, 3, 3, 4}},
      {"4x2 to 2x1", 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, {1, 3}},
      {"double rounding", 30, 1, ramp, 22, 1, ramp_to_22},
      {"sides below 1", 2, 2, {1, 2, 3, 4}, 0, -3, {1}},
  };
  for (const Case& c : cases) {
    PictureValue p = MakePicture(c.sw, c.sh, c.in);
    p.Scale(c.w, c.h, false, false);
    EXPECT_EQ(p.width(), c.w < 1 ? 1 : c.w) << c.name;
    EXPECT_EQ(p.height(), c.h < 1 ? 1 : c.h) << c.name;
    EXPECT_EQ(PixelsOf(p), c.want) << c.name;
  }
}

TEST(PictureScaleTest, SizesAreLimitedAndAnUnchangedSizeDoesNothing) {
  PictureValue wide = MakePicture(2, 1, {5, 6});
  wide.Scale(40000, 1, false, false);
  EXPECT_EQ(wide.width(), kPictureMaxSide);
  EXPECT_EQ(wide.Pixels()[kPictureMaxSide - 1], 6);

  for (bool filter : {false, true}) {
    const PictureValue original = MakePicture(3, 2, {2, 3, 4, 5, 6, 7});
    PictureValue p(original);
    p.Scale(3, 2, filter, true);
    EXPECT_TRUE(p.SameBody(original));
  }
}

// The filter in the colour form, worked by hand. For 2 samples to 4 the
// centres are 0, 0.5, 1, 1.5 and the taps 0 and 1; the cubic gives K(0) = 8/9,
// K(0.5) = 0.5347, K(1) = 1/18, K(1.5) = -0.0347, normalised to
// (16/17, 1/17), (1/2, 1/2), (1/17, 16/17), (-0.0694, 1.0694).
TEST(PictureScaleTest, FilterResamplesEachAxisWithTheNormalisedCubic) {
  struct Case {
    const char* name;
    int32_t sw, sh;
    Colours in;
    int32_t w, h;
    Colours want;
  };
  const std::vector<Case> cases = {
      // 255 x 16/17 = 240; 127.5 rounds to even 128; 255/17 = 15; the
      // negative lobe clamps to 0 and the overshoot to 255.
      {"red to black", 2, 1, {kRed, kBlack}, 4, 1, {Red(240), Red(128), Red(15), Red(0)}},
      {"black to red", 2, 1, {kBlack, kRed}, 4, 1, {Red(15), Red(128), Red(240), Red(255)}},
      {"vertical", 1, 2, {kRed, kBlack}, 1, 4, {Red(240), Red(128), Red(15), Red(0)}},
      // Summed transparency t between 0.0001 and 254 lifts the colour by
      // 1 / (1 - t / 1024): 15 x 1024 / 784 = 19.6, 127.5 x 1.1422 = 145.6,
      // 240 x 1.0149 = 243.6.
      {"transparent to red", 2, 1, {kTransparent, kRed}, 4, 1,
       {{0, 0, 20, 240, 0}, {0, 0, 146, 128, 0}, {0, 0, 244, 15, 0}, {0, 0, 255, 0, 0}}},
      {"shadow to red", 2, 1, {kShadow, kRed}, 4, 1,
       {{0, 0, 20, 0, 240}, {0, 0, 146, 0, 128}, {0, 0, 244, 0, 15}, {0, 0, 255, 0, 0}}},
      {"flat transparent", 2, 1, {kTransparent, kTransparent}, 3, 1,
       {kTransparent, kTransparent, kTransparent}},
      // Shrinking 3 to 1: s = 3, taps 0..2 with K(0), K(1/3), K(2/3) =
      // 0.8889, 0.7099, 0.3457, normalised 0.4571, 0.3651, 0.1778.
      {"3 to 1", 3, 1, {kRed, kBlack, kRed}, 1, 1, {Red(162)}},
      // 5 to 2: s = 2.5, both samples take all five taps.
      {"5 to 2", 5, 1, {kRed, kBlack, kRed, kBlack, kRed}, 2, 1, {Red(160), Red(130)}},
      // Growing height, same width: only the vertical pass runs, and one
      // source row makes every output row the same.
      {"width unchanged", 2, 1, {kRed, kBlack}, 2, 3, {kRed, kBlack, kRed, kBlack, kRed, kBlack}},
      // Shrinking height runs the vertical pass and then always the
      // horizontal one, even at the same width (which blurs the columns).
      {"height shrinks, width unchanged", 2, 2, {kRed, kBlack, kRed, kBlack}, 2, 1,
       {Red(240), Red(15)}},
      // Shrinking height goes vertical first: the columns become 159 and 96
      // (weights 0.6244, 0.3756) before the horizontal pass. Horizontal first
      // would clamp the lobes per row and end in 96 instead of 92.
      {"pass order", 2, 2, {kRed, kBlack, kBlack, kRed}, 4, 1,
       {Red(155), Red(128), Red(100), Red(92)}},
  };
  for (const Case& c : cases) {
    Colours got(static_cast<size_t>(c.w) * c.h);
    picture_internal::ScaleColorForm(c.in.data(), c.sw, c.sh, got.data(), c.w, c.h);
    EXPECT_EQ(Describe(got), Describe(c.want)) << c.name;
  }
}

TEST(PictureScaleTest, FilteredScaleConvertsBackWithOrWithoutDither) {
  struct Case {
    const char* name;
    Pixels in;
    int32_t w;
    bool dither;
    Pixels want;
  };
  // 2 x 1 to w x 1 from the colour values above. Red 255 to 131 over five
  // samples gives 248, 206, 156, 129, 122: plain 2, 3, 4, 5, 5; dithered the
  // +9 error of the second sample pulls the third to 151, index 5.
  const std::vector<Case> cases = {
      {"red, black", {2, 223}, 4, false, {2, 5, 223, 223}},
      {"black, red", {223, 2}, 4, false, {223, 5, 2, 2}},
      {"t = 128 is not transparent", {0, 2}, 4, false, {0, 5, 2, 2}},
      {"shadow", {1, 2}, 4, false, {1, 5, 2, 2}},
      {"plain", {2, 5}, 5, false, {2, 3, 4, 5, 5}},
      {"dithered", {2, 5}, 5, true, {2, 3, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    PictureValue p = MakePicture(2, 1, c.in);
    p.Scale(c.w, 1, true, c.dither);
    EXPECT_EQ(PixelsOf(p), c.want) << c.name;
  }
}

TEST(PictureScaleTest, FilterKeepsAFlatPictureFlat) {
  // Colours that the lookup table gives back exactly, and the two markers.
  struct Size {
    int32_t w, h;
  };
  for (uint8_t colour : {0, 1, 2, 3, 134, 212, 223}) {
    for (Size size : {Size{13, 3}, Size{2, 9}, Size{17, 11}, Size{6, 1}, Size{1, 1}}) {
      for (bool dither : {false, true}) {
        PictureValue p = MakePicture(6, 4, Pixels(24, colour));
        p.Scale(size.w, size.h, true, dither);
        EXPECT_EQ(PixelsOf(p), Pixels(static_cast<size_t>(size.w) * size.h, colour))
            << int{colour} << " to " << size.w << "x" << size.h << (dither ? " dithered" : "");
      }
    }
  }
}

TEST(PictureScaleTest, FilterKeepsColourAndTransparencyAwayFromTheirBorder) {
  // 8 x 4: columns 0..3 transparent, 4..7 colour 3. Doubled, destination
  // column x is centred on source x / 2 and reaches 2 source columns either
  // side (the cubic is 0 at distance 2), so columns 0..4 see only
  // transparent pixels and 10..15 only colour.
  Pixels source(32);
  for (int i = 0; i < 32; ++i) source[i] = i % 8 < 4 ? 0 : 3;
  for (bool dither : {false, true}) {
    PictureValue p = MakePicture(8, 4, source);
    p.Scale(16, 8, true, dither);
    const uint8_t* px = p.Pixels();
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (x <= 4) {
          EXPECT_EQ(px[y * 16 + x], 0) << x << "," << y;
        } else if (x >= 10) {
          EXPECT_EQ(px[y * 16 + x], 3) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kolvo
