#pragma once
// What the display host needs to turn an icon into a mouse cursor or a
// window icon: the cursor's AND and XOR planes with its hot spot, and the
// bytes of a one-image icon file. Both are pure functions of the pixels.
#include <array>
#include <cstdint>

#include "values/palette.h"
#include "values/icon_value.h"

namespace kolvo {

constexpr int kCursorPlaneBytes = 128;  // 32 rows of 4 bytes
constexpr int kIconFileSize = 2238;

struct CursorPlanes {
  // Rows top first, most significant bit leftmost.
  std::array<uint8_t, kCursorPlaneBytes> and_plane;
  std::array<uint8_t, kCursorPlaneBytes> xor_plane;
  int32_t hot_x;  // columns counted from 1
  int32_t hot_y;  // rows counted from 0 at the top
};

// From 1024 pixels, bottom row first.
CursorPlanes MakeCursorPlanes(const uint8_t* pixels);
// Expands the icon first.
CursorPlanes MakeCursorPlanes(const IconValue& icon);

// The 2238-byte icon file of 1024 pixels: 8-bit colours from `palette`
// (entry 0 always black) and a mask that is set where a pixel is 0.
std::array<uint8_t, kIconFileSize> MakeIconFile(const uint8_t* pixels,
                                                const StdPaletteBlock& palette);
std::array<uint8_t, kIconFileSize> MakeIconFile(const IconValue& icon,
                                                const StdPaletteBlock& palette);

}  // namespace kolvo
