// Mirrors and rotation of pictures.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "values/picture_ops_internal.h"
#include "values/picture_value.h"

namespace kolvo {
namespace {

using picture_internal::ClampSide;
using picture_internal::RoundEven;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;
// Added while the angle is negative: 128 full turns.
constexpr double kManyTurns = 804.247719318987;
// Angles this close to 0, a quarter, half or three-quarter turn are exact turns.
constexpr double kExactTurnTolerance = 0.0001;

bool Near(double a, double b) { return a > b - kExactTurnTolerance && a < b + kExactTurnTolerance; }

// round() of the size formulas, clamped to a valid side.
int32_t RotatedSide(double v) {
  const double r = RoundEven(v);
  if (!(r >= 1.0)) return 1;
  if (r > kPictureMaxSide) return kPictureMaxSide;
  return static_cast<int32_t>(r);
}

}  // namespace

void PictureValue::MirrorHorizontal() {
  uint8_t* pixels = MutablePixels();
  const int32_t w = width();
  for (int32_t y = 0; y < height(); ++y) std::reverse(pixels + int64_t{y} * w, pixels + int64_t{y} * w + w);
}

void PictureValue::MirrorVertical() {
  uint8_t* pixels = MutablePixels();
  const int32_t w = width();
  for (int32_t top = height() - 1, bottom = 0; bottom < top; ++bottom, --top)
    std::swap_ranges(pixels + int64_t{bottom} * w, pixels + int64_t{bottom} * w + w,
                     pixels + int64_t{top} * w);
}

void PictureValue::Rotate(double angle, bool smooth, bool dither) {
  if (width() < 1 || height() < 1) return;
  if (std::isnan(angle) || std::isinf(angle)) return;
  double a = angle;
  // Whole turns are added one by one (their rounding is part of the result);
  // only angles too negative to ever finish that way jump most of the way.
  if (a < -kManyTurns * 1e6) a = std::fmod(a, kManyTurns);
  while (a < 0) a += kManyTurns;
  a = std::fmod(a, kTwoPi);
  if (Near(a, 0.0)) return;

  const int32_t w0 = width();
  const int32_t h0 = height();
  if (Near(a, kHalfPi) || Near(a, 3.0 * kHalfPi)) {
    const bool counter_clockwise = Near(a, kHalfPi);
    const uint8_t* src = Pixels();
    PictureValue result;
    result.Attach(NewBody(h0, w0));
    uint8_t* dst = result.body_->data;
    // Stored coordinates, row 0 at the bottom. Counter-clockwise: source
    // (x, y) goes to (h0 - 1 - y, x); clockwise: to (y, w0 - 1 - x).
    for (int32_t y = 0; y < h0; ++y) {
      const uint8_t* row = src + int64_t{y} * w0;
      for (int32_t x = 0; x < w0; ++x) {
        const int64_t at = counter_clockwise ? int64_t{x} * h0 + (h0 - 1 - y)
                                             : int64_t{w0 - 1 - x} * h0 + y;
        dst[at] = row[x];
      }
    }
    *this = result;
    return;
  }
  if (Near(a, std::numbers::pi)) {
    uint8_t* pixels = MutablePixels();
    std::reverse(pixels, pixels + pixel_count());
    return;
  }

  PictureValue source(*this);
  if (smooth) source.Scale(ClampSide(int64_t{w0} * 2, kPictureMaxSide),
                           ClampSide(int64_t{h0} * 2, kPictureMaxSide), false, false);
  const int32_t w = source.width();
  const int32_t h = source.height();
  const double diagonal = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h);
  const double base = std::atan2(static_cast<double>(h), static_cast<double>(w));
  int quadrant = static_cast<int>(a / kHalfPi);
  if (quadrant > 3) quadrant = 3;
  double out_w = 0;
  double out_h = 0;
  switch (quadrant) {
    case 0:
      out_w = 0.4 + diagonal * std::cos(a - base);
      out_h = 0.4 + diagonal * std::sin(a + base);
      break;
    case 1:
      out_w = 0.4 - diagonal * std::cos(a + base);
      out_h = 0.4 + diagonal * std::sin(a - base);
      break;
    case 2:
      out_w = 0.4 - diagonal * std::cos(a - base);
      out_h = 0.4 - diagonal * std::sin(a + base);
      break;
    default:
      out_w = 0.4 + diagonal * std::cos(a + base);
      out_h = 0.4 - diagonal * std::sin(a - base);
      break;
  }
  const int32_t W = RotatedSide(out_w);
  const int32_t H = RotatedSide(out_h);

  const uint8_t* src = source.Pixels();
  PictureValue result;
  result.Attach(NewBody(W, H));
  uint8_t* dst = result.body_->data;
  const int32_t half_W = W / 2;
  const int32_t half_H = H / 2;
  const int32_t half_w = w / 2;
  const int32_t half_h = h / 2;
  for (int32_t y = 0; y < H; ++y) {
    const double dy = y - half_H;
    uint8_t* row = dst + int64_t{y} * W;
    for (int32_t x = 0; x < W; ++x) {
      const double dx = x - half_W;
      const double rho = std::sqrt(dx * dx + dy * dy);
      const double phi = std::atan2(dy, dx) - a;
      // Both products are bounded by the diagonal, so the conversions fit.
      const int64_t sx = static_cast<int64_t>(RoundEven(rho * std::cos(phi))) + half_w;
      const int64_t sy = static_cast<int64_t>(RoundEven(rho * std::sin(phi))) + half_h;
      row[x] = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? src[sy * w + sx] : 0;
    }
  }
  if (smooth) result.Scale((W + 1) / 2, (H + 1) / 2, true, dither);
  *this = result;
}

}  // namespace kolvo
