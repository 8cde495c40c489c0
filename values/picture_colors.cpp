// Colour exchange and replacement, masking, brightness, and the colour form
// that the filtering operations work in.
#include <cmath>
#include <cstring>

#include "values/palette.h"
#include "values/picture_ops_internal.h"
#include "values/picture_value.h"

namespace kolvo {
namespace {

using picture_internal::RoundEven;
using picture_internal::Scratch;

// A weight above this makes the pixel transparent (or, with the shadow
// weight added, shadow) when coming back from the colour form.
constexpr int kWeightThreshold = 128;

// Each channel loses its two low bits, so the table is indexed by 6 bits of blue, green and red,
// blue outermost: blue 255, green 0, red 8 gives 63 * 4096 + 0 + 2 = 258050. Channels must already
// lie in 0..255, or the index leaves the 64 * 64 * 64 entries.
inline uint8_t LookupColor(const uint8_t* table, int blue, int green, int red) {
  return table[(blue >> 2) * 4096 + (green >> 2) * 64 + (red >> 2)];
}
inline uint8_t LookupColor(int blue, int green, int red) {
  return LookupColor(ColorLookup(), blue, green, red);
}

inline int ClampChannel(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

// Indices 0 and 1 become black with a full transparency or shadow weight, so filtering can blend
// the weights apart from the colour; other indices carry no weight.
void ToColorForm(const uint8_t* indices, int64_t count, ColorPixel* out) {
  ColorPixel table[256];
  table[0] = {0, 0, 0, 255, 0};
  table[1] = {0, 0, 0, 0, 255};
  for (int i = 2; i < 256; ++i) {
    const RgbQuad& c = StdPalette.colours[i];
    table[i] = {c.blue, c.green, c.red, 0, 0};
  }
  for (int64_t i = 0; i < count; ++i) out[i] = table[indices[i]];
}

namespace picture_internal {

// A width below 1 counts as 1, and without dithering the unused error buffer shrinks to one
// element.
ColorFormConverter::ColorFormConverter(int32_t width, bool dither)
    : width_(width < 1 ? 1 : width), dither_(dither), errors_(dither ? (int64_t{width_} + 2) * 3 : 1) {
  // The first row reads errors before any row has stored them, so they must start at 0; the 4 is
  // the byte size of an int32_t.
  if (dither_) std::memset(errors_.get(), 0, static_cast<size_t>((int64_t{width_} + 2) * 3 * 4));
}

// With dithering, rows must arrive in sequence, since each reads the errors its predecessor left;
// without it, rows are independent.
void ColorFormConverter::ConvertRow(const ColorPixel* in, uint8_t* out) {
  if (!dither_) {
    for (int32_t x = 0; x < width_; ++x) {
      const ColorPixel& p = in[x];
      // Transparency is tested first and wins. Weights of 100 and 60 fail this test but sum to
      // 160, giving shadow.
      if (p.transparency > kWeightThreshold)
        out[x] = 0;
      else if (p.transparency + p.shadow > kWeightThreshold)
        out[x] = 1;
      else
        out[x] = LookupColor(p.blue, p.green, p.red);
    }
    return;
  }
  // The left neighbour's errors stay in registers: they are the only ones
  // that chain from pixel to pixel.
  int left[3] = {0, 0, 0};
  // Held locally: the byte stores below could otherwise alias the tables.
  const uint8_t* const lookup = ColorLookup();
  const RgbQuad* const palette = StdPalette.colours;
  int32_t* below = errors_.get() + 3;  // column x; x + 1 is below-right
  for (int32_t x = 0; x < width_; ++x, below += 3) {
    const ColorPixel& p = in[x];
    if (p.transparency > kWeightThreshold || p.transparency + p.shadow > kWeightThreshold) {
      out[x] = p.transparency > kWeightThreshold ? 0 : 1;
      // Clearing both error stores keeps colour errors from crossing a transparent or shadow
      // pixel.
      left[0] = left[1] = left[2] = 0;
      below[0] = below[1] = below[2] = 0;
      continue;
    }
    const int value[3] = {p.blue, p.green, p.red};
    int wanted[3];
    // At this point below still holds the previous row's errors for columns x and x + 1. With
    // value 100 and errors 4, 2 and 2, the correction is 8 * 5 / 8 = 5, so 95 is looked up. The
    // division truncates toward zero, so a sum of 1 or -1 changes nothing.
    for (int k = 0; k < 3; ++k)
      wanted[k] = ClampChannel(value[k] - ((left[k] + below[k + 3] + below[k]) * 5) / 8);
    const uint8_t index = LookupColor(lookup, wanted[0], wanted[1], wanted[2]);
    out[x] = index;
    const RgbQuad& chosen = palette[index];
    // The error is taken against the original value, not the corrected one, so it stays within
    // -255..255.
    left[0] = chosen.blue - value[0];
    left[1] = chosen.green - value[1];
    left[2] = chosen.red - value[2];
    below[0] = left[0];
    below[1] = left[1];
    below[2] = left[2];
  }
}

}  // namespace picture_internal

void FromColorForm(const ColorPixel* in, int32_t width, int32_t height, uint8_t* out,
                   bool dither) {
  if (width < 1 || height < 1) return;
  picture_internal::ColorFormConverter converter(width, dither);
  for (int32_t y = 0; y < height; ++y)
    converter.ConvertRow(in + int64_t{y} * width, out + int64_t{y} * width);
}

void PictureValue::ExchangeColors(uint8_t a, uint8_t b) {
  uint8_t* pixels = MutablePixels();
  const int64_t count = pixel_count();
  // The else matters: two separate tests would turn a pixel just changed to b back into a.
  for (int64_t i = 0; i < count; ++i) {
    if (pixels[i] == a)
      pixels[i] = b;
    else if (pixels[i] == b)
      pixels[i] = a;
  }
}

void PictureValue::ReplaceColor(uint8_t a, uint8_t b) {
  uint8_t* pixels = MutablePixels();
  const int64_t count = pixel_count();
  for (int64_t i = 0; i < count; ++i)
    if (pixels[i] == a) pixels[i] = b;
}

void PictureValue::Mask(const PictureValue& mask) {
  // Hold the mask's body: making this body unique must not free it.
  const PictureValue held(mask);
  const uint8_t* m = held.Pixels();
  const int32_t mask_width = held.width();
  uint8_t* pixels = MutablePixels();
  const int32_t w = width();
  const int32_t h = height();
  const int32_t common_w = w < mask_width ? w : mask_width;
  const int32_t common_h = h < held.height() ? h : held.height();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = pixels + int64_t{y} * w;
    // Rows beyond the mask become transparent, as do columns beyond it: a 6 x 8 mask on a 10 x 10
    // picture clears rows 8 and 9 and columns 6 to 9.
    if (y >= common_h) {
      std::memset(row, 0, static_cast<size_t>(w));
      continue;
    }
    const uint8_t* mask_row = m + int64_t{y} * mask_width;
    for (int32_t x = 0; x < common_w; ++x)
      if (mask_row[x] == 0) row[x] = 0;
    std::memset(row + common_w, 0, static_cast<size_t>(w - common_w));
  }
}

void PictureValue::Brightness(double factor, bool dither) {
  double f = std::fabs(factor);
  if (std::isnan(f) || f == 1.0) return;
  // The cap also catches infinity and keeps the products small enough for the int conversion
  // below.
  if (f > 1000.0) f = 1000.0;

  if (dither) {
    const int64_t count = pixel_count();
    Scratch<ColorPixel> colour(count);
    ToColorForm(Pixels(), count, colour.get());
    for (int64_t i = 0; i < count; ++i) {
      ColorPixel& p = colour[i];
      // The weights are left alone, so transparent and shadow pixels come back as 0 and 1.
      uint8_t* channels[3] = {&p.blue, &p.green, &p.red};
      for (uint8_t* c : channels) {
        const double v = RoundEven(f * *c);
        *c = v >= 255.0 ? 255 : static_cast<uint8_t>(v);
      }
    }
    FromColorForm(colour.get(), width(), height(), MutablePixels(), true);
    return;
  }

  // Without dithering the result depends only on the index, so each index is worked out once and
  // pixels are just mapped.
  uint8_t table[256];
  table[0] = 0;
  table[1] = 1;
  for (int i = 2; i < kPaletteColours; ++i) {
    const RgbQuad& c = StdPalette.colours[i];
    int scaled[3];
    const uint8_t channels[3] = {c.blue, c.green, c.red};
    for (int k = 0; k < 3; ++k) {
      const double v = RoundEven(f * channels[k]);
      scaled[k] = v >= 256.0 ? 255 : static_cast<int>(v);
    }
    table[i] = LookupColor(scaled[0], scaled[1], scaled[2]);
  }
  for (int i = kPaletteColours; i < 256; ++i) table[i] = 223;
  uint8_t* pixels = MutablePixels();
  const int64_t count = pixel_count();
  for (int64_t i = 0; i < count; ++i) pixels[i] = table[pixels[i]];
}

}  // namespace kolvo
