/*
 * Runs single code elements, picked by number and context, and compares the picture, icon, map or
 * number they leave with a prediction. A test builds an element with P, I, M or N, and a runner
 * wraps it in a Code object, calls the matching evaluator on it and hands back the value. Expected
 * pixels are either written out, computed by a small model of the scaling rule, or taken from a
 * direct call of the value class. The later tests also read the global Stacks, which their fixture
 * fills before each test and clears after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tests/functions/code_builder.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/value_environments.h"
#include "values/program_stacks.h"
#include "values/value_bindings.h"

// Palette facts used below: 2 is pure red, 134 pure blue, 212 white,
// 223 black; ColorNumbers are 0xBBGGRR, negative ones are transparent and
// 0x60000000 .. 0x7FFFFFFF shadow.

namespace kolvo {
namespace {

using test::Code;
using test::Element;
using test::Num;
using test::MakePicture;
using test::Pixels;
using test::PixelsOf;

// The variable exists for its initialiser, which registers the palette environment during static
// initialisation, before the tests run. GoogleTest takes ownership of the object, so nothing here
// deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

// ---- building elements from the value groups ---------------------------

// The element `code` in `context`, its operands in layout order; an optional
// operand that is not given selects the routine without operand.
Element E(int code, CodeType context, std::vector<Element> operands) {
  return test::CallIn(ValueBindingGroups(), code, context, std::move(operands));
}
Element P(int code, std::vector<Element> operands) {
  return E(code, CodeType::kPicture, std::move(operands));
}
Element I(int code, std::vector<Element> operands) {
  return E(code, CodeType::kIcon, std::move(operands));
}
Element M(int code, std::vector<Element> operands) {
  return E(code, CodeType::kMap, std::move(operands));
}
Element N(int code, std::vector<Element> operands) {
  return E(code, CodeType::kNumber, std::move(operands));
}

// The runners start from a non-empty value, so that a routine that does not
// assign its result is caught; the code builder checks where ExecPointer ends.
PictureValue RunPicture(const Element& element) {
  Code code(element);
  return code.Run([] {
    PictureValue value;
    value.CreateWithSize(2, 2);
    // Fills all 2 x 2 pixels; a routine that leaves the value alone hands back four pixels of 99
    // instead of its result.
    std::fill_n(value.MutablePixels(), 4, uint8_t{99});
    EvaluatePicture(value);
    return value;
  });
}
IconValue RunIcon(const Element& element) {
  Code code(element);
  return code.Run([] {
    IconValue value;
    value.New();
    std::fill_n(value.MutablePixels(), kIconPixels, uint8_t{99});
    EvaluateIcon(value);
    return value;
  });
}
MapValue RunMap(const Element& element) {
  Code code(element);
  return code.Run([] {
    // None of the map tests expects 7 x 7, so a routine that does not assign its result fails on
    // the size.
    MapValue value(7, 7);
    EvaluateMap(value);
    return value;
  });
}
double RunNumber(const Element& element) { return Code(element).Number(); }

// ---- values ------------------------------------------------------------

// Distinct colours, so that every source pixel can be recognised.
PictureValue NumberedPicture(int32_t width, int32_t height) {
  // The width is widened before the multiplication, so the product is formed in size_t and not in
  // 32 bits.
  Pixels pixels(size_t(width) * height);
  // The colours run from 2 to 201 and so keep clear of 0 (transparent) and 1 (shadow). They repeat
  // after 200 pixels: pixel 200 has colour 2 again.
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(2 + k % 200);
  return MakePicture(width, height, pixels);
}

IconValue MakeIcon(uint8_t fill, uint8_t first_pixel) {
  IconValue icon;
  icon.New();
  uint8_t* pixels = icon.MutablePixels();
  std::fill_n(pixels, kIconPixels, fill);
  // The odd pixel out marks the start of storage, so a test can tell whether the pixel order
  // survived a conversion.
  pixels[0] = first_pixel;
  return icon;
}

// One tile unit is 32 pixels, so Units(7) is the operand that asks for a side of 7 pixels.
double Units(double pixels) { return pixels / 32.0; }
// As a scaling side this is 64000000 pixels, far beyond the 32768 from which on a side counts as
// missing. As a block size it is simply larger than any map used here and gets clipped.
constexpr double kMissing = 2000000;  // the layout's default size

// ---- scaling ------------------------------------------------------------

// Source index of destination coordinate x under the nearest-pixel rule.
int32_t Nearest(int32_t x, int32_t source, int32_t destination) {
  // The ratio is formed first and then multiplied by x. From 5 to 7 pixels, x = 3 gives 3 * 0.714
  // = 2.14, so source pixel 2.
  const int32_t s =
      static_cast<int32_t>(std::floor(x * (static_cast<double>(source) / destination)));
  // Keeps the index inside the source should the floating-point product round up to the full
  // source size.
  return std::min(s, source - 1);
}

// Source coordinate of destination x along one axis, for a side that may be
// mirrored: a growing side is mirrored before scaling, a shrinking one after.
int32_t SourceOf(int32_t x, int32_t source, int32_t destination, bool mirrored) {
  if (!mirrored) return Nearest(x, source, destination);
  // From 2 to 3 pixels this yields source pixels 1, 1, 0; mirroring after scaling would yield 1,
  // 0, 0.
  if (destination > source) return source - 1 - Nearest(x, source, destination);
  // From 3 to 2 pixels this yields source pixels 1, 0; mirroring before scaling would yield 2, 1.
  // The order therefore shows in the result and has to match the routine.
  return Nearest(destination - 1 - x, source, destination);
}

TEST(PictureRoutines, ScaleConvertsTileUnitsAndMirrorsOnNegativeSides) {
  struct Case {
    int32_t pw, ph;
    double width, height;  // operands, tile units
    int32_t want_w, want_h;
    bool mirror_x, mirror_y;
  };
  // A missing side takes the factor of the given one: 32 x 16 at width 2 becomes 64 pixels wide,
  // factor 2, hence 32 high. In the last row the width is out of range, so only the height of -40
  // counts; its factor of -2 gives 20 x 40, mirrored both ways.
  const Case cases[] = {
      {32, 16, 2, kMissing, 64, 32, false, false},
      {64, 16, 1, kMissing, 32, 8, false, false},
      {16, 32, kMissing, 2, 32, 64, false, false},
      {5, 3, Units(7), Units(2), 7, 2, false, false},
      // A missing side keeps the proportions, its sign included.
      {32, 32, -1, kMissing, 32, 32, true, true},
      {8, 4, kMissing, Units(-2), 4, 2, true, true},
      {3, 1, Units(-2), Units(1), 2, 1, true, false},  // shrinks: mirrored after
      {2, 1, Units(-3), Units(1), 3, 1, true, false},  // grows: mirrored before
      {4, 4, Units(16), Units(-16), 16, 16, false, true},
      {4, 4, Units(-3), Units(-5), 3, 5, true, true},
      // Pixels are round(N x 32), ties to even.
      {4, 4, Units(2.5), Units(1.5), 2, 2, false, false},
      // Beyond +-32768 pixels a side counts as missing.
      {10, 20, Units(32769), Units(40), 20, 40, false, false},
      {10, 20, Units(-32769), Units(-40), 20, 40, true, true},
  };
  for (const Case& c : cases) {
    const PictureValue source = NumberedPicture(c.pw, c.ph);
    const Pixels before = PixelsOf(source);
    // The fourth operand, the filter, has to be off here: SourceOf predicts plain copies of source
    // pixels, while the filter mixes colours.
    const PictureValue result =
        RunPicture(P(692, {test::Picture(source), Num(c.width), Num(c.height), test::Bool(false),
                           test::Bool(true)}));
    SCOPED_TRACE(testing::Message()
                 << c.pw << "x" << c.ph << " to " << c.width << ", " << c.height);
    // The sizes are asserted, not just expected, because the loops below index the result by the
    // wanted size and would read past a smaller picture.
    ASSERT_EQ(result.width(), c.want_w);
    ASSERT_EQ(result.height(), c.want_h);
    const uint8_t* got = result.Pixels();
    const uint8_t* from = source.Pixels();
    for (int32_t y = 0; y < c.want_h; ++y) {
      for (int32_t x = 0; x < c.want_w; ++x) {
        const int32_t sx = SourceOf(x, c.pw, c.want_w, c.mirror_x);
        const int32_t sy = SourceOf(y, c.ph, c.want_h, c.mirror_y);
        // Both buffers are indexed in stored row order, so no flip between top and bottom enters
        // the comparison.
        ASSERT_EQ(got[y * c.want_w + x], from[sy * c.pw + sx]) << "at " << x << ", " << y;
      }
    }
    EXPECT_EQ(PixelsOf(source), before) << "the operand picture changed";
  }
}

TEST(PictureRoutines, ScaleDegenerateSizes) {
  const PictureValue source = NumberedPicture(4, 4);
  const auto scale = [&](const PictureValue& p, double w, double h) {
    // The filter stays off and dithering on throughout, so these cases differ in picture and size
    // alone.
    return RunPicture(
        P(692, {test::Picture(p), Num(w), Num(h), test::Bool(false), test::Bool(true)}));
  };
  // Both sides missing: the very same picture.
  EXPECT_TRUE(scale(source, kMissing, kMissing).SameBody(source));
  // Both sides lie outside +-32768 pixels and count as missing, so the minus sign mirrors nothing.
  // SameBody asks for the shared body itself; a copy with equal pixels would fail.
  EXPECT_TRUE(scale(source, Units(40000), Units(-40000)).SameBody(source));
  // A zero side, given or computed, gives the empty picture.
  EXPECT_TRUE(scale(source, 0, kMissing).IsEmpty());
  // A side given as zero decides the outcome even though the other side is valid.
  EXPECT_TRUE(scale(source, Units(8), 0).IsEmpty());
  EXPECT_TRUE(scale(source, Units(0.4), kMissing).IsEmpty());                  // rounds to 0 pixels
  EXPECT_TRUE(scale(NumberedPicture(1, 100), kMissing, Units(32)).IsEmpty());  // 0.32 wide
}

TEST(PictureRoutines, ScalePassesTheFilterAndDitherFlags) {
  const PictureValue source = MakePicture(2, 2, {2, 212, 134, 223});
  for (bool dither : {false, true}) {
    PictureValue smooth_expected = source;
    // The expectation comes from calling Scale directly, so this checks that the operands reach it
    // in the right places and not how the filter computes its colours.
    smooth_expected.Scale(9, 7, true, dither);
    const PictureValue smooth =
        RunPicture(P(692, {test::Picture(source), Num(Units(9)), Num(Units(7)), test::Bool(true),
                           test::Bool(dither)}));
    EXPECT_EQ(PixelsOf(smooth), PixelsOf(smooth_expected)) << "dither " << dither;
    // The filter blends: colours appear that the source does not have.
    const Pixels blended = PixelsOf(smooth);
    // Guards the comparison above: two unfiltered pictures would also agree with each other, but
    // nearest-pixel scaling can only repeat the four source colours.
    EXPECT_TRUE(std::any_of(blended.begin(), blended.end(),
                            [](uint8_t c) { return c != 2 && c != 212 && c != 134 && c != 223; }));
  }
}

// ---- the other picture operations -----------------------------------------

TEST(PictureRoutines, MirrorsLeaveTheOperandAlone) {
  // Stored bottom row first: rows {2, 3, 4} and {5, 6, 7}.
  const PictureValue source = MakePicture(3, 2, {2, 3, 4, 5, 6, 7});
  // 689 reverses the pixels within each row, while 690 below keeps the rows whole and swaps their
  // order.
  EXPECT_EQ(PixelsOf(RunPicture(P(689, {test::Picture(source)}))), (Pixels{4, 3, 2, 7, 6, 5}));
  EXPECT_EQ(PixelsOf(RunPicture(P(690, {test::Picture(source)}))), (Pixels{5, 6, 7, 2, 3, 4}));
  EXPECT_EQ(PixelsOf(source), (Pixels{2, 3, 4, 5, 6, 7}));
}

TEST(PictureRoutines, ColourOperandsBecomePaletteIndices) {
  struct Case {
    int code;
    double a, b;
    Pixels want;
  };
  // Pixels: transparent, shadow, red, blue, black.
  const Pixels pixels = {0, 1, 2, 134, 223};
  // 949 exchanges two colours in both directions, 952 turns the first into the second only. With
  // red and blue, 952 therefore leaves two blue pixels. For 0x1FF0000 the top byte 01 is dropped
  // and 0xFF0000, blue, remains; 0x70000000 lies in the shadow range and becomes index 1.
  const Case cases[] = {
      {949, 0xFF0000, 0, {0, 1, 2, 223, 134}},             // blue <-> black
      {949, -1, 0x0000FF, {2, 1, 0, 134, 223}},            // transparent <-> red
      {949, 0x60000000, 0xFFFFFF, {0, 212, 2, 134, 223}},  // shadow <-> white
      {949, 0x0000FF, 0x0000FF, pixels},                   // with itself: nothing
      {952, 0x0000FF, 0xFF0000, {0, 1, 134, 134, 223}},    // red -> blue
      {952, -5, 0xFFFFFF, {212, 1, 2, 134, 223}},          // transparent -> white
      {952, 0x1FF0000, 0x70000000, {0, 1, 2, 1, 223}},     // top byte ignored; -> shadow
      {952, 0xFFFFFF, 0, pixels},                          // no white pixel
  };
  for (const Case& c : cases) {
    const PictureValue source = MakePicture(5, 1, pixels);
    const PictureValue result = RunPicture(P(c.code, {test::Picture(source), Num(c.a), Num(c.b)}));
    EXPECT_EQ(PixelsOf(result), c.want) << c.code << " " << c.a << " " << c.b;
    EXPECT_EQ(PixelsOf(source), pixels);
  }
}

TEST(PictureRoutines, BrightnessKeepsTransparentAndShadowPixels) {
  const PictureValue source = MakePicture(5, 1, {0, 1, 2, 212, 134});
  const auto brighten = [&](double factor, bool dither) {
    return RunPicture(P(722, {test::Picture(source), Num(factor), test::Bool(dither)}));
  };
  // Factor 0 turns the three real colours into 223, black, while the indices 0 and 1 pass through
  // unchanged.
  EXPECT_EQ(PixelsOf(brighten(0, false)), (Pixels{0, 1, 223, 223, 223}));
  EXPECT_EQ(PixelsOf(brighten(-1, false)), PixelsOf(source));  // |factor| = 1
  // Factor 1 returns the operand's own body even with dithering on, so no pixel is recomputed.
  EXPECT_TRUE(brighten(1, true).SameBody(source));
  for (bool dither : {false, true}) {
    PictureValue expected = source;
    expected.Brightness(0.5, dither);
    EXPECT_EQ(PixelsOf(brighten(0.5, dither)), PixelsOf(expected)) << dither;
  }
}

TEST(PictureRoutines, RotationTakesRadiansCounterClockwise) {
  // Seen top down: d e f over a b c; stored: a b c, then d e f.
  const PictureValue source = MakePicture(3, 2, {2, 3, 4, 5, 6, 7});
  // The operands after the angle are the filter flag and then the dither flag, the same order as
  // the arguments of Rotate below.
  const auto rotate = [&](double angle, bool smooth, bool dither) {
    return RunPicture(
        P(725, {test::Picture(source), Num(angle), test::Bool(smooth), test::Bool(dither)}));
  };
  // A quarter turn: top down f c / e b / d a.
  const PictureValue quarter = rotate(std::numbers::pi / 2, false, true);
  EXPECT_EQ(quarter.width(), 2);
  EXPECT_EQ(quarter.height(), 3);
  // Rows are stored from the bottom up, so the list reads d a, e b, f c, which is 5 2, 6 3, 7 4.
  EXPECT_EQ(PixelsOf(quarter), (Pixels{5, 2, 6, 3, 7, 4}));
  // A half turn reverses the stored list as a whole.
  EXPECT_EQ(PixelsOf(rotate(std::numbers::pi, false, false)), (Pixels{7, 6, 5, 4, 3, 2}));
  // The filter is on, yet the pixels come back exactly; a full turn must not blend anything.
  EXPECT_EQ(PixelsOf(rotate(2 * std::numbers::pi, true, true)), PixelsOf(source));
  // A negative angle turns clockwise: top down a d / b e / c f, stored from the bottom as c f, b
  // e, a d.
  EXPECT_EQ(PixelsOf(rotate(-std::numbers::pi / 2, false, true)), (Pixels{4, 7, 3, 6, 2, 5}));
  for (bool smooth : {false, true}) {
    for (bool dither : {false, true}) {
      PictureValue expected = NumberedPicture(9, 6);
      // The operand has to be taken before Rotate changes expected in place; afterwards it would
      // already hold the rotated picture.
      const PictureValue operand = expected;
      expected.Rotate(0.3, smooth, dither);
      const PictureValue got = RunPicture(
          P(725, {test::Picture(operand), Num(0.3), test::Bool(smooth), test::Bool(dither)}));
      EXPECT_EQ(got.width(), expected.width());
      EXPECT_EQ(PixelsOf(got), PixelsOf(expected)) << smooth << dither;
    }
  }
  EXPECT_EQ(PixelsOf(source), (Pixels{2, 3, 4, 5, 6, 7}));
}

TEST(PictureRoutines, MaskClearsWhatTheMaskDoesNotCover) {
  const PictureValue source = MakePicture(3, 2, {2, 3, 4, 5, 6, 7});
  // Covers a single pixel: index 0 in the mask clears, and so does the area beyond the mask's
  // edges. Only the pixel under the 9 survives.
  const PictureValue mask = MakePicture(2, 1, {9, 0});
  EXPECT_EQ(PixelsOf(RunPicture(P(765, {test::Picture(source), test::Picture(mask)}))),
            (Pixels{2, 0, 0, 0, 0, 0}));
  // The mask is matched by row and column, not by position in the buffer. Its first row 1 1 0
  // keeps 2 and 3, its second row 0 5 5 keeps 6 and 7, and the surplus column and row are ignored.
  // Index 1 covers just as a colour does.
  const PictureValue larger = MakePicture(4, 3, {1, 1, 0, 1, 0, 5, 5, 5, 5, 5, 5, 5});
  EXPECT_EQ(PixelsOf(RunPicture(P(765, {test::Picture(source), test::Picture(larger)}))),
            (Pixels{2, 3, 0, 0, 6, 7}));
  EXPECT_EQ(PixelsOf(source), (Pixels{2, 3, 4, 5, 6, 7}));
}

TEST(PictureRoutines, PicturesOfIconsAndMaps) {
  const IconValue icon = MakeIcon(8, 9);
  const PictureValue of_icon = RunPicture(P(731, {test::Icon(icon)}));
  ASSERT_EQ(of_icon.width(), 32);
  ASSERT_EQ(of_icon.height(), 32);
  // The marked pixel stays first and the last one, 32 * 32 - 1 = 1023, has the fill colour, so the
  // icon's pixel order is kept.
  EXPECT_EQ(of_icon.Pixels()[0], 9);
  EXPECT_EQ(of_icon.Pixels()[1023], 8);

  MapValue map(3, 2);
  map.MutableCell(2, 1).icon = icon;
  const PictureValue of_map = RunPicture(P(730, {test::Map(map)}));
  ASSERT_EQ(of_map.width(), 96);
  ASSERT_EQ(of_map.height(), 64);
  // Map row 0 is stored first, so cell row 1 begins at pixel row 32 and the index is 32 * 96 + 64
  // = 3136.
  EXPECT_EQ(of_map.Pixels()[32 * 96 + 64], 9);  // cell (2, 1) starts at column 64, stored row 32
  EXPECT_EQ(of_map.Pixels()[63 * 96 + 95], 8);
  // Cell (0, 0) has no icon and comes out transparent.
  EXPECT_EQ(of_map.Pixels()[0], 0);
}

TEST(PictureRoutines, EmptyValuesAndCommandFormsThatOnlyEvaluate) {
  EXPECT_TRUE(RunPicture(P(478, {})).IsEmpty());
  EXPECT_TRUE(RunIcon(I(477, {})).IsEmpty());
  EXPECT_TRUE(RunIcon(I(249, {})).IsEmpty());

  // The counter is shared by all probes in the program, so it is reset before counting.
  test::ProbeCalls() = 0;
  // In command context there is no result to look at; the probe's call count is what shows that
  // the operand was evaluated.
  Code(E(478, CodeType::kCommand, {test::PictureProbe()})).Command();
  EXPECT_EQ(test::ProbeCalls(), 1);
  // The icon command evaluates a cell icon, whose coordinates are probes.
  Code(E(477, CodeType::kCommand,
         {I(554, {test::Map(MapValue(2, 2)), test::NumberProbe(1), test::NumberProbe(1)})}))
      .Command();
  // The count runs on from the picture command: 1 call there plus the two coordinates here.
  EXPECT_EQ(test::ProbeCalls(), 3);
}

// ---- maps ---------------------------------------------------------------

// The stacks the map elements read: the scene (map 0) of 5 x 4 cells, icon
// 0 of the IconStack, and the two predefined sprites.
class StacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    icon0_ = MakeIcon(4, 4);
    // The first value pushed gets index 0, which is where the elements look for icon 0; the scene
    // becomes map 0 in the same way.
    Stacks.icons.PushValue(icon0_);
    // The parameters differ from cell to cell, so a new map that took over the scene's cells and
    // not just its size would be noticed.
    MapValue scene(5, 4);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 5; ++x) scene.MutableCell(x, y).parameter = 100 * y + x;
    Stacks.maps.PushValue(scene);
    Stacks.sprites.PushNew();
    Stacks.sprites.PushNew();
  }
  // Stacks is global. Without this, the next SetUp would push onto what this test left, and index
  // 0 would no longer be its own icon and scene.
  void TearDown() override { ClearProgramStacks(); }
  IconValue icon0_;
};

TEST_F(StacksTest, NewMapTakesMissingSidesFromTheScene) {
  struct Case {
    double width, height;
    int32_t want_w, want_h;
  };
  // Sides are rounded first and count as missing when below 1: 2.6 gives 3, while 0.5 and 0.4 both
  // give 0 and fall back to 5 and 4. 1e12 is too large for a side and falls back as well.
  const Case cases[] = {
      {0, 0, 5, 4}, {3, -5, 3, 4}, {-1, 7, 5, 7}, {2.6, 1, 3, 1}, {0.5, 0.4, 5, 4}, {1e12, 2, 5, 2},
  };
  for (const Case& c : cases) {
    const MapValue map = RunMap(M(746, {Num(c.width), Num(c.height)}));
    ASSERT_EQ(map.width(), c.want_w) << c.width;
    ASSERT_EQ(map.height(), c.want_h) << c.height;
    // Even with the scene's own size the result has to be a separate map, or later writes to it
    // would reach the scene.
    EXPECT_FALSE(map.SameBody(Stacks.maps.Get(0)));
    for (int32_t y = 0; y < map.height(); ++y) {
      for (int32_t x = 0; x < map.width(); ++x) {
        EXPECT_TRUE(map.Cell(x, y).icon.SameBody(icon0_));
        EXPECT_EQ(map.Cell(x, y).parameter, 0);
      }
    }
  }
  EXPECT_EQ(Stacks.maps.Get(0).width(), 5);
}

TEST_F(StacksTest, CopyBlockClipsAgainstBothMaps) {
  // Source cells carry 10 * y + x + 1; target cells start at 0.
  MapValue source(3, 3);
  // The added 1 keeps source values away from 0, so a 0 in the result means that nothing was
  // copied there.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) source.MutableCell(x, y).parameter = 10 * y + x + 1;
  source.MutableCell(1, 0).icon = icon0_;
  struct Case {
    double tx, ty, sx, sy, w, h;
    std::vector<int32_t> want;  // 4 x 3 target parameters, row 0 first
  };
  const double all = kMissing;
  // Cutting one side moves the other along. With target x = -1 the first source column falls away,
  // so column 0 receives 2 and column 1 receives 3. With source (-2, 1) only the third column
  // exists, so 11 and 21 land in target column 2. Fractions are rounded: (0.4, 1.6) is cell (0,
  // 2).
  const Case cases[] = {
      {0, 0, 0, 0, all, all, {1, 2, 3, 0, 11, 12, 13, 0, 21, 22, 23, 0}},
      {1, 1, 0, 0, all, all, {0, 0, 0, 0, 0, 1, 2, 3, 0, 11, 12, 13}},
      {-1, 0, 0, 0, 3, 1, {2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, -2, 1, 3, 5, {0, 0, 11, 0, 0, 0, 21, 0, 0, 0, 0, 0}},
      {2, 0, 1, 2, 1, 1, {0, 0, 22, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {4, 0, 0, 0, all, all, std::vector<int32_t>(12, 0)},
      {0, 3, 0, 0, all, all, std::vector<int32_t>(12, 0)},
      {0, 0, 3, 0, all, all, std::vector<int32_t>(12, 0)},
      {0, 0, 0, 0, 0, 2, std::vector<int32_t>(12, 0)},
      {0.4, 1.6, 0, 0, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The routine returns a changed copy; the operand map itself must keep its zeros, which is
    // checked at the end of the loop.
    const MapValue target(4, 3);
    const MapValue result =
        RunMap(M(563, {test::Map(target), Num(c.tx), Num(c.ty), test::Map(source), Num(c.sx),
                       Num(c.sy), Num(c.w), Num(c.h)}));
    ASSERT_EQ(result.width(), 4);
    ASSERT_EQ(result.height(), 3);
    std::vector<int32_t> got;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) got.push_back(result.Cell(x, y).parameter);
    EXPECT_EQ(got, c.want) << c.tx << ", " << c.ty << " from " << c.sx << ", " << c.sy;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(target.Cell(x, y).parameter, 0) << "target changed";
  }
  // Icons travel with the parameters.
  const MapValue copied = RunMap(M(563, {test::Map(MapValue(4, 3)), Num(0), Num(0),
                                         test::Map(source), Num(0), Num(0), Num(all), Num(all)}));
  EXPECT_TRUE(copied.Cell(1, 0).icon.SameBody(icon0_));
  EXPECT_TRUE(copied.Cell(0, 0).icon.IsEmpty());
}

TEST_F(StacksTest, MapSizesReadTheOperandOrTheScene) {
  // Without an operand the size is that of map 0, the 5 x 4 scene from SetUp.
  EXPECT_EQ(RunNumber(N(549, {})), 5);
  EXPECT_EQ(RunNumber(N(550, {})), 4);
  EXPECT_EQ(RunNumber(N(549, {test::Map(MapValue(7, 3))})), 7);
  EXPECT_EQ(RunNumber(N(550, {test::Map(MapValue(7, 3))})), 3);
  // A map side below one counts as one, so the width read back is 1 and not -2.
  EXPECT_EQ(RunNumber(N(549, {test::Map(MapValue(-2, 0))})), 1);
}

constexpr int32_t Parameter(int32_t low, int32_t middle, int32_t high, int32_t top) {
  // The fields take 10, 10, 7 and 5 bits from the bottom up and nothing is masked, so an argument
  // must fit its field. Parameter(5, 6, 7, 0) is 5 + 6 * 1024 + 7 * 1048576 = 7346181. The shifts
  // are unsigned because a top value of 16 or more reaches the sign bit.
  return static_cast<int32_t>(static_cast<uint32_t>(low) | static_cast<uint32_t>(middle) << 10 |
                              static_cast<uint32_t>(high) << 20 | static_cast<uint32_t>(top) << 27);
}

TEST_F(StacksTest, CellParameterFieldsAndCellsOutsideTheMap) {
  MapValue map(3, 2);
  // With the top five bits set the parameter is negative; the third field must still read 127,
  // without the bits above it or an extended sign.
  map.MutableCell(2, 1).parameter = Parameter(1023, 517, 127, 31);  // every bit set above
  map.MutableCell(0, 1).parameter = Parameter(5, 6, 7, 0);
  // Sets only the sign bit above a third field of zero, so any leak from the top shows up as a
  // nonzero 557.
  map.MutableCell(1, 0).parameter = Parameter(0, 1023, 0, 16);
  struct Case {
    double x, y;
    double want555, want556, want557;
  };
  // Coordinates are rounded before the range check: (1.6, 1.4) is cell (2, 1), -0.4 is still
  // column 0, but -0.6 is row -1 and outside. Outside cells read 0 in all three fields.
  const Case cases[] = {
      {2, 1, 1023, 517, 127}, {0, 1, 5, 6, 7},      {1, 0, 0, 1023, 0}, {1.6, 1.4, 1023, 517, 127},
      {3, 1, 0, 0, 0},        {-1, 1, 0, 0, 0},     {0, 2, 0, 0, 0},    {0, -0.6, 0, 0, 0},
      {1e10, 0, 0, 0, 0},     {-0.4, 1.2, 5, 6, 7},
  };
  for (const Case& c : cases) {
    const double want[] = {c.want555, c.want556, c.want557};
    for (int k = 0; k < 3; ++k) {
      // The codes 555, 556 and 557 read the low, middle and high field in that order, which is why
      // k picks both code and expectation.
      EXPECT_EQ(RunNumber(N(555 + k, {test::Map(map), Num(c.x), Num(c.y)})), want[k])
          << 555 + k << " at " << c.x << ", " << c.y;
    }
  }
}

TEST_F(StacksTest, MapCellIconOutsideTheMapIsEmpty) {
  MapValue map(3, 2);
  const IconValue marked = MakeIcon(6, 7);
  map.MutableCell(2, 1).icon = marked;
  map.MutableCell(0, 0).icon = icon0_;
  struct Case {
    double x, y;
    const IconValue* want;  // null: the empty icon
  };
  // Ties go to the even neighbour: 1.5 becomes column 2 and -0.5 becomes column 0. Cell (1, 1)
  // lies inside the map but was given no icon, so it is empty for a different reason than the
  // cells outside.
  const Case cases[] = {
      {2, 1, &marked}, {0, 0, &icon0_}, {1.5, 1.4, &marked}, {1, 1, nullptr},    {-1, 0, nullptr},
      {3, 0, nullptr}, {0, 2, nullptr}, {0, -1e20, nullptr}, {-0.5, 0, &icon0_},
  };
  for (const Case& c : cases) {
    const IconValue icon = RunIcon(I(554, {test::Map(map), Num(c.x), Num(c.y)}));
    if (c.want == nullptr) {
      EXPECT_TRUE(icon.IsEmpty()) << c.x << ", " << c.y;
    } else {
      EXPECT_TRUE(icon.SameBody(*c.want)) << c.x << ", " << c.y;
    }
  }
}

TEST_F(StacksTest, CellFieldsUnderThePredefinedSprites) {
  MapValue& scene = *Stacks.maps.At(0);
  // Comes before the writes so that they go to a body that map 0 alone holds.
  scene.MakeUnique();
  scene.MutableCell(3, 2).parameter = Parameter(11, 22, 33, 31);
  scene.MutableCell(0, 0).parameter = Parameter(44, 55, 66, 0);
  struct Case {
    double x, y;  // target position of the sprite
    double want[3];
  };
  // The positions are rounded like coordinates: (2.6, 1.5) is cell (3, 2) and (-0.5, 0.5) is cell
  // (0, 0). Column 5 and row 4 are the first ones beyond the scene.
  const Case cases[] = {
      {3, 2, {11, 22, 33}},      {2.6, 1.5, {11, 22, 33}}, {0, 0, {44, 55, 66}},
      {-0.5, 0.5, {44, 55, 66}}, {5, 0, {0, 0, 0}},        {0, 4, {0, 0, 0}},
      {-1, 0, {0, 0, 0}},
  };
  for (int sprite = 0; sprite < 2; ++sprite) {
    for (const Case& c : cases) {
      SpriteEntry& entry = *Stacks.sprites.At(sprite);
      SpriteEntry& other = *Stacks.sprites.At(1 - sprite);
      entry.target_x = c.x;
      entry.target_y = c.y;
      // That cell still has the parameter 300 from SetUp, so reading the low field under the wrong
      // sprite gives 300, which no case expects.
      other.target_x = 0;  // the other sprite stands on a cell of its own
      other.target_y = 3;
      for (int k = 0; k < 3; ++k) {
        // Codes come in pairs, one per sprite, for each field: 260 and 261 read the low field, 262
        // and 263 the middle one, 264 and 265 the high one.
        const int code = 260 + 2 * k + sprite;
        EXPECT_EQ(RunNumber(N(code, {})), c.want[k]) << code << " at " << c.x << ", " << c.y;
      }
    }
  }
}

}  // namespace
}  // namespace kolvo
