/*
 * Decodes a PNG to RGBA bytes and turns rectangles of it into palette indices, which CompressImage
 * packs for the container. Each pixel passes through PaletteIndexOf, which settles the two
 * reserved indices itself and leaves the other colours to a process-wide table filled on demand,
 * so the palette search is not repeated for a table entry that is already known.
 */
#include "tools/builder/png_import.h"

#include <png.h>

#include <array>
#include <cstring>
#include <mutex>

#include "values/palette.h"
#include "values/image_codec.h"

namespace kolvo::builder {
namespace {

// The ColorLookupTable, filled entry by entry by its defining rule as the
// builder meets colours (0xFF: not computed yet; indices never exceed 223).
struct LookupTable {
  std::vector<uint8_t> entries = std::vector<uint8_t>(kColorLookupSize, 0xFF);
};

LookupTable& Lookup() {
  static LookupTable table;
  return table;
}

void EnsurePalette() {
  static std::once_flag once;
  std::call_once(once, [] { BuildStdPalette(); });
}

}  // namespace

uint8_t NearestIndexOf(uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t r6 = red >> 2, g6 = green >> 2, b6 = blue >> 2;
  // Each channel keeps its top 6 bits, with blue most significant in the index: (255, 128, 0)
  // becomes 63, 32, 0 and lands on entry 32 * 64 + 63 = 2111.
  uint8_t& entry = Lookup().entries[static_cast<size_t>(b6) * 4096 + g6 * 64 + r6];
  if (entry == 0xFF) {
    EnsurePalette();
    entry = NearestPaletteIndex(r6, g6, b6);
  }
  return entry;
}

uint8_t PaletteIndexOf(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  // Alpha from 1 to 254 counts as opaque: the colour alone decides then.
  if (alpha == 0) return 0;
  EnsurePalette();
  // Compared at full 8 bits, before the lookup drops two of them: a colour one step away from
  // entry 1 goes on to the nearest of the ordinary entries.
  for (uint8_t marker : {0, 1}) {
    const RgbQuad& q = StdPalette.colours[marker];
    if (q.red == red && q.green == green && q.blue == blue) return marker;
  }
  return NearestIndexOf(red, green, blue);
}

bool ReadPng(const std::string& path, RgbaImage* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = png.message[0] ? png.message : "cannot read the file";
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  // libpng decodes an RGBA image of at most 4 GiB (height x row size below
  // 2^32), which is 2^30 pixels: 32768 x 32767 is the largest such picture.
  if (static_cast<uint64_t>(png.width) * png.height > kMaxPngPixels) {
    *error = "it is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
             " pixels, more than the " + std::to_string(kMaxPngPixels) +
             " pixels (32768 x 32767) that the builder reads from one PNG file";
    png_image_free(&png);
    return false;
  }
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  // PNG_IMAGE_SIZE depends on the format set above, which makes it four bytes per pixel.
  image->pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr)) {
    *error = png.message[0] ? png.message : "damaged PNG data";
    png_image_free(&png);
    return false;
  }
  png_image_free(&png);
  return true;
}

std::vector<uint8_t> ToPaletteIndices(const RgbaImage& image, int x, int y, int width, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height);
  // With y = 0 and height = 32, row 0 reads picture row 31 and row 31 reads picture row 0.
  for (int row = 0; row < height; ++row) {
    // Stored row 0 is the image's bottom row.
    const uint8_t* src = image.pixels.data() +
                         (static_cast<size_t>(y + height - 1 - row) * image.width + x) * 4;
    uint8_t* dst = out.data() + static_cast<size_t>(row) * width;
    for (int col = 0; col < width; ++col, src += 4) dst[col] = PaletteIndexOf(src[0], src[1], src[2], src[3]);
  }
  return out;
}

std::vector<uint8_t> CompressImage(const std::vector<uint8_t>& indices, int width) {
  // The buffer has the size CompressBound gives for this input; Compress returns the length it
  // used, and the rest is cut off.
  std::vector<uint8_t> out(static_cast<size_t>(CompressBound(static_cast<int64_t>(indices.size()))));
  int64_t n = Compress(out.data(), indices.data(), static_cast<int64_t>(indices.size()), width);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace kolvo::builder
