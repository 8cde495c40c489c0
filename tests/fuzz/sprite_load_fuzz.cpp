// Arbitrary bytes as a sprite file: loading must refuse them or read them as
// far as they are sound, without reading or writing outside any buffer.
#include <cstddef>
#include <cstdint>

#include "tests/support/palette_setup.h"
#include "values/byte_stream.h"
#include "values/sprite_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = kolvo::test::SetUpPaletteAndValues();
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
