#include "values/icon_cursor.h"

#include <cstring>

#include "base/little_endian.h"

namespace kolvo {
namespace {

struct CursorBits {
  bool and_bit;
  bool xor_bit;
};

// How each palette index looks in a two-plane cursor: the dark hues invert
// the screen, the mid hues give white or black by brightness, the rest of
// the hues stay transparent, light greys are white and dark greys black.
CursorBits CursorBitsOf(uint8_t c) {
  if (c == 0) return {true, false};
  if (c <= 62) return {true, true};
  if (c <= 127) return {false, (c - 2) % 6 < 3};
  if (c <= 211) return {true, false};
  if (c <= 217) return {false, true};
  return {false, false};
}

}  // namespace

CursorPlanes MakeCursorPlanes(const uint8_t* pixels) {
  CursorPlanes planes{};
  planes.hot_x = 16;
  planes.hot_y = 16;
  for (int stored_row = 0; stored_row < kIconSide; ++stored_row) {
    const int cursor_row = kIconSide - 1 - stored_row;
    for (int col = 0; col < kIconSide; ++col) {
      const uint8_t c = pixels[stored_row * kIconSide + col];
      const CursorBits bits = CursorBitsOf(c);
      const int byte = cursor_row * 4 + col / 8;
      const auto mask = static_cast<uint8_t>(0x80 >> (col % 8));
      if (bits.and_bit) planes.and_plane[byte] |= mask;
      if (bits.xor_bit) planes.xor_plane[byte] |= mask;
      // The walk goes upwards, so the top-most row with such a pixel wins,
      // and within it the right-most pixel.
      if (c >= 50 && c <= 211) {
        planes.hot_x = col + 1;
        planes.hot_y = cursor_row;
      }
    }
  }
  return planes;
}

CursorPlanes MakeCursorPlanes(const IconValue& icon) { return MakeCursorPlanes(icon.Pixels()); }

std::array<uint8_t, kIconFileSize> MakeIconFile(const uint8_t* pixels,
                                                const StdPaletteBlock& palette) {
  std::array<uint8_t, kIconFileSize> file{};
  uint8_t* p = file.data();
  // Icon directory with its one entry.
  WriteU16(p + 0, 0);
  WriteU16(p + 2, 1);
  WriteU16(p + 4, 1);
  p[6] = 32;
  p[7] = 32;
  p[8] = 0;
  p[9] = 0;
  WriteU16(p + 10, 0);
  WriteU16(p + 12, 0);
  WriteU32(p + 14, 2216);
  WriteU32(p + 18, 22);
  // Bitmap header: the height counts the colour bitmap and the mask.
  WriteU32(p + 22, 40);
  WriteU32(p + 26, 32);
  WriteU32(p + 30, 64);
  WriteU16(p + 34, 1);
  WriteU16(p + 36, 8);
  WriteU32(p + 38, 0);
  WriteU32(p + 42, 1024);
  // 46 .. 61: resolutions and colour counts stay 0.
  // Entry 0 is black so that the transparent marker never shows through
  // where a system ignores the mask.
  uint8_t* colours = p + 62;
  for (int i = 1; i < 256; ++i) {
    colours[4 * i + 0] = palette.colours[i].blue;
    colours[4 * i + 1] = palette.colours[i].green;
    colours[4 * i + 2] = palette.colours[i].red;
    colours[4 * i + 3] = palette.colours[i].reserved;
  }
  std::memcpy(p + 1086, pixels, kIconPixels);
  uint8_t* mask = p + 2110;
  for (int i = 0; i < kIconPixels; ++i) {
    if (pixels[i] == 0) mask[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  return file;
}

std::array<uint8_t, kIconFileSize> MakeIconFile(const IconValue& icon,
                                                const StdPaletteBlock& palette) {
  return MakeIconFile(icon.Pixels(), palette);
}

}  // namespace kolvo
