#pragma once
// The "KSPR" sprite file: a 40-byte header, the 224-entry palette the pixels
// were written with, then the pixels of every picture in index order,
// compressed as one stream. Little-endian throughout.
#include <cstdint>

#include "values/byte_stream.h"
#include "values/sprite_value.h"

namespace kolvo {

constexpr int kSpriteFileHeaderSize = 40;
constexpr int kSpriteFilePaletteEntries = 224;

// Writes the sprite at the stream's position. Every picture is written with
// the size of the first; a picture of another size contributes its common
// area (aligned at the first stored pixel), the rest is transparent.
// False when the first picture is larger than a file can hold (32768) or
// the stream takes fewer bytes than written.
bool SaveSprite(const SpriteValue& sprite, ByteStream& out);

// Reads a sprite from the stream's position into `sprite`. The palette of the
// file is translated to ours (transparent and shadow kept). A header that is
// not accepted, or a file that ends inside the header or the palette, or one
// that announces more pixels than its remaining bytes could hold, restores the
// position, leaves `sprite` as it was and returns false. Pixel data that ends
// early or is damaged is read as far as it is sound; the rest is transparent.
bool LoadSprite(SpriteValue& sprite, ByteStream& in);

}  // namespace kolvo
