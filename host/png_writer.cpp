/*
 * Turns a bottom-up indexed frame into a palette PNG through libpng. Arguments, file and libpng
 * structures are checked first, then row pointers and colours are prepared, and the write calls
 * run last under one setjmp error exit.
 */
#include "host/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace kolvo {
namespace {

// Closes the file on each way out of the writer, early returns included.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

bool WriteFramePng(const std::string& path, const uint8_t* frame, int32_t width, int32_t height,
                   const uint8_t* palette) {
  if (frame == nullptr || palette == nullptr || width <= 0 || height <= 0) return false;
  FileCloser out{std::fopen(path.c_str(), "wb")};
  if (out.file == nullptr) return false;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Rows top first, as PNG stores them; prepared before libpng may jump.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t i = 0; i < height; ++i) {
    // With height 3, PNG row 0 points at frame + 2 * width; rows are packed, width bytes each.
    rows[static_cast<size_t>(i)] =
        const_cast<png_bytep>(frame + static_cast<size_t>(height - 1 - i) * width);
  }
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].blue = palette[4 * i];
    colours[i].green = palette[4 * i + 1];
    colours[i].red = palette[4 * i + 2];
  }
  // A libpng error in the calls below jumps back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Flushing here reports a late write error, since FileCloser drops the result of fclose.
  return std::fflush(out.file) == 0;
}

}  // namespace kolvo
