/*
 * Computes the fixed palette from a short list of base hues and a grey ramp, derives the colour
 * and shade tables from it, and maps arbitrary colours back to palette indices. The results live
 * in global tables that the lookups read, so the palette has to be in place before the
 * index-to-colour table is built from it. Colour matching goes through one helper that uses the
 * unpacked lookup table when there is one and otherwise searches the palette. Importing a foreign
 * colour table overwrites a single shared translation table, which holds the latest result only.
 */
#include "values/palette.h"

#include <array>
#include <cstdlib>

namespace kolvo {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kTransparentMarker{149, 34, 140};
constexpr Rgb kShadowMarker{97, 30, 111};

// The index ranges must join up: 2 + 35 * 6 = 212 is the first grey, and 212 + 12 - 1 = 223 is
// both the last grey and black.
constexpr int kHueCount = 35;
constexpr int kShadesPerHue = 6;
constexpr int kFirstHueIndex = 2;
constexpr int kFirstGreyIndex = 212;
constexpr int kGreyCount = 12;
constexpr int kBlackIndex = 223;

// Base (brightest) colour of each hue.
constexpr std::array<Rgb, kHueCount> kHueBase{{
    {255, 0, 0},     {255, 72, 72},   {255, 116, 116}, {255, 166, 158}, {255, 220, 210},
    {255, 114, 0},   {255, 198, 150}, {255, 182, 0},   {255, 192, 96},  {255, 255, 0},
    {255, 255, 128}, {255, 255, 192}, {178, 255, 0},   {0, 255, 0},     {128, 255, 128},
    {192, 255, 192}, {0, 255, 146},   {138, 255, 222}, {0, 255, 255},   {0, 186, 255},
    {124, 222, 255}, {0, 128, 255},   {0, 0, 255},     {72, 80, 255},   {128, 144, 255},
    {154, 192, 255}, {210, 238, 255}, {114, 0, 255},   {174, 0, 255},   {198, 162, 255},
    {255, 0, 255},   {255, 128, 255}, {255, 0, 138},   {255, 128, 192}, {255, 186, 210},
}};

// Darker shades 1..5 of a hue, in 256ths of the base colour.
constexpr std::array<int, kShadesPerHue - 1> kShadeFactors{216, 176, 132, 88, 44};

// RgbQuad stores blue first, hence the swapped order.
constexpr RgbQuad Quad(Rgb c) { return RgbQuad{c.b, c.g, c.r, 0}; }

constexpr StdPaletteBlock MakeStdPaletteBlock() {
  StdPaletteBlock block{};
  block.header.size = 40;
  block.header.width = 32;
  block.header.height = 32;
  block.header.planes = 1;
  block.header.bit_count = 8;
  block.header.compression = 0;
  // clr_used stays 0, which for an 8-bit bitmap means a full table of 256 entries, matching the
  // colours array.
  block.header.clr_important = kPaletteColours;
  block.colours[0] = Quad(kTransparentMarker);
  block.colours[1] = Quad(kShadowMarker);
  for (int h = 0; h < kHueCount; ++h) {
    const Rgb base = kHueBase[h];
    const int first = kFirstHueIndex + kShadesPerHue * h;
    block.colours[first] = Quad(base);
    for (int k = 1; k < kShadesPerHue; ++k) {
      // Integer division truncates: the first hue, with red 255, gives 215, 175, 131, 87 and 43 at
      // indices 3 to 7.
      const int f = kShadeFactors[k - 1];
      block.colours[first + k] = Quad(Rgb{static_cast<uint8_t>(base.r * f / 256),
                                          static_cast<uint8_t>(base.g * f / 256),
                                          static_cast<uint8_t>(base.b * f / 256)});
    }
  }
  for (int j = 0; j < kGreyCount; ++j) {
    // Runs from 2805 / 11 = 255 at j = 0 down to 0 at j = 11; steps between are truncated, as in
    // 2550 / 11 = 231.
    const auto v = static_cast<uint8_t>((2805 - 255 * j) / 11);
    block.colours[kFirstGreyIndex + j] = Quad(Rgb{v, v, v});
  }
  return block;  // entries 224..255 stay zero
}

// Bit replication from 6 to 8 bits, as the lookup table's rule defines it.
constexpr int Expand6(uint8_t v) { return v * 4 + v / 16; }

}  // namespace

// Constant-initialised so that tools and early code see the palette even before
// start-up runs BuildStdPalette (which restores it, the blit fields included).
constinit StdPaletteBlock StdPalette = MakeStdPaletteBlock();
uint32_t IndexToColorTable[256];
uint8_t ShadeTable[256];
uint8_t ImportTranslationTable[256];
uint8_t* ColorLookupTable = nullptr;
void (*ColorLookupUnpacker)() = nullptr;

const uint8_t* UnpackDeferredColorLookup() {
  if (ColorLookupUnpacker != nullptr) {
    void (*unpack)() = ColorLookupUnpacker;
    // Cleared before the call, so a colour lookup made during unpacking does not start it again,
    // and later calls just return the table pointer.
    ColorLookupUnpacker = nullptr;
    unpack();
  }
  return ColorLookupTable;
}

void BuildStdPalette() { StdPalette = MakeStdPaletteBlock(); }

void BuildIndexToColorTable() {
  // The two markers get special colour numbers instead of their palette colours; ColorToIndex
  // turns these back into 0 and 1.
  IndexToColorTable[0] = kColorTransparent;
  IndexToColorTable[1] = kColorShadow;
  for (int i = 2; i < kPaletteColours; ++i) {
    const RgbQuad& q = StdPalette.colours[i];
    // Red is the low byte: yellow, 255, 255, 0, becomes 255 + 65280 = 65535.
    IndexToColorTable[i] = q.red + 256u * q.green + 65536u * q.blue;
  }
  for (int i = kPaletteColours; i < 256; ++i) IndexToColorTable[i] = 0;
}

void BuildShadeTable() {
  // Black is the default for whatever the loops below leave alone, the markers and unused entries
  // included. Black maps to itself, so repeated shading ends there: 2, 3, 4, 5, 6, 7, 223.
  for (int i = 0; i < 256; ++i) ShadeTable[i] = kBlackIndex;
  for (int h = 0; h < kHueCount; ++h) {
    const int first = kFirstHueIndex + kShadesPerHue * h;
    for (int k = 0; k < kShadesPerHue - 1; ++k) ShadeTable[first + k] = static_cast<uint8_t>(first + k + 1);
    // the darkest shade stays at black
  }
  // The grey ramp darkens two steps at a time; 217 and the last three go to black.
  for (int i : {212, 213, 214, 215, 216, 218, 219, 220}) ShadeTable[i] = static_cast<uint8_t>(i + 2);
}

uint8_t NearestPaletteIndex(uint8_t r6, uint8_t g6, uint8_t b6) {
  const int r = Expand6(r6 & 63);
  const int g = Expand6(g6 & 63);
  const int b = Expand6(b6 & 63);
  int best_index = kFirstHueIndex;
  int best_distance = 1 << 30;
  // The search starts after the markers, so an ordinary colour is never answered with the
  // transparent or shadow index.
  for (int i = kFirstHueIndex; i < kPaletteColours; ++i) {
    const RgbQuad& q = StdPalette.colours[i];
    const int d = std::abs(q.red - r) + std::abs(q.green - g) + std::abs(q.blue - b);
    if (d < best_distance) {  // strict: the lowest index wins a tie
      best_distance = d;
      best_index = i;
    }
  }
  return static_cast<uint8_t>(best_index);
}

namespace {

uint8_t LookUp(uint8_t red, uint8_t green, uint8_t blue) {
  // Dropping the low two bits makes neighbouring colours share an entry. Red 255, green 128, blue
  // 0 become 63, 32, 0 and read entry 32 * 64 + 63 = 2111.
  const uint8_t r6 = red >> 2, g6 = green >> 2, b6 = blue >> 2;
  // Before the table is unpacked (tools, early start-up) its rule answers instead.
  const uint8_t* table = ColorLookup();
  if (table == nullptr) return NearestPaletteIndex(r6, g6, b6);
  return table[b6 * 4096 + g6 * 64 + r6];
}

}  // namespace

uint8_t ColorToIndex(uint32_t color_number) {
  // Whole ranges count as markers, not just the two constants. The order matters, since
  // transparent numbers would also pass the shadow test. Below both ranges the top byte is
  // ignored.
  if (color_number >= 0x80000000u) return 0;
  if (color_number >= 0x60000000u) return 1;
  return LookUp(static_cast<uint8_t>(color_number), static_cast<uint8_t>(color_number >> 8),
                static_cast<uint8_t>(color_number >> 16));
}

void TranslateColorTable(const RgbQuad* table, int count) {
  // A rejected call keeps the translation of the previous one.
  if (count < 1 || count > 256 || table == nullptr) return;
  const auto same = [](const RgbQuad& a, const RgbQuad& b) {
    // The reserved byte counts as well: a marker colour whose reserved byte is not 0 is matched
    // like any other colour.
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.reserved == b.reserved;
  };
  for (int i = 0; i < count; ++i) {
    const RgbQuad& c = table[i];
    // Markers are recognised by exact equality before the nearest-colour step, which would turn
    // them into a visible colour.
    if (same(c, StdPalette.colours[0])) {
      ImportTranslationTable[i] = 0;
    } else if (same(c, StdPalette.colours[1])) {
      ImportTranslationTable[i] = 1;
    } else {
      ImportTranslationTable[i] = LookUp(c.red, c.green, c.blue);
    }
  }
  // Pixels whose index lies beyond the foreign table come out black rather than using entries left
  // from an earlier import.
  for (int i = count; i < 256; ++i) ImportTranslationTable[i] = kBlackIndex;
}

}  // namespace kolvo
