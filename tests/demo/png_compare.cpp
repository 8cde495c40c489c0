// Compares two PNG files pixel for pixel (as 8-bit RGBA, whatever their
// storage format):
//
//   png_compare ACTUAL.png GOLDEN.png [DIFF.png]
//
// Exit status 0 when the images have the same size and the same pixels; 1
// when they differ, with the number of differing pixels, the first of them
// and the rectangle around all of them on standard error, and, when DIFF.png
// is named, a picture of the actual image dimmed with the differing pixels in
// magenta; 2 when a file cannot be read or written.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // top row first

  uint32_t Pixel(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
};

bool Read(const char* path, Image* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    std::fprintf(stderr, "png_compare: cannot read %s: %s\n", path, png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image->width = png.width;
  image->height = png.height;
  image->rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "png_compare: cannot decode %s: %s\n", path, png.message);
    png_image_free(&png);
    return false;
  }
  return true;
}

bool Write(const char* path, const Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path, 0, image.rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "png_compare: cannot write %s: %s\n", path, png.message);
    return false;
  }
  return true;
}

std::string Hex(uint32_t rgba) {
  char text[16];
  std::snprintf(text, sizeof text, "#%08X", rgba);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: png_compare ACTUAL.png GOLDEN.png [DIFF.png]\n");
    return 2;
  }
  Image actual, golden;
  if (!Read(argv[1], &actual) || !Read(argv[2], &golden)) return 2;
  if (actual.width != golden.width || actual.height != golden.height) {
    std::fprintf(stderr, "png_compare: %s is %u x %u, %s is %u x %u\n", argv[1], actual.width,
                 actual.height, argv[2], golden.width, golden.height);
    return 1;
  }

  uint64_t differing = 0;
  uint32_t first_x = 0, first_y = 0;
  uint32_t left = actual.width, top = actual.height, right = 0, bottom = 0;
  Image diff = actual;
  for (uint32_t y = 0; y < actual.height; ++y) {
    for (uint32_t x = 0; x < actual.width; ++x) {
      uint8_t* d = &diff.rgba[(static_cast<size_t>(y) * diff.width + x) * 4];
      if (actual.Pixel(x, y) == golden.Pixel(x, y)) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] / 4);
        d[3] = 255;
        continue;
      }
      if (differing++ == 0) first_x = x, first_y = y;
      if (x < left) left = x;
      if (y < top) top = y;
      if (x > right) right = x;
      if (y > bottom) bottom = y;
      d[0] = 255, d[1] = 0, d[2] = 255, d[3] = 255;
    }
  }
  if (differing == 0) return 0;

  std::fprintf(stderr,
               "png_compare: %llu of %u x %u pixels differ, inside x %u..%u, y %u..%u (from the top);"
               " the first at (%u, %u): %s here, %s in %s\n",
               static_cast<unsigned long long>(differing), actual.width, actual.height, left, right,
               top, bottom, first_x, first_y, Hex(actual.Pixel(first_x, first_y)).c_str(),
               Hex(golden.Pixel(first_x, first_y)).c_str(), argv[2]);
  if (argc == 4) {
    if (!Write(argv[3], diff)) return 2;
    std::fprintf(stderr, "png_compare: the differing pixels are magenta in %s\n", argv[3]);
  }
  return 1;
}
