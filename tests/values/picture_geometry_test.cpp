#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "tests/support/picture_pixels.h"
#include "tests/support/value_environments.h"
#include "values/picture_value.h"

namespace kolvo {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

using test::MakePicture;
using test::Pixels;
using test::PixelsOf;
constexpr double kPi = std::numbers::pi;

// 3 x 2, stored bottom row first: the bottom row is 1 2 3, the top row 4 5 6.
const Pixels kThreeByTwo = {1, 2, 3, 4, 5, 6};

TEST(PictureGeometryTest, MirrorsReverseRowsOrTheirOrder) {
  struct Case {
    const char* name;
    bool horizontal;
    int32_t w, h;
    Pixels in, want;
  };
  const std::vector<Case> cases = {
      {"horizontal", true, 3, 2, kThreeByTwo, {3, 2, 1, 6, 5, 4}},
      {"vertical", false, 3, 2, kThreeByTwo, {4, 5, 6, 1, 2, 3}},
      {"vertical, odd row count", false, 2, 3, kThreeByTwo, {5, 6, 3, 4, 1, 2}},
      {"horizontal, odd row length", true, 1, 3, {7, 8, 9}, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    PictureValue p = MakePicture(c.w, c.h, c.in);
    if (c.horizontal)
      p.MirrorHorizontal();
    else
      p.MirrorVertical();
    EXPECT_EQ(p.width(), c.w) << c.name;
    EXPECT_EQ(PixelsOf(p), c.want) << c.name;
  }
}

TEST(PictureGeometryTest, ExactTurnsMovePixelsWithoutResampling) {
  // Counter-clockwise, the top-left of the result is the source's top-right
  // (6): seen from the top the result's rows are 6 3 / 5 2 / 4 1. Clockwise,
  // the top-left is the source's bottom-left (1): rows 1 4 / 2 5 / 3 6.
  const Pixels counter_clockwise = {4, 1, 5, 2, 6, 3};
  const Pixels clockwise = {3, 6, 2, 5, 1, 4};
  const Pixels half = {6, 5, 4, 3, 2, 1};
  struct Case {
    double angle;
    int32_t want_w, want_h;
    Pixels want;
  };
  const std::vector<Case> cases = {
      {kPi / 2, 2, 3, counter_clockwise},
      {kPi / 2 + 0.00009, 2, 3, counter_clockwise},
      {5 * kPi / 2, 2, 3, counter_clockwise},
      {-3 * kPi / 2, 2, 3, counter_clockwise},
      {3 * kPi / 2, 2, 3, clockwise},
      {-kPi / 2, 2, 3, clockwise},
      {kPi, 3, 2, half},
      {-kPi, 3, 2, half},
      {3 * kPi - 0.00009, 3, 2, half},
  };
  for (const Case& c : cases) {
    for (bool smooth : {false, true}) {
      PictureValue p = MakePicture(3, 2, kThreeByTwo);
      p.Rotate(c.angle, smooth, true);
      EXPECT_EQ(p.width(), c.want_w) << c.angle;
      EXPECT_EQ(p.height(), c.want_h) << c.angle;
      EXPECT_EQ(PixelsOf(p), c.want) << c.angle;
    }
  }
}

TEST(PictureGeometryTest, AnglesNearNoTurnChangeNothing) {
  for (double angle : {0.0, 0.00005, 2 * kPi, 4 * kPi + 0.00009}) {
    const PictureValue original = MakePicture(3, 2, kThreeByTwo);
    PictureValue p(original);
    p.Rotate(angle, true, true);
    EXPECT_TRUE(p.SameBody(original)) << angle;
  }
}

TEST(PictureGeometryTest, GeneralRotationSizeFollowsTheQuadrantFormulas) {
  // D = sqrt(w^2 + h^2), A = atan2(h, w). For 10 x 2 at 1.0 rad (first
  // quadrant): W = round(0.4 + D cos(a - A)) = round(7.49) = 7, H = round(0.4
  // + D sin(a + A)) = round(9.90) = 10. At 2.0 rad (second): W = round(0.4 -
  // D cos(a + A)) = round(6.39) = 6, H = round(0.4 + D sin(a - A)) = 10.
  struct Case {
    int32_t w, h;
    double angle;
    int32_t want_w, want_h;
  };
  const std::vector<Case> cases = {
      {10, 2, 0.2, 11, 4}, {10, 2, 1.0, 7, 10}, {10, 2, 2.0, 6, 10}, {10, 2, 2.9, 11, 5},
      {10, 2, 3.5, 10, 6}, {10, 2, 4.5, 4, 11}, {10, 2, 5.0, 5, 11}, {10, 2, 6.0, 11, 5},
      {20, 2, 3.5, 20, 9}, {4, 3, 5.0, 4, 5},   {3, 2, -0.5, 4, 4},  {640, 480, 0.3, 754, 648},
  };
  for (const Case& c : cases) {
    PictureValue p = MakePicture(c.w, c.h, Pixels(static_cast<size_t>(c.w) * c.h, 9));
    p.Rotate(c.angle, false, false);
    EXPECT_EQ(p.width(), c.want_w) << c.w << "x" << c.h << " at " << c.angle;
    EXPECT_EQ(p.height(), c.want_h) << c.w << "x" << c.h << " at " << c.angle;
  }
}

TEST(PictureGeometryTest, GeneralRotationSamplesTheSourceAroundTheCentres) {
  // 4 x 3 with pixel (x, y) = 10 + x + 4y. Destination (x, y) reads source
  // (round(rho cos(phi)) + 2, round(rho sin(phi)) + 1) with dx = x - 2,
  // dy = y - 2, rho = |(dx, dy)|, phi = atan2(dy, dx) - a; 0 outside. The
  // centre (2, 2) reads source (2, 1) = 16; corner (0, 0) at 0.5 rad reads
  // (-1, 0), outside.
  Pixels source(12);
  for (int i = 0; i < 12; ++i) source[i] = static_cast<uint8_t>(10 + i);
  struct Case {
    double angle;
    Pixels want;  // 5 x 5, bottom row first
  };
  const std::vector<Case> cases = {
      {0.5,
       {0, 10, 0, 0, 0, 14, 15, 12, 12, 0, 18, 15, 16, 17, 0, 0, 20, 20, 17, 0, 0, 0, 0, 0, 0}},
      {2.0,
       {0, 0, 18, 14, 0, 0, 20, 15, 15, 10, 0, 20, 16, 12, 0, 0, 17, 17, 12, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PictureValue p = MakePicture(4, 3, source);
    p.Rotate(c.angle, false, true);
    ASSERT_EQ(p.width(), 5);
    ASSERT_EQ(p.height(), 5);
    EXPECT_EQ(PixelsOf(p), c.want) << c.angle;
  }
}

TEST(PictureGeometryTest, SmoothRotationWorksAtDoubleSizeAndHalvesTheResult) {
  // 10 x 2 doubled is 20 x 4; at 1.0 rad that rotates to 15 x 19, filtered
  // down to (15 + 1) / 2 x (19 + 1) / 2.
  struct Case {
    int32_t w, h;
    double angle;
    int32_t want_w, want_h;
  };
  for (const Case& c : std::vector<Case>{{10, 2, 1.0, 8, 10}, {4, 3, 0.5, 5, 5}}) {
    PictureValue p = MakePicture(c.w, c.h, Pixels(static_cast<size_t>(c.w) * c.h, 212));
    p.Rotate(c.angle, true, false);
    EXPECT_EQ(p.width(), c.want_w);
    EXPECT_EQ(p.height(), c.want_h);
    // The centre lies well inside the rotated white area.
    const Pixels got = PixelsOf(p);
    EXPECT_EQ(got[(c.want_h / 2) * c.want_w + c.want_w / 2], 212);
  }
}

}  // namespace
}  // namespace kolvo
