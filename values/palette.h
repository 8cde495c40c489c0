#pragma once
// The fixed 8-bit palette and the colour tables built from it at start-up.
// Index 0 is the transparent marker, 1 the shadow marker, 2..223 colours.
#include <cstdint>

namespace kolvo {

constexpr int kPaletteColours = 224;
constexpr int kColorLookupSize = 64 * 64 * 64;  // 262144
constexpr uint32_t kColorTransparent = 0xFF000000u;
constexpr uint32_t kColorShadow = 0x70000000u;

struct RgbQuad {
  uint8_t blue, green, red, reserved;
};

// Laid out as a 40-byte device-independent bitmap info header.
struct BitmapInfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bit_count;
  uint32_t compression;
  uint32_t size_image;
  int32_t x_pels_per_meter;
  int32_t y_pels_per_meter;
  uint32_t clr_used;
  uint32_t clr_important;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct StdPaletteBlock {
  BitmapInfoHeader header;
  RgbQuad colours[256];
};

extern StdPaletteBlock StdPalette;
extern uint32_t IndexToColorTable[256];
extern uint8_t ShadeTable[256];
extern uint8_t ImportTranslationTable[256];
// 262144 bytes, index b6 * 4096 + g6 * 64 + r6; unpacked at start-up.
extern uint8_t* ColorLookupTable;
// Start-up may leave the unpacking to the first colour lookup (most runs
// never convert a colour, and the table costs a quarter megabyte of pages):
// it sets this, and ColorLookup() calls it once. A bad resource ends the run
// inside it, as it would at start-up.
extern void (*ColorLookupUnpacker)();
// ColorLookupTable, unpacked first if start-up deferred it; nullptr when no
// table is there and none is to come.
const uint8_t* UnpackDeferredColorLookup();
inline const uint8_t* ColorLookup() {
  return ColorLookupTable != nullptr ? ColorLookupTable : UnpackDeferredColorLookup();
}

// Builders, called by start-up in this order (the lookup table is unpacked
// between the palette and the IndexToColor table).
void BuildStdPalette();
void BuildIndexToColorTable();
void BuildShadeTable();

// The lookup table's defining rule: nearest of indices 2..223 by the sum of
// absolute channel differences, lowest index on a tie (channels bit-replicated
// from 6 to 8 bits). Used by the build step that makes the shipped stream and
// by the test that checks the unpacked table.
uint8_t NearestPaletteIndex(uint8_t r6, uint8_t g6, uint8_t b6);

uint8_t ColorToIndex(uint32_t color_number);
inline uint32_t IndexToColor(uint8_t index) { return IndexToColorTable[index]; }
inline uint8_t Shade(uint8_t index) { return ShadeTable[index]; }

// Fills ImportTranslationTable for a foreign colour table of `count` entries
// (1..256; other counts leave the table untouched).
void TranslateColorTable(const RgbQuad* table, int count);

}  // namespace kolvo
