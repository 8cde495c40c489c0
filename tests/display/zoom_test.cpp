#include "display/zoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/frame_buffer.h"
#include "values/palette.h"
#include "tests/support/value_environments.h"
#include "values/program_stacks.h"

// Palette facts used below: index 2 is red (255, 0, 0), 212 white, 223 black,
// 134 pure blue (0, 0, 255), 80 the base green (0, 255, 0).

namespace kolvo {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

const uint8_t* Palette() { return reinterpret_cast<const uint8_t*>(StdPalette.colours); }

class ZoomTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScreen(2, 2); }
  void TearDown() override {
    ReleaseScreen();
    ClearProgramStacks();
  }
  void UseScreen(int32_t w, int32_t h) {
    ReleaseScreen();
    ClearProgramStacks();
    Stacks.maps.PushValue(MapValue(w, h));
    SetupScreen();
    // A frame whose every pixel says where it is.
    for (int32_t y = 0; y < Screen.height; ++y)
      for (int32_t x = 0; x < Screen.width; ++x) Screen.FrameAt(x, y) = Pattern(x, y);
  }
  static uint8_t Pattern(int32_t x, int32_t y) {
    return static_cast<uint8_t>((x * 7 + y * 13) % 251);
  }
  // The pattern at buffer column x and screen row r (from the top).
  uint8_t AtScreen(int32_t x, int32_t r) const { return Pattern(x, Screen.height - 1 - r); }

  static uint8_t BlockPixel(const DisplayBlock& b, int32_t column, int32_t row) {
    return b.top_row[row * b.stride + column];
  }
};

TEST_F(ZoomTest, ScalingTablesAtOneAndAHalf) {
  SetZoom(1.5);
  ASSERT_EQ(Zoom.display_width, 96);
  ASSERT_EQ(Zoom.display_height, 96);
  struct Case {
    int32_t i;
    int32_t xt;
  } xt[] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {21, 31}, {63, 94}};
  for (const auto& c : xt) {
    EXPECT_EQ(Zoom.xt[c.i], c.xt) << c.i;
    EXPECT_EQ(Zoom.yt[c.i], c.xt) << c.i;
  }
  struct Back {
    int32_t j;
    int32_t source;
  } ct[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {94, 62}, {95, 63}};
  for (const auto& c : ct) {
    EXPECT_EQ(Zoom.ct[c.j], c.source) << c.j;
    // Display row i from the top shows screen row `source`: buffer row 63 - it.
    EXPECT_EQ(Zoom.rt[c.j], (63 - c.source) * 64) << c.j;
  }
}

TEST_F(ZoomTest, ZoomedBlockIsWidenedAndPicksNearestPixels) {
  SetZoom(1.5);
  SetDisplayOffset(7, 3);
  DisplayBlock block;
  ASSERT_TRUE(PrepareDisplayBlock(Screen.frame, ChangedRect{10, 5, 20, 9}, Palette(), &block));
  // left = XT[9] = 13, top = YT[4] = 6, right = XT[21] = 31, bottom = YT[10] = 15.
  EXPECT_EQ(block.x, 7 + 13);
  EXPECT_EQ(block.y, 3 + 6);
  EXPECT_EQ(block.width, 18);
  EXPECT_EQ(block.height, 9);
  EXPECT_EQ(block.bits_per_pixel, 8);
  EXPECT_EQ(block.stride, 20);  // rows padded to four bytes
  // Display (13, 6) shows buffer column trunc(13 / 1.5) = 8, screen row 4.
  EXPECT_EQ(BlockPixel(block, 0, 0), AtScreen(8, 4));
  EXPECT_EQ(BlockPixel(block, 17, 8), AtScreen(20, 9));  // (30, 14) / 1.5
  for (int32_t i = 0; i < block.height; ++i)
    for (int32_t j = 0; j < block.width; ++j) {
      ASSERT_EQ(BlockPixel(block, j, i),
                AtScreen(static_cast<int32_t>((13 + j) / 1.5), static_cast<int32_t>((6 + i) / 1.5)))
          << j << "," << i;
    }
}

TEST_F(ZoomTest, BlockEdgesAtTheBufferBorders) {
  SetZoom(1.5);
  struct Case {
    ChangedRect rect;
    int32_t left, top, right, bottom;
  } cases[] = {
      {{0, 0, 64, 64}, 0, 0, 96, 96},      // whole buffer
      {{0, 0, 1, 1}, 0, 0, 3, 3},          // right = XT[2]
      {{40, 30, 63, 63}, 58, 43, 96, 96},  // ending at width - 1 reaches the edge
      {{62, 62, 64, 64}, 91, 91, 96, 96},
  };
  for (const Case& c : cases) {
    DisplayBlock block;
    ASSERT_TRUE(PrepareDisplayBlock(Screen.frame, c.rect, Palette(), &block));
    EXPECT_EQ(block.x, c.left);
    EXPECT_EQ(block.y, c.top);
    EXPECT_EQ(block.x + block.width, c.right);
    EXPECT_EQ(block.y + block.height, c.bottom);
  }
}

TEST_F(ZoomTest, HalfSizeAveragesFourPixelsInTrueColour) {
  // Each 2 x 2 block of the screen: red and white on top, black and blue
  // below (screen rows from the top).
  for (int32_t r = 0; r < 64; ++r)
    for (int32_t x = 0; x < 64; ++x) {
      const bool top = r % 2 == 0;
      const bool left = x % 2 == 0;
      Screen.FrameAt(x, 63 - r) = top ? (left ? 2 : 212) : (left ? 223 : 134);
    }
  Screen.FrameAt(62, 0) = 80;  // bottom-right block: green instead of black
  SetZoom(0.5);
  ASSERT_TRUE(Zoom.IsHalf());
  DisplayBlock block;
  ASSERT_TRUE(PrepareDisplayBlock(Screen.frame, ChangedRect{0, 0, 64, 64}, Palette(), &block));
  EXPECT_EQ(block.bits_per_pixel, 32);
  EXPECT_EQ(block.width, 32);
  EXPECT_EQ(block.height, 32);
  EXPECT_EQ(block.stride, 32 * 4);
  const uint8_t* first = block.top_row;
  // blue (0 + 255 + 0 + 255) >> 2, green (0 + 255 + 0 + 0) >> 2, red (255 + 255) >> 2.
  EXPECT_EQ(first[0], 127);
  EXPECT_EQ(first[1], 63);
  EXPECT_EQ(first[2], 127);
  EXPECT_EQ(first[3], 0);
  const uint8_t* last = block.top_row + 31 * block.stride + 31 * 4;
  EXPECT_EQ(last[0], 127);
  EXPECT_EQ(last[1], (255 + 255) >> 2);
  EXPECT_EQ(last[2], 127);
}

TEST_F(ZoomTest, OtherReductionsPickSinglePixels) {
  SetZoom(0.75);
  ASSERT_FALSE(Zoom.IsHalf());
  ASSERT_EQ(Zoom.display_width, 48);
  DisplayBlock block;
  ASSERT_TRUE(PrepareDisplayBlock(Screen.frame, ChangedRect{0, 0, 64, 64}, Palette(), &block));
  EXPECT_EQ(block.bits_per_pixel, 8);
  EXPECT_EQ(block.width, 48);
  for (int32_t i = 0; i < 48; ++i)
    for (int32_t j = 0; j < 48; ++j) {
      ASSERT_EQ(BlockPixel(block, j, i),
                AtScreen(static_cast<int32_t>(j / 0.75), static_cast<int32_t>(i / 0.75)));
    }
}

TEST_F(ZoomTest, ZoomOneHandsOutTheFrameRows) {
  SetZoom(1.0);
  SetDisplayOffset(-4, 6);
  DisplayBlock block;
  ASSERT_TRUE(PrepareDisplayBlock(Screen.frame, ChangedRect{3, 10, 9, 12}, Palette(), &block));
  EXPECT_EQ(block.x, -1);
  EXPECT_EQ(block.y, 16);
  EXPECT_EQ(block.width, 6);
  EXPECT_EQ(block.height, 2);
  EXPECT_EQ(block.stride, -64);
  EXPECT_EQ(BlockPixel(block, 0, 0), AtScreen(3, 10));
  EXPECT_EQ(BlockPixel(block, 5, 1), AtScreen(8, 11));
}

TEST_F(ZoomTest, NothingToBlit) {
  SetZoom(1.0);
  DisplayBlock block;
  EXPECT_FALSE(PrepareDisplayBlock(Screen.frame, ChangedRect{64, 64, 0, 0}, Palette(), &block));
  EXPECT_FALSE(PrepareDisplayBlock(Screen.frame, ChangedRect{5, 5, 5, 9}, Palette(), &block));
  // At 1/32 a small rectangle inside translates to no display pixel.
  SetZoom(1.0 / 32);
  ASSERT_EQ(Zoom.display_width, 2);
  EXPECT_FALSE(PrepareDisplayBlock(Screen.frame, ChangedRect{0, 0, 1, 1}, Palette(), &block));
  EXPECT_TRUE(PrepareDisplayBlock(Screen.frame, ChangedRect{0, 0, 64, 64}, Palette(), &block));
}

TEST_F(ZoomTest, TablesAreRebuiltOnlyForANewDisplaySize) {
  SetZoom(1.03125);  // 64 -> 66
  ASSERT_EQ(Zoom.display_width, 66);
  const int32_t ct65 = Zoom.ct[65];
  EXPECT_EQ(ct65, 63);
  SetZoom(1.0390625);  // 66.5 rounds to 66 (ties to even): same size, old tables
  EXPECT_EQ(Zoom.zoom, 1.0390625);
  EXPECT_EQ(Zoom.display_width, 66);
  EXPECT_EQ(Zoom.xt[63], 64);  // still trunc(63 x 1.03125)
  SetZoom(1.046875);           // 67
  EXPECT_EQ(Zoom.display_width, 67);
  EXPECT_EQ(Zoom.xt[63], 65);  // trunc(65.95)
}

}  // namespace
}  // namespace kolvo
