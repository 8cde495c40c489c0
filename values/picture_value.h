#pragma once
// PictureValue: an 8-bit palette image of any size, stored bottom row first,
// rows not padded. Pictures loaded from the program container stay compressed
// (state kPictureCompressed, count biased by kStaticBodyBias) until first use.
#include <cstdint>

#include "values/shared_data.h"
#include "values/transparency.h"

namespace kolvo {

class IconValue;
class MapValue;

// Body states are those of transparency.h: 0, 1, 2 known, 3 not yet known,
// 4 data still held compressed (pointing into the container).
constexpr int32_t kPictureStateUnknown = kTransparencyUnknown;
constexpr int32_t kPictureCompressed = kTransparencyCompressed;

// Scale and rotate never produce a side longer than this.
constexpr int32_t kPictureMaxSide = 32768;

struct PictureBody : SharedBody {
  int32_t state;
  int32_t width;   // pixels, at least 1
  int32_t height;  // pixels, at least 1
  // Compressed: the stored form (32-bit little-endian byte count, then the
  // stream). Otherwise width * height palette indices, bottom row first.
  uint8_t* data;
};

struct PictureTraits {
  static PictureBody* Empty();
  static void Destroy(PictureBody* body);
  // A compressed body is copied from its expanded pixels; the copy has state 3.
  static PictureBody* Clone(const PictureBody& body);
};

// One pixel of the colour form that the filtering operations work in.
// Index 0 is (0, 0, 0, 255, 0), index 1 is (0, 0, 0, 0, 255), any other
// index its palette colour with both weights 0.
struct ColorPixel {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t transparency;
  uint8_t shadow;
};
static_assert(sizeof(ColorPixel) == 5);

class PictureValue : public SharedHandle<PictureBody, PictureTraits> {
 public:
  using SharedHandle::SharedHandle;

  // A fresh body of w x h (sides below 1 count as 1), count 0, state 3,
  // pixels not set. The caller attaches it to a handle.
  static PictureBody* NewBody(int32_t width, int32_t height);
  // The loader's body for a picture that stays in the container: count
  // kStaticBodyBias, state 4, `stored` points at the 32-bit byte count.
  // The loader has checked that count and stream lie inside the container.
  static PictureBody* NewStaticCompressedBody(int32_t width, int32_t height,
                                              const uint8_t* stored);

  int32_t width() const { return body_->width; }
  int32_t height() const { return body_->height; }
  int32_t state() const { return body_->state; }
  int64_t pixel_count() const { return int64_t{body_->width} * body_->height; }
  bool IsEmpty() const { return body_ == PictureTraits::Empty(); }

  // Unpacks a compressed body in place (for every handle that shares it).
  void Expand() const;
  // Read access, expanded first.
  const uint8_t* Pixels() const;
  // Write access: made unique first, state reset to 3.
  uint8_t* MutablePixels();
  // The transparency state, scanning the pixels when it is not yet known.
  int32_t TransparencyState() const;
  void set_state(int32_t state) const { body_->state = state; }

  // Expands, then copies a shared body (the copy keeps the state).
  void MakeUnique();
  // Releases the old body; a fresh w x h body, state 3, pixels not set.
  void CreateWithSize(int32_t width, int32_t height);
  // Gives the handle a body of its own of w x h: a sole, expanded body is kept
  // (resized when the size differs), otherwise a fresh one is made. State 3,
  // pixels not set unless the body was kept at the same size.
  void New(int32_t width, int32_t height);

  // The 32 x 32 picture of the icon's pixels.
  void FromIcon(const IconValue& icon);
  // The whole map: cell (x, y) lands at columns 32x.., stored rows 32y...
  void FromMap(const MapValue& map);
  // A width x height picture of `bytes` passed through `table` (256 entries).
  void FromTranslatedBytes(int32_t width, int32_t height, const uint8_t* bytes,
                           const uint8_t* table);

  // Pixel operations; each makes the body unique and leaves the state at 3.
  void ExchangeColors(uint8_t a, uint8_t b);
  void ReplaceColor(uint8_t a, uint8_t b);
  void MirrorHorizontal();
  void MirrorVertical();
  // Over the common area (both aligned at the first stored pixel) a pixel
  // whose counterpart in `mask` is 0 becomes 0; outside it every pixel is 0.
  void Mask(const PictureValue& mask);
  // Nearest pixel, or the cubic filter (optionally dithered back). Sides are
  // limited to 1 .. kPictureMaxSide; nothing happens when the size is unchanged.
  void Scale(int32_t width, int32_t height, bool filter, bool dither);
  void Brightness(double factor, bool dither);
  // Counter-clockwise (as the picture is seen) by `angle` radians.
  void Rotate(double angle, bool smooth, bool dither);
};

// Colour form conversions over `count` pixels.
void ToColorForm(const uint8_t* indices, int64_t count, ColorPixel* out);
// Back to palette indices; with `dither`, by error diffusion row by row.
void FromColorForm(const ColorPixel* in, int32_t width, int32_t height, uint8_t* out,
                   bool dither);

}  // namespace kolvo
