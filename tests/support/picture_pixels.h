#pragma once
// Pictures from pixel lists and back, for the picture tests. Pixels are
// palette indices, stored bottom row first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/picture_value.h"

namespace kolvo::test {

using Pixels = std::vector<uint8_t>;

// A width x height picture of `pixels`, which should hold exactly that many.
inline PictureValue MakePicture(int32_t width, int32_t height, const Pixels& pixels) {
  PictureValue picture;
  picture.CreateWithSize(width, height);
  const size_t count = static_cast<size_t>(picture.pixel_count());
  EXPECT_EQ(pixels.size(), count) << width << " x " << height;
  std::copy_n(pixels.begin(), std::min(pixels.size(), count), picture.MutablePixels());
  return picture;
}

inline Pixels PixelsOf(const PictureValue& picture) {
  const uint8_t* p = picture.Pixels();
  return Pixels(p, p + picture.pixel_count());
}

}  // namespace kolvo::test
