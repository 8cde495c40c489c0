/*
 * Checks the standard colour palette and the lookups built on it, from the bitmap header and its
 * 256 entries to the conversions between indices, 32-bit colours and imported colour tables. The
 * tests share global tables that are built once, so a test that changes one has to leave it fit
 * for the next. Expected values are written out as literals where possible, which keeps them
 * independent of the code under test. The later lookup tests rest on the entries that the earlier
 * ones pin down.
 */
#include "values/palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/color_table_setup.h"
#include "base/memory_manager.h"

namespace kolvo {
namespace {

class Palette : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. A failed ASSERT returns from here at once, so
  // the builders after it do not run.
  static void SetUpTestSuite() {
    ASSERT_TRUE(memory::Initialise());
    BuildStdPalette();
    ASSERT_TRUE(UnpackColorLookupTable());
    BuildIndexToColorTable();
    BuildShadeTable();
  }
};

struct Rgb {
  int r, g, b;
};

void ExpectEntry(int index, Rgb want) {
  const RgbQuad& q = StdPalette.colours[index];
  EXPECT_EQ(q.red, want.r) << "index " << index;
  EXPECT_EQ(q.green, want.g) << "index " << index;
  EXPECT_EQ(q.blue, want.b) << "index " << index;
  EXPECT_EQ(q.reserved, 0) << "index " << index;
}

TEST_F(Palette, BlockStartsWithAnEightBitBitmapHeader) {
  const BitmapInfoHeader& h = StdPalette.header;
  EXPECT_EQ(h.size, 40u);
  EXPECT_EQ(h.width, 32);
  EXPECT_EQ(h.height, 32);
  EXPECT_EQ(h.planes, 1);
  EXPECT_EQ(h.bit_count, 8);
  EXPECT_EQ(h.compression, 0u);
  EXPECT_EQ(h.size_image, 0u);
  EXPECT_EQ(h.x_pels_per_meter, 0);
  EXPECT_EQ(h.y_pels_per_meter, 0);
  EXPECT_EQ(h.clr_used, 0u);
  // Indices 0..223 carry meaning; 224..255 are black filler, as GreyRampAndUnusedEntries checks.
  EXPECT_EQ(h.clr_important, 224u);
  // The colours follow the header directly, as a bitmap header expects.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&StdPalette.colours[0]) - reinterpret_cast<const uint8_t*>(&StdPalette),
            40);
  EXPECT_EQ(sizeof(StdPaletteBlock), 40u + 256u * 4u);
}

TEST_F(Palette, BuildRestoresFieldsThatBlitsOverwrite) {
  StdPalette.header.width = 640;
  StdPalette.header.height = -480;
  // Rebuilding over a block already in use must work, and it also leaves the header restored for
  // other tests.
  BuildStdPalette();
  EXPECT_EQ(StdPalette.header.width, 32);
  EXPECT_EQ(StdPalette.header.height, 32);
}

TEST_F(Palette, EntriesOfMarkersHuesAndShades) {
  // Hue h, shade s sits at 2 + 6 * h + s, so 141 is hue 23, shade 1. The rounded reds do not give
  // the exact shade factor: 72 * 131 / 255 is 36.99, yet entry 11 holds 37.
  const std::vector<std::pair<int, Rgb>> entries = {
      {0, {149, 34, 140}},  {1, {97, 30, 111}},
      // hue 0, every shade
      {2, {255, 0, 0}},     {3, {215, 0, 0}},    {4, {175, 0, 0}},    {5, {131, 0, 0}},
      {6, {87, 0, 0}},      {7, {43, 0, 0}},
      // hue 1: each component is floored on its own
      {8, {255, 72, 72}},   {9, {215, 60, 60}},  {10, {175, 49, 49}}, {11, {131, 37, 37}},
      {12, {87, 24, 24}},   {13, {43, 12, 12}},
      {134, {0, 0, 255}},   {140, {72, 80, 255}}, {141, {60, 67, 215}},
      {206, {255, 186, 210}}, {211, {43, 31, 36}},
  };
  for (const auto& [index, rgb] : entries) ExpectEntry(index, rgb);
}

TEST_F(Palette, GreyRampAndUnusedEntries) {
  // Step j is 255 * (11 - j) / 11 rounded down, for example 231.8 to 231 for j = 1.
  const int greys[12] = {255, 231, 208, 185, 162, 139, 115, 92, 69, 46, 23, 0};
  for (int j = 0; j < 12; ++j) ExpectEntry(212 + j, {greys[j], greys[j], greys[j]});
  for (int i = 224; i < 256; ++i) ExpectEntry(i, {0, 0, 0});
}

TEST_F(Palette, IndexToColor) {
  // Results are laid out as 0x00BBGGRR: entry 141 has blue 215, green 67, red 60, giving 0xD7433C.
  // Indices 0 and 1 give marker values instead of their stored RGB.
  const std::vector<std::pair<int, uint32_t>> cases = {
      {0, 0xFF000000u}, {1, 0x70000000u}, {2, 0x0000FFu},   {134, 0xFF0000u}, {141, 0xD7433Cu},
      {212, 0xFFFFFFu}, {223, 0u},        {224, 0u},        {250, 0u},        {255, 0u},
  };
  for (const auto& [index, colour] : cases) {
    EXPECT_EQ(IndexToColor(static_cast<uint8_t>(index)), colour) << "index " << index;
  }
}

TEST_F(Palette, ShadeGoesOneStepDarker) {
  // A hue's last shade goes to black (223). Greys move two steps and stop at 223, except 217,
  // which goes straight there; (217 - 2) % 6 is 5, as for the last shades 7 and 211.
  const std::vector<std::pair<int, int>> cases = {
      {0, 223},   {1, 223},   {2, 3},     {6, 7},     {7, 223},   {8, 9},     {205, 223},
      {206, 207}, {210, 211}, {211, 223}, {212, 214}, {213, 215}, {214, 216}, {215, 217},
      {216, 218}, {217, 223}, {218, 220}, {219, 221}, {220, 222}, {221, 223}, {222, 223},
      {223, 223}, {224, 223}, {255, 223},
  };
  for (const auto& [index, darker] : cases) {
    EXPECT_EQ(Shade(static_cast<uint8_t>(index)), darker) << "index " << index;
  }
}

TEST_F(Palette, NearestPaletteIndex) {
  struct Case {
    int r6, g6, b6, index;
  };
  const std::vector<Case> cases = {
      {63, 63, 63, 212},  // white
      {0, 0, 0, 223},     // black
      {63, 0, 0, 2},      // pure red
      {0, 0, 63, 134},    // pure blue
      // 60 widens to 243, 12 from both 255 (212) and 231 (213): the lower index wins
      {60, 60, 60, 212},
      {59, 59, 59, 213},  // 239 is nearer 231
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestPaletteIndex(static_cast<uint8_t>(c.r6), static_cast<uint8_t>(c.g6), static_cast<uint8_t>(c.b6)),
              c.index)
        << c.r6 << "," << c.g6 << "," << c.b6;
  }
}

TEST_F(Palette, ColorToIndexWithTheTableAndWithoutIt) {
  // The top byte decides first: 0x80 and up is transparent, 0x60..0x7F is shadow, and lower values
  // leave the choice to the RGB part.
  const std::vector<std::pair<uint32_t, int>> cases = {
      {0xFF000000u, 0}, {0x80000000u, 0}, {0xFFFFFFFFu, 0},  // transparent, -1 included
      {0x7FFFFFFFu, 1}, {0x70000000u, 1}, {0x60000000u, 1},  // shadow
      {0x5FFFFFFFu, 212},  // top byte ignored: white
      {0x00FF0000u, 134}, {0x000000FFu, 2}, {0u, 223},
      {0x00F3F3F3u, 212},  // 243 falls to the 6-bit value 60
      {0x00EFEFEFu, 213},
  };
  uint8_t* const table = ColorLookupTable;
  // Without a table both passes below would take the null route and compare nothing new.
  ASSERT_NE(table, nullptr);
  for (const bool with_table : {true, false}) {
    ColorLookupTable = with_table ? table : nullptr;
    for (const auto& [colour, index] : cases) {
      EXPECT_EQ(ColorToIndex(colour), index) << std::hex << colour << (with_table ? " table" : " rule");
    }
  }
  // TranslateColorTable indexes this pointer directly. The loop uses EXPECT, not ASSERT, so a
  // mismatch still reaches this line.
  ColorLookupTable = table;
}

TEST_F(Palette, TranslateColorTable) {
  const RgbQuad transparent = StdPalette.colours[0];
  const RgbQuad shadow = StdPalette.colours[1];
  RgbQuad almost_shadow = shadow;
  almost_shadow.reserved = 1;  // the whole 32 bits must match
  // The lookup index puts blue highest and red lowest, six bits each: 27 * 4096 + 7 * 64 + 24 =
  // 111064 for the near-shadow entry.
  const std::vector<std::pair<RgbQuad, int>> entries = {
      {transparent, 0},
      {shadow, 1},
      {almost_shadow, ColorLookupTable[(111 >> 2) * 4096 + (30 >> 2) * 64 + (97 >> 2)]},
      {RgbQuad{255, 255, 255, 0}, 212},
      {RgbQuad{255, 0, 0, 0}, 134},  // blue, green, red order
      {RgbQuad{0, 0, 255, 0}, 2},
      {RgbQuad{0, 0, 0, 0}, 223},
      {RgbQuad{243, 243, 243, 7}, 212},
  };
  std::vector<RgbQuad> table(16, RgbQuad{0, 255, 0, 0});
  for (size_t i = 0; i < entries.size(); ++i) table[i] = entries[i].first;
  const uint8_t green = ColorToIndex(0x00FF00u);

  TranslateColorTable(table.data(), 16);
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(ImportTranslationTable[i], entries[i].second) << "entry " << i;
  for (size_t i = entries.size(); i < 16; ++i) EXPECT_EQ(ImportTranslationTable[i], green) << "entry " << i;
  // Positions past the given count must become black, not keep earlier contents.
  for (int i = 16; i < 256; ++i) EXPECT_EQ(ImportTranslationTable[i], 223) << "position " << i;

  // A full table leaves nothing to fill; counts outside 1..256 change nothing.
  std::vector<RgbQuad> full(256, RgbQuad{255, 255, 255, 0});
  // Fills all positions with 212, so a write made by a bad count would show up.
  TranslateColorTable(full.data(), 256);
  for (int bad : {0, -1, 257}) {
    TranslateColorTable(table.data(), bad);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ImportTranslationTable[i], 212) << "count " << bad << " position " << i;
  }
}

}  // namespace
}  // namespace kolvo
