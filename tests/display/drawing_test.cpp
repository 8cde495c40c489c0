#include "display/drawing.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "display/display_bindings.h"
#include "display/frame_buffer.h"
#include "values/palette.h"
#include "host/png_writer.h"
#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"
#include "values/icon_value.h"
#include "values/picture_value.h"
#include "values/program_stacks.h"

// Palette facts used below: ColorToIndex(0xFFFFFF) = 212 (white),
// ColorToIndex(0xFF0000) = 134 (pure blue), IndexToColor(2) = 0xFF (red).

namespace kolvo {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

using Point = std::pair<int32_t, int32_t>;
using PointSet = std::set<Point>;

constexpr uint8_t kBack = 223;  // the layer after set-up
constexpr uint8_t kInk = 50;

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScreen(3, 2); }
  void TearDown() override {
    ReleaseScreen();
    ClearProgramStacks();
  }
  void UseScreen(int32_t w, int32_t h) {
    ReleaseScreen();
    ClearProgramStacks();
    Stacks.maps.PushValue(MapValue(w, h));
    SetupScreen();
    ClearDirty();
  }
  void ClearDirty() { std::memset(Screen.dirty, 0, static_cast<size_t>(Screen.tile_count())); }
  void ClearLayer() { std::memset(Screen.layer, kBack, static_cast<size_t>(Screen.pixel_count())); }

  // Every layer pixel that is not the background.
  PointSet Inked() const {
    PointSet points;
    for (int32_t y = 0; y < Screen.height; ++y)
      for (int32_t x = 0; x < Screen.width; ++x)
        if (Screen.layer[y * Screen.width + x] != kBack) points.insert({x, y});
    return points;
  }
  std::set<Point> DirtyTiles() const {
    std::set<Point> tiles;
    for (int32_t r = 0; r < Screen.map_height; ++r)
      for (int32_t c = 0; c < Screen.map_width; ++c)
        if (Screen.dirty[r * Screen.map_width + c] != 0) tiles.insert({c, r});
    return tiles;
  }
  uint8_t Layer(int32_t x, int32_t y) const { return Screen.layer[y * Screen.width + x]; }
};

PointSet Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  PointSet points;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) points.insert({x, y});
  return points;
}
PointSet Minus(PointSet a, const PointSet& b) {
  for (const Point& p : b) a.erase(p);
  return a;
}
PointSet Union(PointSet a, const PointSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}
PointSet Shift(const PointSet& a, int32_t dx, int32_t dy) {
  PointSet out;
  for (const Point& p : a) out.insert({p.first + dx, p.second + dy});
  return out;
}
// The points in one set and not in the other, for failure messages.
std::string Difference(const PointSet& got, const PointSet& expected) {
  std::string text = "extra:";
  for (const Point& p : got)
    if (!expected.count(p))
      text += " (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
  text += " missing:";
  for (const Point& p : expected)
    if (!got.count(p))
      text += " (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
  return text;
}
#define EXPECT_POINTS(got, expected)             \
  do {                                           \
    const PointSet g_ = (got);                   \
    const PointSet e_ = (expected);              \
    EXPECT_TRUE(g_ == e_) << Difference(g_, e_); \
  } while (false)

// Rows of a picture, top row first: '#' is a point, anything else is not;
// (0, 0) is the character at `origin` (column, row counted from the top).
PointSet Art(const std::vector<std::string>& rows, int32_t origin_column, int32_t origin_row) {
  PointSet points;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') {
        points.insert(
            {static_cast<int32_t>(c) - origin_column, origin_row - static_cast<int32_t>(r)});
      }
  return points;
}

// ---- the pen ---------------------------------------------------------------

TEST_F(DrawingTest, PenPatternsUpToNine) {
  // The pen's own pixel is at the given column and row of each shape (row 0
  // of the art is its top).
  struct Case {
    int32_t width;
    std::vector<std::string> art;
    int32_t origin_column, origin_row;
    size_t count;
  } cases[] = {
      // clang-format off
      {1, {"#"}, 0, 0, 1},
      {2, {"##", "##"}, 0, 1, 4},
      {3, {"###", "###", "###"}, 1, 1, 9},
      {4, {" ## ", "####", "####", " ## "}, 1, 2, 12},
      {5, {" ### ", "#####", "#####", "#####", " ### "}, 2, 2, 21},
      {6, {" #### ", "######", "######", "######", "######", " #### "}, 2, 3, 32},
      {7, {"  ###  ", " ##### ", "#######", "#######", "#######", " ##### ", "  ###  "}, 3, 3, 37},
      {8,
       {"  ####  ", " ###### ", "########", "########", "########", "########", " ###### ",
        "  ####  "},
       3, 4, 52},
      {9,
       {"  #####  ", " ####### ", "#########", "#########", "#########", "#########",
        "#########", " ####### ", "  #####  "},
       4, 4, 69},
      // clang-format on
  };
  for (const Case& c : cases) {
    ClearLayer();
    PenDot(40, 30, kInk, c.width);
    const PointSet expected = Shift(Art(c.art, c.origin_column, c.origin_row), 40, 30);
    EXPECT_EQ(expected.size(), c.count);
    {
      SCOPED_TRACE(::testing::Message() << "width " << c.width);
      EXPECT_POINTS(Inked(), expected);
    }
  }
}

TEST_F(DrawingTest, WidePenIsADiscAroundThePixel) {
  // Width 10: x - 4 .. x + 5 and (2 dy)^2 + (2 dx)^2 <= 100.
  PenDot(40, 30, kInk, 10);
  const PointSet inked = Inked();
  EXPECT_TRUE(inked.count({45, 30}));   // 100 <= 100
  EXPECT_FALSE(inked.count({45, 31}));  // 104
  EXPECT_TRUE(inked.count({36, 30}));   // 64
  EXPECT_FALSE(inked.count({35, 30}));  // outside the box
  EXPECT_TRUE(inked.count({40, 35}));
  EXPECT_FALSE(inked.count({40, 25}));
  EXPECT_TRUE(inked.count({44, 33}));   // 64 + 36
  EXPECT_FALSE(inked.count({44, 34}));  // 64 + 64
  for (const Point& p : inked) {
    const int32_t dx = p.first - 40, dy = p.second - 30;
    EXPECT_LE(4 * dx * dx + 4 * dy * dy, 100);
  }
  // The box's tiles are marked: columns 36/32 .. 45/32, rows 26/32 .. 35/32.
  EXPECT_EQ(DirtyTiles(), (std::set<Point>{{1, 0}, {1, 1}}));
}

TEST_F(DrawingTest, PenMarksTheTilesOfItsPixels) {
  PenDot(31, 31, kInk, 2);  // (31..32, 31..32): four tiles
  EXPECT_EQ(DirtyTiles(), (std::set<Point>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  ClearDirty();
  PenDot(-1, 0, kInk, 2);  // only (0, 0) and (0, 1) inside
  EXPECT_EQ(DirtyTiles(), (std::set<Point>{{0, 0}}));
  PenDot(96, 64, kInk, 1);  // outside: nothing
  EXPECT_EQ(DirtyTiles(), (std::set<Point>{{0, 0}}));
}

// ---- the element routines ------------------------------------------------------

const RoutineBinding* Binding(int code, CodeType context) {
  for (RoutineBindingGroup group : DisplayBindingGroups()) {
    for (const RoutineBinding& b : group()) {
      if (b.code == code && b.context == context) return &b;
    }
  }
  ADD_FAILURE() << "no display binding for " << code;
  return nullptr;
}

test::Element Element(int code, CodeType context, std::vector<double> operands) {
  test::Element e(Binding(code, context)->routine);
  for (double v : operands) e.operands.push_back(test::Num(v));
  return e;
}

void RunCommand(int code, std::vector<double> operands) {
  test::Code(Element(code, CodeType::kCommand, std::move(operands))).Command();
}

TEST_F(DrawingTest, PointsAreRoundedFromTileUnits) {
  struct Case {
    double x, y;
    PointSet expected;
  } cases[] = {
      {0, 0, {{0, 0}}},
      {-0.01, 0, {{0, 0}}},  // -0.32 rounds to 0
      {-0.02, 0, {}},        // -0.64 rounds to -1
      {1, 1, {{32, 32}}},
      {0.015625, 0, {{0, 0}}},   // 0.5 pixel: ties to even
      {0.046875, 0, {{2, 0}}},   // 1.5 pixels
      {2.98, 1.98, {{95, 63}}},  // the last pixel
      {2.99, 0, {}},             // 95.68 rounds to 96, outside
      {3, 0, {}},
  };
  for (const Case& c : cases) {
    ClearLayer();
    RunCommand(305, {16777215, 1, c.x, c.y});
    {
      SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
      EXPECT_POINTS(Inked(), c.expected);
    }
  }
}

TEST_F(DrawingTest, ColourOperandsBecomePaletteIndices) {
  struct Case {
    double color;
    uint8_t index;
  } cases[] = {
      {16777215, 212},    // white
      {0xFF0000, 134},    // pure blue
      {0, 223},           // black
      {-1, 0},            // negative: transparent
      {4278190080.0, 0},  // transparent
      {1879048192.0, 1},  // shadow
  };
  for (const Case& c : cases) {
    Screen.LayerAt(5, 5) = 77;
    RunCommand(305, {c.color, 1, 5 / 32.0, 5 / 32.0});
    EXPECT_EQ(Layer(5, 5), c.index) << c.color;
  }
}

TEST_F(DrawingTest, EveryRoutineTakesExactlyItsOperands) {
  // The layout's defaults as operands; the code runner checks that the
  // routine leaves the cursor right after them.
  for (RoutineBindingGroup group : DisplayBindingGroups()) {
    for (const RoutineBinding& b : group()) {
      const FuncLayout* layout = FindFuncLayout(b.code, b.context);
      ASSERT_NE(layout, nullptr) << b.code;
      std::vector<double> operands;
      for (const FuncParameter& p : layout->Parameters()) operands.push_back(p.default_value);
      if (layout->kind == LayoutKind::kOperand) operands.push_back(0.5);
      test::Element e(b.routine);
      for (double v : operands) e.operands.push_back(test::Num(v));
      test::Code code(e);
      switch (b.context) {
        case CodeType::kCommand:
          code.Command();
          break;
        case CodeType::kNumber:
          code.Number();
          break;
        case CodeType::kIcon:
          code.Run([] {
            IconValue icon;
            EvaluateIcon(icon);
            return 0;
          });
          break;
        case CodeType::kPicture:
          code.Run([] {
            PictureValue picture;
            EvaluatePicture(picture);
            return 0;
          });
          break;
        default:
          ADD_FAILURE() << "unexpected context for " << b.code;
      }
    }
  }
}

// ---- lines ------------------------------------------------------------------

TEST_F(DrawingTest, ThinLines) {
  struct Case {
    const char* name;
    int32_t x1, y1, x2, y2;
    PointSet expected;
  } cases[] = {
      // k = 0.5: rows trunc(0.5 n + 0.5) over columns 0..9, then the caps.
      {"shallow rising",
       0,
       0,
       10,
       5,
       {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 5}, {10, 5}}},
      {"shallow falling",
       0,
       5,
       10,
       0,
       {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}, {6, 2}, {7, 2}, {8, 1}, {9, 1}, {10, 0}}},
      {"given right to left",
       10,
       5,
       0,
       0,
       {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 5}, {10, 5}}},
      // 45 degrees is steep: rows 1..10 from column 1, then the caps.
      {"diagonal", 0, 0, 10, 10,
       Union(Box(0, 0, 0, 0),
             {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}})},
      {"vertical", 5, 2, 5, 8, Box(5, 2, 5, 8)},
      {"horizontal", 2, 7, 9, 7, Box(2, 7, 9, 7)},
      {"one point", 3, 3, 3, 3, {{3, 3}}},
  };
  for (const Case& c : cases) {
    ClearLayer();
    DrawLine(c.x1, c.y1, c.x2, c.y2, kInk, 1);
    {
      SCOPED_TRACE(::testing::Message() << c.name);
      EXPECT_POINTS(Inked(), c.expected);
    }
  }
}

TEST_F(DrawingTest, ThickLinesAreParallelLinesWithRoundCaps) {
  // Width 3 from (0, 1) to (3, 1) in tile units: rows 31..33 over columns
  // 0..95, and the 3 x 3 pen at both ends (the right one cut by the layer's
  // edge at column 95).
  RunCommand(308, {16777215, 3, 0, 1, 3, 1});
  EXPECT_POINTS(Inked(), Box(0, 31, 95, 33));
  // Marked: the box widened by 3 div 2 + 1 = 2 pixels each side.
  EXPECT_EQ(DirtyTiles(), (std::set<Point>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));

  // Width 3 at 45 degrees: count = trunc(3 sqrt 2 + 0.4) = 4 parallel
  // lines of ten pixels, starting at (10, 11), (11, 11), (11, 10), (11, 9).
  ClearLayer();
  DrawLine(10, 10, 20, 20, kInk, 3);
  PointSet expected = Union(Box(9, 9, 11, 11), Box(19, 19, 21, 21));
  for (const Point& start : {Point{10, 11}, Point{11, 11}, Point{11, 10}, Point{11, 9}})
    for (int32_t n = 0; n < 10; ++n) expected.insert({start.first + n, start.second + n});
  EXPECT_POINTS(Inked(), expected);

  // Width 0 or less draws nothing and marks nothing.
  ClearLayer();
  ClearDirty();
  DrawLine(10, 10, 20, 20, kInk, 0);
  DrawLine(10, 10, 20, 20, kInk, -4);
  EXPECT_TRUE(Inked().empty());
  EXPECT_TRUE(DirtyTiles().empty());
}

TEST_F(DrawingTest, ThickFallingLines) {
  struct Case {
    const char* name;
    int32_t x1, y1, x2, y2;
    PointSet lines;  // the parallel lines, without the caps
  } cases[] = {
      // k = 0.5, count = trunc(2 sqrt 1.25 + 0.4) = 2; both start at column
      // 0, rows from 10 and 11 going down by 0.5 per column.
      {"shallow", 0, 10, 10, 5, {{0, 10}, {1, 10}, {2, 9}, {3, 9},  {4, 8},  {5, 8},  {6, 7},
                                 {7, 7},  {8, 6},  {9, 6}, {0, 11}, {1, 11}, {2, 10}, {3, 10},
                                 {4, 9},  {5, 9},  {6, 8}, {7, 8},  {8, 7},  {9, 7}}},
      // q = 0.5: both start at row 20 and go down, from columns 10 and 11.
      {"steep", 10, 20, 15, 10, {{10, 20}, {11, 19}, {11, 18}, {12, 17}, {12, 16},
                                 {13, 15}, {13, 14}, {14, 13}, {14, 12}, {15, 11},
                                 {11, 20}, {12, 19}, {12, 18}, {13, 17}, {13, 16},
                                 {14, 15}, {14, 14}, {15, 13}, {15, 12}, {16, 11}}},
  };
  for (const Case& c : cases) {
    ClearLayer();
    DrawLine(c.x1, c.y1, c.x2, c.y2, kInk, 2);
    const PointSet caps =
        Union(Box(c.x1, c.y1, c.x1 + 1, c.y1 + 1), Box(c.x2, c.y2, c.x2 + 1, c.y2 + 1));
    {
      SCOPED_TRACE(::testing::Message() << c.name);
      EXPECT_POINTS(Inked(), Union(c.lines, caps));
    }
  }
}

// The line and ring rules written out plainly, pixel by pixel over the whole
// walk, as a check of the clipped and shortened walks of the primitives.
PointSet PlainLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t w, int64_t width,
                   int64_t height) {
  PointSet points;
  const auto put = [&](int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < width && y < height) points.insert({int32_t(x), int32_t(y)});
  };
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t dx = x2 - x1, dy = std::abs(y2 - y1);
  if (dy < dx) {
    const double k = double(dy) / double(dx);
    const int64_t count = int64_t(w * std::sqrt(k * k + 1) + 0.4);
    for (int64_t i = 0; i < count; ++i) {
      int64_t j;
      double r;
      if (y2 < y1) {
        j = int64_t(x1 - k * ((count - 2) * 0.5 - i) * 0.7);
        r = k * double(x1 - j) + double(i - (count - 1) / 2 + y1);
        for (int64_t n = 0; n < dx; ++n, r -= k) put(j + n, int64_t(r + 0.5));
      } else {
        j = int64_t(x1 + k * ((count + 1) / 2 - i) * 0.7 + 0.5);
        r = k * double(j - x1) + double(i - (count - 1) / 2 + y1);
        for (int64_t n = 0; n < dx; ++n, r += k) put(j + n, int64_t(r + 0.5));
      }
    }
  } else if (dy > 0) {
    const double q = double(dx) / double(dy);
    const int64_t count = int64_t(w * std::sqrt(q * q + 1) + 0.4);
    for (int64_t i = 0; i < count; ++i) {
      int64_t j;
      double c;
      if (y2 < y1) {
        j = int64_t(y1 - q * ((count - 2) * 0.5 - i) * 0.7);
        c = q * double(y1 - j) + double(i - (count - 1) / 2 + x1);
        for (int64_t n = 0; n < dy; ++n, c += q) put(int64_t(c + 0.5), j - n);
      } else {
        j = int64_t(y1 + q * ((count + 1) / 2 - i) * 0.7 + 0.5);
        c = q * double(j - y1) + double(i - (count - 1) / 2 + x1);
        for (int64_t n = 0; n < dy; ++n, c += q) put(int64_t(c + 0.5), j + n);
      }
    }
  }
  return points;
}

TEST_F(DrawingTest, RandomThickLinesFollowThePlainWalk) {
  UseScreen(4, 3);
  std::mt19937 random(99);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int round = 0; round < 400; ++round) {
    const int32_t x1 = pick(-60, 190), y1 = pick(-60, 150), x2 = pick(-60, 190),
                  y2 = pick(-60, 150);
    const int32_t w = pick(1, 14);
    // The walk of the rule and the two caps.
    const PointSet walk = PlainLine(x1, y1, x2, y2, w, Screen.width, Screen.height);
    ClearLayer();
    PenDot(x1, y1, kInk, w);
    PenDot(x2, y2, kInk, w);
    const PointSet caps = Inked();
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2 << " w " << w);
    ClearLayer();
    DrawLine(x1, y1, x2, y2, kInk, w);
    EXPECT_POINTS(Inked(), Union(walk, caps));
  }
}

TEST_F(DrawingTest, LinesFarOutsideTheLayerStayInsideItAndEnd) {
  DrawLine(-2000000000, 5, 2000000000, 6, kInk, 20000);
  EXPECT_EQ(Inked().size(), 96u * 64u);  // the band covers the whole layer
  ClearLayer();
  DrawLine(-5000000, 1000000, 5000000, 1000001, kInk, 9);  // far above
  DrawLine(200, -2000000000, 201, 2000000000, kInk, 50);   // right of it
  EXPECT_TRUE(Inked().empty());
}

// ---- rectangles ---------------------------------------------------------------

TEST_F(DrawingTest, RectangleOutlines) {
  // Width 1 over tile (0, 0): the edges of a 33 x 33 square.
  RunCommand(313, {16777215, 1, 0, 0, 1, 1});
  EXPECT_POINTS(Inked(), Minus(Box(0, 0, 32, 32), Box(1, 1, 31, 31)));

  UseScreen(4, 4);
  struct Case {
    int32_t width;
    PointSet expected;
  } cases[] = {
      {3, Minus(Box(31, 31, 65, 65), Box(34, 34, 62, 62))},  // bands one each side
      {2, Minus(Box(32, 32, 65, 65), Box(34, 34, 63, 63))},  // an even band leans up-right
      // The round pens leave the band's outermost corner pixels out.
      {5, Minus(Minus(Box(30, 30, 66, 66), Box(35, 35, 61, 61)),
                {{30, 30}, {66, 30}, {30, 66}, {66, 66}})},
  };
  for (const Case& c : cases) {
    ClearLayer();
    DrawRectangle(64, 64, 32, 32, kInk, c.width);  // corners in either order
    {
      SCOPED_TRACE(::testing::Message() << c.width);
      EXPECT_POINTS(Inked(), c.expected);
    }
  }
}

TEST_F(DrawingTest, FilledRectanglesExcludeTheirFarEdges) {
  struct Case {
    const char* name;
    std::vector<double> corners;  // tile units
    PointSet expected;
    std::set<Point> tiles;
  } cases[] = {
      {"tile (0, 0)", {0, 0, 1, 1}, Box(0, 0, 31, 31), {{0, 0}}},
      {"corners reversed", {2, 2, 1, 1}, Box(32, 32, 63, 63), {{1, 1}}},
      {"cut by the layer", {-1, -1, 0.5, 0.5}, Box(0, 0, 15, 15), {{0, 0}}},
      {"the defaults: everything",
       {0, 0, 2000000, 2000000},
       Box(0, 0, 95, 63),
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"empty", {1, 1, 1, 2}, {}, {}},
      {"outside", {5, 5, 6, 6}, {}, {}},
  };
  for (const Case& c : cases) {
    ClearLayer();
    ClearDirty();
    std::vector<double> operands = {16777215};
    operands.insert(operands.end(), c.corners.begin(), c.corners.end());
    RunCommand(318, operands);
    {
      SCOPED_TRACE(::testing::Message() << c.name);
      EXPECT_POINTS(Inked(), c.expected);
    }
    EXPECT_EQ(DirtyTiles(), c.tiles) << c.name;
  }
}

// ---- triangles ----------------------------------------------------------------

PointSet Rows(std::vector<std::tuple<int32_t, int32_t, int32_t>> spans) {
  PointSet points;
  for (const auto& [y, x0, x1] : spans)
    for (int32_t x = x0; x <= x1; ++x) points.insert({x, y});
  return points;
}

TEST_F(DrawingTest, FilledTriangles) {
  struct Case {
    const char* name;
    int32_t x1, y1, x2, y2, x3, y3;
    PointSet expected;
  } cases[] = {
      {"right angle", 0, 0, 4, 0, 0, 4,
       Rows({{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}, {4, 0, 0}})},
      {"kite on the long edge", 0, 0, 10, 5, 0, 10,
       Rows({{0, 0, 0},
             {1, 0, 2},
             {2, 0, 4},
             {3, 0, 6},
             {4, 0, 8},
             {5, 0, 10},
             {6, 0, 8},
             {7, 0, 6},
             {8, 0, 4},
             {9, 0, 2},
             {10, 0, 0}})},
      // Negative quotients truncate toward zero; on the flat top row the long
      // edge and the short one both end at the third point.
      {"flat top", 20, 0, 17, 7, 25, 7,
       Rows({{0, 20, 20},
             {1, 20, 20},
             {2, 20, 21},
             {3, 19, 22},
             {4, 19, 22},
             {5, 18, 23},
             {6, 18, 24},
             {7, 25, 25}})},
      {"points in any order", 0, 4, 4, 0, 0, 0,
       Rows({{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}, {4, 0, 0}})},
      {"one row: second to third", 0, 3, 5, 3, 9, 3, Rows({{3, 5, 9}})},
      {"one row, other order", 9, 3, 0, 3, 5, 3, Rows({{3, 0, 5}})},
      {"cut by the layer", -10, -10, 200, -10, -10, 200,
       Rows({{0, 0, 95}, {1, 0, 95}})},  // checked on two rows only below
  };
  for (const Case& c : cases) {
    ClearLayer();
    FillTriangle(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, kInk);
    PointSet inked = Inked();
    if (std::string(c.name) == "cut by the layer") {
      PointSet bottom;
      for (const Point& p : inked)
        if (p.second < 2) bottom.insert(p);
      inked = bottom;
    }
    EXPECT_EQ(inked, c.expected) << c.name;
  }
}

// ---- flood fill ---------------------------------------------------------------

TEST_F(DrawingTest, FloodFillStaysInsideItsFourConnectedRegion) {
  // A closed outline with one diagonal gap at its top-right corner: a
  // 4-connected fill does not leak through a diagonal.
  DrawRectangle(10, 10, 40, 30, 7, 1);
  Screen.LayerAt(40, 30) = kBack;  // the corner pixel opened
  FloodFill(20, 20, kInk);
  EXPECT_EQ(Layer(20, 20), kInk);
  EXPECT_EQ(Layer(11, 11), kInk);
  EXPECT_EQ(Layer(39, 29), kInk);
  EXPECT_EQ(Layer(40, 30), kBack);  // touches the inside only diagonally
  EXPECT_EQ(Layer(5, 5), kBack);
  EXPECT_EQ(Layer(10, 20), 7);
  size_t filled = 0;
  for (const Point& p : Inked()) filled += Layer(p.first, p.second) == kInk;
  EXPECT_EQ(filled, 29u * 19u);
  // Tiles of the filled spans: columns 0..1, row 0.
  EXPECT_TRUE(DirtyTiles().count({0, 0}));
  EXPECT_TRUE(DirtyTiles().count({1, 0}));

  // Filling with the colour already there, or outside, changes nothing.
  const PointSet before = Inked();
  ClearDirty();
  FloodFill(20, 20, kInk);
  FloodFill(-1, 5, 9);
  FloodFill(96, 5, 9);
  EXPECT_POINTS(Inked(), before);
  EXPECT_TRUE(DirtyTiles().empty());
}

TEST_F(DrawingTest, FloodFillOfALargeSerpentineRegion) {
  // Walls every other column, open alternately at the bottom and the top:
  // one path of about two million pixels, made of thousands of spans.
  UseScreen(64, 64);
  const int32_t side = Screen.width;
  for (int32_t x = 1; x < side; x += 2)
    for (int32_t y = 0; y < side; ++y) {
      const bool gap = (x / 2) % 2 == 0 ? y == side - 1 : y == 0;
      if (!gap) Screen.LayerAt(x, y) = 7;
    }
  FloodFill(0, 0, kInk);
  int64_t untouched = 0;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) untouched += Layer(x, y) == kBack;
  EXPECT_EQ(untouched, 0);
  EXPECT_EQ(Layer(side - 2, 5), kInk);
}

// ---- circles ------------------------------------------------------------------

TEST_F(DrawingTest, CircleRings) {
  struct Case {
    const char* name;
    double width, radius;
    PointSet expected;  // around the centre (40, 30)
  } cases[] = {
      // D = trunc(4.2 x 2) = 8, thickness 0.6, r = 3.7: one ring, n = 3..0.
      {"one ring of radius 3.7", 1, 0.125, {{4, 0},   {-4, 0},  {0, 4},   {0, -4}, {4, 1},
                                            {4, -1},  {-4, 1},  {-4, -1}, {1, 4},  {-1, 4},
                                            {1, -4},  {-1, -4}, {3, 2},   {3, -2}, {-3, 2},
                                            {-3, -2}, {2, 3},   {-2, 3},  {2, -3}, {-2, -3}}},
      // D = 1: r = 0.2 is raised to 0.5 (the thickness shrinks to 0.3):
      // n = 0 gives m = round(0.5) = 1, rounding half up.
      {"tiny circle", 1, 0.01, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
      {"radius 0: nothing", 1, 0, {}},
      {"width 0.4: nothing", 0.4, 1, {}},
  };
  for (const Case& c : cases) {
    ClearLayer();
    DrawCircle(40, 30, c.width, c.radius, kInk);
    {
      SCOPED_TRACE(::testing::Message() << c.name);
      EXPECT_POINTS(Inked(), Shift(c.expected, 40, 30));
    }
  }

  // Width 2 around radius 4: thickness 1.6 gives ceil(1.6 / 0.7) = 3 rings
  // of radius 3.2, 3.9 and 4.6, so along the axes pixels 3, 4 and 5 out.
  ClearLayer();
  ClearDirty();
  RunCommand(326, {16777215, 2, 40 / 32.0, 30 / 32.0, 0.125});
  const PointSet inked = Inked();
  for (int32_t d : {3, 4, 5}) {
    EXPECT_TRUE(inked.count({40 + d, 30})) << d;
    EXPECT_TRUE(inked.count({40, 30 - d})) << d;
  }
  EXPECT_FALSE(inked.count({42, 30}));
  EXPECT_FALSE(inked.count({46, 30}));
  EXPECT_EQ(Layer(43, 30), 212);
  // The box of half size round(r + thickness) = round(4.8) = 5 is marked.
  EXPECT_EQ(DirtyTiles(), (std::set<Point>{{1, 0}, {1, 1}}));
}

// Every ring of the rule, every n of every ring.
PointSet PlainCircle(int64_t x, int64_t y, double w, double radius, int64_t width, int64_t height) {
  PointSet points;
  const auto put = [&](int64_t px, int64_t py) {
    if (px >= 0 && py >= 0 && px < width && py < height) points.insert({int32_t(px), int32_t(py)});
  };
  const double d = std::trunc((32 * radius + 0.2) * 2);
  double h = w - 0.4;
  double r = d / 2 - h / 2;
  if (r < 0.5) {
    h -= 0.5 - r;
    r = 0.5;
  }
  if (!(h > 0)) return points;
  for (double left = h, u = r;; u += 0.7) {
    for (int64_t n = int64_t(0.72 * u + 0.8); n >= 0; --n) {
      const double s = u * u - double(n) * double(n);
      if (s < 0) continue;
      const int64_t m = int64_t(std::floor(std::sqrt(s) + 0.5));
      for (int64_t sx : {1, -1})
        for (int64_t sy : {1, -1}) {
          put(x + sx * n, y + sy * m);
          put(x + sx * m, y + sy * n);
        }
    }
    left -= 0.7;
    if (!(left > 0)) break;
  }
  return points;
}

TEST_F(DrawingTest, RandomCirclesFollowThePlainRings) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 300; ++round) {
    const int32_t x = int32_t(unit(random) * 200) - 50;
    const int32_t y = int32_t(unit(random) * 160) - 50;
    const double w = unit(random) * 12;
    const double radius = unit(random) * 2.5;
    ClearLayer();
    DrawCircle(x, y, w, radius, kInk);
    SCOPED_TRACE(::testing::Message() << x << "," << y << " w " << w << " r " << radius);
    EXPECT_POINTS(Inked(), PlainCircle(x, y, w, radius, Screen.width, Screen.height));
  }
}

TEST_F(DrawingTest, HugeCirclesFinishAndStayInsideTheLayer) {
  // Centre far away, enormous radius and thickness: only the rings that
  // cross the layer cost anything.
  DrawCircle(-3000000, 20, 5000000, 100000, kInk);
  EXPECT_EQ(Inked().size(), 96u * 64u);
  ClearLayer();
  DrawCircle(48, 32, 3, 1e9, kInk);  // one ring far beyond the layer
  EXPECT_TRUE(Inked().empty());
}

// ---- discs and spheres ----------------------------------------------------------

TEST_F(DrawingTest, DiscsUseThePenOfTheirDiameter) {
  RunCommand(330, {16777215, 40 / 32.0, 30 / 32.0, 0.0625});  // diameter 4
  EXPECT_POINTS(Inked(), Shift(Art({" ## ", "####", "####", " ## "}, 1, 2), 40, 30));
  ClearLayer();
  RunCommand(330, {16777215, 1, 1, 0});
  RunCommand(330, {16777215, 1, 1, -2});
  EXPECT_TRUE(Inked().empty());
  RunCommand(330, {16777215, 1, 1, 1000});  // diameter limited to 20000
  EXPECT_EQ(Inked().size(), 96u * 64u);
  ClearLayer();
  RunCommand(330, {16777215, 1, 1, 1e9});  // beyond 32 bits: no diameter
  EXPECT_TRUE(Inked().empty());
}

TEST_F(DrawingTest, SphereShadesFromTheHighlightWithTheDither) {
  // Red (index 2): ramp 2, 3, 4, 5, 6, 7, 223; diameter 4 at (10, 10), the
  // highlight at (9, 11); s = trunc(distance x 7 x 2.2 / 4).
  RunCommand(341, {255, 10 / 32.0, 10 / 32.0, 0.0625});
  struct Case {
    int32_t x, y;
    uint8_t expected;
  } cases[] = {
      {9, 11, 2},     // s 0
      {9, 10, 4},     // s 7: 1, remainder 3 and not both even: + 1
      {10, 11, 4},    // s 7, likewise
      {10, 10, 4},    // s 10: 2, remainder 2 and an even sum: + 0
      {10, 12, 4},    // s 10
      {9, 9, 6},      // s 15: 3, remainder 3: + 1
      {11, 11, 6},    // s 15
      {10, 9, 6},     // s 17: 4, remainder 1 needs both odd: + 0
      {11, 10, 6},    // s 17
      {11, 9, 223},   // s 21: 5, remainder 1 and both odd: + 1
      {12, 10, 223},  // s 24: 6
  };
  for (const Case& c : cases) EXPECT_EQ(Layer(c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(Inked().size(), std::size(cases) - 2);  // two of them are black

  // A large red sphere uses only its ramp; a grey one its darker greys.
  ClearLayer();
  DrawSphere(48, 32, 60, 2);
  std::set<uint8_t> used;
  for (const Point& p : Inked()) used.insert(Layer(p.first, p.second));
  EXPECT_EQ(used, (std::set<uint8_t>{2, 3, 4, 5, 6, 7}));
  ClearLayer();
  DrawSphere(48, 32, 60, 220);
  used.clear();
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 96; ++x)
      if ((2 * (y - 32)) * (2 * (y - 32)) + (2 * (x - 48)) * (2 * (x - 48)) <= 3600)
        used.insert(Layer(x, y));
  EXPECT_EQ(used, (std::set<uint8_t>{220, 221, 222, 223}));
  // Diameter below 1: nothing.
  ClearLayer();
  DrawSphere(48, 32, 0, 2);
  EXPECT_TRUE(Inked().empty());
}

// ---- reading the layer back ---------------------------------------------------------

TEST_F(DrawingTest, PixelColourOfTheLayer) {
  Screen.LayerAt(32, 32) = 2;
  Screen.LayerAt(0, 0) = 1;
  struct Case {
    double x, y, expected;
  } cases[] = {
      {1, 1, 255},               // red
      {0, 0, 1879048192.0},      // the shadow colour
      {0.5, 0.5, 0},             // black
      {-0.02, 0, 4278190080.0},  // outside: transparent
      {3, 0, 4278190080.0},
      {0, 2, 4278190080.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::Code(Element(421, CodeType::kNumber, {c.x, c.y})).Number(), c.expected)
        << c.x << "," << c.y;
  }
}

IconValue LayerIcon(double x, double y) {
  IconValue icon;
  test::Code(Element(396, CodeType::kIcon, {x, y})).Run([&] {
    EvaluateIcon(icon);
    return 0;
  });
  return icon;
}

TEST_F(DrawingTest, IconCutFromTheLayerIsCentredWhenCut) {
  for (int32_t y = 0; y < Screen.height; ++y)
    for (int32_t x = 0; x < Screen.width; ++x)
      Screen.LayerAt(x, y) = static_cast<uint8_t>(2 + (x + 3 * y) % 200);
  const auto layer = [](int32_t x, int32_t y) {
    return static_cast<uint8_t>(2 + (x + 3 * y) % 200);
  };

  const IconValue whole = LayerIcon(1, 1);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(whole.Pixels()[y * 32 + x], layer(32 + x, 32 + y));

  // Half a tile left of the layer: 16 columns from column 0, placed at 8.
  const IconValue left = LayerIcon(-0.5, 0);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const uint8_t expected = x >= 8 && x < 24 ? layer(x - 8, y) : 0;
      ASSERT_EQ(left.Pixels()[y * 32 + x], expected) << x << "," << y;
    }
  // Ten rows below the top edge: placed at rows 11..20.
  const IconValue top = LayerIcon(2, 54 / 32.0);
  for (int32_t y = 0; y < 32; ++y) {
    const uint8_t expected = y >= 11 && y < 21 ? layer(64, 54 + y - 11) : 0;
    ASSERT_EQ(top.Pixels()[y * 32], expected) << y;
  }
  EXPECT_TRUE(LayerIcon(-1, 0).IsEmpty());
  EXPECT_TRUE(LayerIcon(3, 0).IsEmpty());
  EXPECT_FALSE(whole.IsEmpty());
}

PictureValue LayerPicture(double x, double y, double w, double h) {
  PictureValue picture;
  test::Code(Element(395, CodeType::kPicture, {x, y, w, h})).Run([&] {
    EvaluatePicture(picture);
    return 0;
  });
  return picture;
}

TEST_F(DrawingTest, PictureCutFromTheLayer) {
  for (int32_t y = 0; y < Screen.height; ++y)
    for (int32_t x = 0; x < Screen.width; ++x)
      Screen.LayerAt(x, y) = static_cast<uint8_t>(2 + (x + y) % 100);
  // Width 4000 tiles (128000 pixels) takes the layer's width.
  const PictureValue wide = LayerPicture(0, 0, 4000, 0.5);
  EXPECT_EQ(wide.width(), 96);
  EXPECT_EQ(wide.height(), 16);
  EXPECT_EQ(wide.Pixels()[15 * 96 + 95], 2 + (95 + 15) % 100);
  // Partly outside: black there.
  const PictureValue cut = LayerPicture(-0.0625, 1.75, 0.25, 0.5);  // (-2, 56), 8 x 16
  ASSERT_EQ(cut.width(), 8);
  ASSERT_EQ(cut.height(), 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const int32_t lx = x - 2, ly = 56 + y;
      const uint8_t expected = lx >= 0 && ly < 64 ? 2 + (lx + ly) % 100 : 223;
      ASSERT_EQ(cut.Pixels()[y * 8 + x], expected) << x << "," << y;
    }
  EXPECT_TRUE(LayerPicture(0, 0, 0, 1).IsEmpty());
  EXPECT_TRUE(LayerPicture(0, 0, 1, -1).IsEmpty());
}

// ---- the sampler: a picture of every primitive -------------------------------

// Thick lines fanning out in all four slope cases, circles with one to many
// rings, spheres in a hue and a grey, triangles, outlines and a fill.
void DrawSampler() {
  for (int k = 0; k < 9; ++k) {
    const int32_t w = k + 1;
    DrawLine(40, 100, 40 + 35 * (k % 3 + 1) / 2, 100 + 30 * (k - 4),
             static_cast<uint8_t>(2 + 6 * k), w);
    DrawLine(120, 40 + 8 * k, 150 + 4 * k, 10 + 3 * k, static_cast<uint8_t>(3 + 6 * k), w);
  }
  DrawCircle(190, 150, 1, 0.4, 212);
  DrawCircle(190, 150, 2, 0.75, 80);
  DrawCircle(190, 150, 3.5, 1.1, 134);
  DrawCircle(230, 60, 6, 0.5, 62);
  DrawSphere(60, 30, 44, 2);
  DrawSphere(200, 100, 30, 214);
  DrawSphere(245, 150, 22, 86);
  FillTriangle(5, 170, 70, 185, 30, 130, 170);
  FillTriangle(80, 120, 100, 120, 90, 120, 7);
  DrawRectangle(100, 150, 150, 185, 20, 4);
  DrawRectangle(104, 154, 146, 181, 212, 1);
  FloodFill(120, 165, 110);
  FillBox(160, 5, 200, 25, 44);
  for (int32_t w = 1; w <= 12; w += 3) PenDot(215 + 3 * w, 15, 212, w);
}

// Reads a PNG as 8-bit RGB, rows top first; empty when unreadable.
std::vector<uint8_t> ReadPngRgb(const std::string& path, int32_t* width, int32_t* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *width = static_cast<int32_t>(image.width);
  *height = static_cast<int32_t>(image.height);
  return pixels;
}

TEST_F(DrawingTest, SamplerMatchesItsGoldenPicture) {
  UseScreen(8, 6);
  DrawSampler();
  const std::string golden =
      std::string(KOLVO_SOURCE_DIR) + "/tests/display/golden/drawing_sampler.png";
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(StdPalette.colours);
  // KOLVO_WRITE_GOLDEN=1 writes the picture anew (look at it before keeping it).
  if (const char* write = std::getenv("KOLVO_WRITE_GOLDEN"); write != nullptr && *write == '1') {
    ASSERT_TRUE(WriteFramePng(golden, Screen.layer, Screen.width, Screen.height, palette));
  }
  int32_t w = 0, h = 0;
  const std::vector<uint8_t> expected = ReadPngRgb(golden, &w, &h);
  ASSERT_EQ(w, 256);
  ASSERT_EQ(h, 192);
  int64_t differing = 0;
  for (int32_t r = 0; r < h; ++r)
    for (int32_t x = 0; x < w; ++x) {
      const RgbQuad& c = StdPalette.colours[Layer(x, h - 1 - r)];
      const uint8_t* e = &expected[(static_cast<size_t>(r) * w + x) * 3];
      differing += c.red != e[0] || c.green != e[1] || c.blue != e[2];
    }
  EXPECT_EQ(differing, 0);

  // The writer's own file reads back to the same colours, top row first.
  const std::string written = std::string(KOLVO_BINARY_DIR) + "/drawing_sampler_written.png";
  ASSERT_TRUE(WriteFramePng(written, Screen.layer, Screen.width, Screen.height, palette));
  int32_t w2 = 0, h2 = 0;
  EXPECT_EQ(ReadPngRgb(written, &w2, &h2), expected);
  EXPECT_FALSE(WriteFramePng(std::string(KOLVO_BINARY_DIR) + "/no/such/dir/x.png", Screen.layer,
                             Screen.width, Screen.height, palette));
}

// ---- everything at the edges -------------------------------------------------------

TEST_F(DrawingTest, PrimitivesWhollyOutsideTheLayerChangeNothing) {
  const int32_t far = 1000000;
  for (int32_t w : {1, 5, 12, 20000}) {
    DrawPoint(-far, 10, kInk, w);
    DrawLine(-far, -far, -far + 50, -far + 10, kInk, w);
    DrawRectangle(far, far, far + 10, far + 10, kInk, w);
  }
  FillBox(-far, -far, -10, -10, kInk);
  FillTriangle(200, 0, 300, 10, 250, 60, kInk);
  FillTriangle(-50, 100, 50, 100, 0, 200, kInk);
  DrawCircle(far, far, 3, 1, kInk);
  DrawSphere(-far, 0, 1000, 2);
  DrawDisc(0, -far, 100, kInk);
  EXPECT_TRUE(Inked().empty());
}

}  // namespace
}  // namespace kolvo
