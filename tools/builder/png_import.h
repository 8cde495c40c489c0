#pragma once
// PNG files as 8-bit palette images, the way imported images enter programs.
#include <cstdint>
#include <string>
#include <vector>

namespace kolvo::builder {

// The most pixels ReadPng decodes from one file (2^30 - 1).
constexpr uint64_t kMaxPngPixels = (uint64_t{1} << 30) - 1;

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue, alpha; top row first
};

// False with `error` set when the file is missing or not a readable PNG.
bool ReadPng(const std::string& path, RgbaImage* image, std::string* error);

// The palette index of one colour: fully transparent pixels and pixels equal
// to palette entry 0 give 0, pixels equal to entry 1 give the shadow 1, every
// other colour its ColorLookupTable entry (the nearest of 2..223).
uint8_t PaletteIndexOf(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

// The nearest palette index of an opaque colour (never 0 or 1).
uint8_t NearestIndexOf(uint8_t red, uint8_t green, uint8_t blue);

// A w x h rectangle of the image from (x, y) (top-left origin) as palette
// indices, bottom row first as the container stores images. The rectangle
// must lie inside the image.
std::vector<uint8_t> ToPaletteIndices(const RgbaImage& image, int x, int y, int width, int height);

// Compressed with the image codec, without the byte count.
std::vector<uint8_t> CompressImage(const std::vector<uint8_t>& indices, int width);

}  // namespace kolvo::builder
