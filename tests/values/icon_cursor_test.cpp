#include "values/icon_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/little_endian.h"
#include "values/palette.h"
#include "tests/support/value_environments.h"

namespace kolvo {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

bool Bit(const std::array<uint8_t, kCursorPlaneBytes>& plane, int cursor_row, int col) {
  return (plane[cursor_row * 4 + col / 8] >> (7 - col % 8)) & 1;
}


TEST(CursorPlanes, AllTransparentIconGivesAnInvisibleCursorWithCentredHotSpot) {
  const CursorPlanes planes = MakeCursorPlanes(IconValue());
  for (int i = 0; i < kCursorPlaneBytes; ++i) {
    EXPECT_EQ(planes.and_plane[i], 0xFF) << i;
    EXPECT_EQ(planes.xor_plane[i], 0x00) << i;
  }
  EXPECT_EQ(planes.hot_x, 16);
  EXPECT_EQ(planes.hot_y, 16);
}

// One pixel of colour c at stored row r, column x, on colour 0: its two bits
// land in cursor row 31 - r, and colours 50..211 take the hot spot there.
TEST(CursorPlanes, EachColourRangeAndTheHotSpotOfALonePixel) {
  struct Case {
    int stored_row, col;
    uint8_t colour;
    bool and_bit, xor_bit;
    int hot_x, hot_y;
  };
  const Case cases[] = {
      {31, 0, 56, true, true, 1, 0},      // top-left
      {0, 0, 56, true, true, 1, 31},      // bottom-left
      {10, 7, 1, true, true, 16, 16},     // shadow inverts, no hot spot
      {10, 7, 49, true, true, 16, 16},    // last colour below the hot-spot range
      {10, 7, 50, true, true, 8, 21},
      {10, 7, 62, true, true, 8, 21},
      {20, 31, 63, false, true, 32, 11},  // (63 - 2) mod 6 = 1: bright, white
      {20, 31, 66, false, false, 32, 11}, // (66 - 2) mod 6 = 4: dark, black
      {20, 31, 64, false, true, 32, 11},
      {20, 31, 65, false, false, 32, 11}, // (65 - 2) mod 6 = 3
      {20, 31, 127, false, false, 32, 11},
      {5, 9, 128, true, false, 10, 26},   // transparent, still the hot spot
      {5, 9, 211, true, false, 10, 26},
      {5, 9, 212, false, true, 16, 16},   // light grey: white
      {5, 9, 217, false, true, 16, 16},
      {5, 9, 218, false, false, 16, 16},  // dark grey: black
      {5, 9, 223, false, false, 16, 16},
      {5, 9, 255, false, false, 16, 16},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(kIconPixels, 0);
    pixels[c.stored_row * 32 + c.col] = c.colour;
    const CursorPlanes planes = MakeCursorPlanes(pixels.data());
    const int cursor_row = 31 - c.stored_row;
    SCOPED_TRACE(::testing::Message() << "colour " << int{c.colour} << " at stored row "
                                      << c.stored_row << ", column " << c.col);
    EXPECT_EQ(Bit(planes.and_plane, cursor_row, c.col), c.and_bit);
    EXPECT_EQ(Bit(planes.xor_plane, cursor_row, c.col), c.xor_bit);
    EXPECT_EQ(planes.hot_x, c.hot_x);
    EXPECT_EQ(planes.hot_y, c.hot_y);
    // Every other pixel is transparent.
    int set_and = 0, set_xor = 0;
    for (int i = 0; i < kCursorPlaneBytes; ++i) {
      set_and += __builtin_popcount(planes.and_plane[i]);
      set_xor += __builtin_popcount(planes.xor_plane[i]);
    }
    EXPECT_EQ(set_and, 1023 + (c.and_bit ? 1 : 0));
    EXPECT_EQ(set_xor, c.xor_bit ? 1 : 0);
  }
}

TEST(CursorPlanes, TopMostRowWinsTheHotSpotAndItsRightMostPixel) {
  std::vector<uint8_t> pixels(kIconPixels, 0);
  pixels[5 * 32 + 30] = 100;   // low row
  pixels[20 * 32 + 3] = 100;   // higher row, left
  pixels[20 * 32 + 10] = 150;  // higher row, right
  pixels[25 * 32 + 20] = 49;   // higher still, but outside the range
  pixels[26 * 32 + 4] = 215;
  const CursorPlanes planes = MakeCursorPlanes(pixels.data());
  EXPECT_EQ(planes.hot_x, 11);
  EXPECT_EQ(planes.hot_y, 11);
}

TEST(IconFile, LayoutOfTheOneImageIconFile) {
  std::vector<uint8_t> pixels(kIconPixels);
  for (int i = 0; i < kIconPixels; ++i) pixels[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i % 224);
  const auto file = MakeIconFile(pixels.data(), StdPalette);
  static_assert(std::tuple_size_v<decltype(file)> == 2238);
  const uint8_t* p = file.data();

  struct Field {
    int offset, size;
    uint32_t value;
  };
  const Field fields[] = {
      {0, 2, 0},   {2, 2, 1},    {4, 2, 1},     {6, 1, 32},  {7, 1, 32}, {8, 1, 0},
      {9, 1, 0},   {10, 2, 0},   {12, 2, 0},    {14, 4, 2216}, {18, 4, 22}, {22, 4, 40},
      {26, 4, 32}, {30, 4, 64},  {34, 2, 1},    {36, 2, 8},  {38, 4, 0}, {42, 4, 1024},
      {46, 4, 0},  {50, 4, 0},   {54, 4, 0},    {58, 4, 0},
  };
  for (const Field& f : fields) {
    const uint32_t got = f.size == 1 ? p[f.offset] : f.size == 2 ? ReadU16(p + f.offset) : ReadU32(p + f.offset);
    EXPECT_EQ(got, f.value) << "offset " << f.offset;
  }
  // Colour table: entry 0 black although the palette's entry 0 is not.
  ASSERT_NE(StdPalette.colours[0].red, 0);
  EXPECT_EQ(ReadU32(p + 62), 0u);
  for (int i = 1; i < 256; ++i) {
    const uint8_t* entry = p + 62 + 4 * i;
    EXPECT_EQ(entry[0], StdPalette.colours[i].blue) << i;
    EXPECT_EQ(entry[1], StdPalette.colours[i].green) << i;
    EXPECT_EQ(entry[2], StdPalette.colours[i].red) << i;
    EXPECT_EQ(entry[3], 0) << i;
  }
  EXPECT_EQ(std::memcmp(p + 1086, pixels.data(), kIconPixels), 0);
  // Mask: bottom row first like the pixels, 4 bytes a row, leftmost pixel in
  // the most significant bit, set where the pixel is transparent.
  for (int row = 0; row < 32; ++row) {
    for (int col = 0; col < 32; ++col) {
      const bool bit = (p[2110 + row * 4 + col / 8] >> (7 - col % 8)) & 1;
      EXPECT_EQ(bit, pixels[row * 32 + col] == 0) << row << "," << col;
    }
  }
}

TEST(IconFile, MadeFromAnIconValueUsesItsExpandedPixels) {
  IconValue icon;
  uint8_t* pixels = icon.MutablePixels();
  std::memset(pixels, 212, kIconPixels);
  pixels[33] = 0;
  const auto file = MakeIconFile(icon, StdPalette);
  EXPECT_EQ(file[1086 + 33], 0);
  EXPECT_EQ(file[1086 + 34], 212);
  EXPECT_EQ(file[2110 + 4], 0x40);  // stored row 1, column 1
  EXPECT_EQ(file[2110], 0x00);
}

}  // namespace
}  // namespace kolvo
