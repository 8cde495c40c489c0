// Arbitrary bytes as a sprite file: loading must refuse them or read them as
// far as they are sound, without reading or writing outside any buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/palette.h"
#include "values/byte_stream.h"
#include "values/empty_values.h"
#include "values/sprite_file.h"

namespace {

bool SetUpTables() {
  kolvo::CreateSharedEmptyValues();
  kolvo::BuildStdPalette();
  static std::vector<uint8_t> lookup(kolvo::kColorLookupSize);
  for (int b = 0; b < 64; ++b)
    for (int g = 0; g < 64; ++g)
      for (int r = 0; r < 64; ++r)
        lookup[b * 4096 + g * 64 + r] = kolvo::NearestPaletteIndex(
            static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
  kolvo::ColorLookupTable = lookup.data();
  kolvo::BuildIndexToColorTable();
  kolvo::BuildShadeTable();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpTables();
  (void)ready;
  kolvo::MemoryByteStream in(data, static_cast<int64_t>(size));
  kolvo::SpriteValue sprite;
  const int64_t start = in.Position();
  if (!kolvo::LoadSprite(sprite, in)) {
    if (in.Position() != start) __builtin_trap();  // a refusal restores the position
    return 0;
  }
  // Every picture is whole: touch each pixel, then write the sprite back.
  unsigned sum = 0;
  for (int64_t i = 0; i < sprite.picture_count(); ++i) {
    const kolvo::PictureValue& picture = sprite.PictureAt(i);
    const uint8_t* pixels = picture.Pixels();
    for (int64_t p = 0; p < picture.pixel_count(); ++p) sum += pixels[p];
  }
  kolvo::MemoryByteStream out;
  if (!kolvo::SaveSprite(sprite, out)) __builtin_trap();
  kolvo::MemoryByteStream again(out.data(), out.Size());
  kolvo::SpriteValue reloaded;
  if (!kolvo::LoadSprite(reloaded, again)) __builtin_trap();
  // Keeps the reads from being optimised away.
  __asm__ volatile("" : : "r"(sum));
  return 0;
}
