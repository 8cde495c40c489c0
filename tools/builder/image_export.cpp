/*
 * Turns palette indices into RGBA pixels and RGBA pixels into PNG bytes, and tells whether indices
 * would come back unchanged through the palette. The functions that read the shared StdPalette
 * call BuildStdPalette first, so their callers need no setup.
 */
#include "tools/builder/image_export.h"

#include <png.h>

#include <cstring>

#include "values/palette.h"

namespace kolvo::builder {

RgbaImage RenderIndices(const std::vector<uint8_t>& indices, int width, int height) {
  BuildStdPalette();
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  for (int row = 0; row < height; ++row) {
    // Flips the rows: with height 3, output row 0 reads stored row 2. `indices` must hold width *
    // height bytes.
    const uint8_t* src = indices.data() + static_cast<size_t>(height - 1 - row) * width;
    uint8_t* dst = image.pixels.data() + static_cast<size_t>(row) * width * 4;
    for (int col = 0; col < width; ++col, dst += 4) {
      const uint8_t index = src[col];
      // Must precede the palette lookup, which has no such entry. The pixel is already zeroed, so
      // opaque alpha makes it black.
      if (index >= kPaletteColours) {
        dst[3] = 255;
        continue;
      }
      const RgbQuad& q = StdPalette.colours[index];
      dst[0] = q.red;
      dst[1] = q.green;
      dst[2] = q.blue;
      dst[3] = index == 0 ? 0 : 255;
    }
  }
  return image;
}

bool EncodePng(const RgbaImage& image, std::vector<uint8_t>* png, std::string* error) {
  png_image header;
  std::memset(&header, 0, sizeof header);
  header.version = PNG_IMAGE_VERSION;
  header.width = static_cast<png_uint_32>(image.width);
  header.height = static_cast<png_uint_32>(image.height);
  header.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, this call only reports the size needed; the second one writes.
  if (!png_image_write_to_memory(&header, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
    *error = header.message[0] ? header.message : "cannot encode the PNG";
    png_image_free(&header);
    return false;
  }
  png->assign(size, 0);
  if (!png_image_write_to_memory(&header, png->data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    *error = header.message[0] ? header.message : "cannot encode the PNG";
    png_image_free(&header);
    return false;
  }
  png->resize(size);
  png_image_free(&header);
  return true;
}

bool IndicesSurviveImport(const std::vector<uint8_t>& indices) {
  BuildStdPalette();
  bool seen[256] = {};
  // The answer depends only on which values occur, so each is looked up once however large the
  // image.
  for (uint8_t index : indices) seen[index] = true;
  for (int index = 0; index < 256; ++index) {
    if (!seen[index]) continue;
    if (index >= kPaletteColours) return false;
    const RgbQuad& q = StdPalette.colours[index];
    if (PaletteIndexOf(q.red, q.green, q.blue, index == 0 ? 0 : 255) != index) return false;
  }
  return true;
}

}  // namespace kolvo::builder
