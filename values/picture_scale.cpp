// Scaling of pictures: nearest pixel, or the Mitchell-Netravali cubic
// (B = C = 1/3) applied along each axis in the colour form.
#include <cmath>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "values/picture_ops_internal.h"
#include "values/picture_value.h"

namespace kolvo {
namespace {

using picture_internal::ClampSide;
using picture_internal::RoundEven;
using picture_internal::Scratch;

constexpr int kChannels = 5;  // blue, green, red, transparency, shadow

double Mitchell(double t) {
  if (t < 1.0) return (7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0;
  if (t < 2.0) return (-(7.0 / 3.0) * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0;
  return 0.0;
}

// The taps of every destination sample of one axis. Every sample has the
// same number of taps: sample i reads source samples first(i) .. first(i) +
// count() - 1 with the weights at weights(i). Samples with fewer taps of
// their own are padded with taps of weight 0, which add exactly nothing to a
// sum (the values are finite), so a fixed count gives the same results.
class FilterTaps {
 public:
  FilterTaps(int32_t n, int32_t m) : first_(m), weights_(1) {
    const double c = static_cast<double>(m) / n;
    const double s = 1.0 / c > 1.0 ? 1.0 / c : 1.0;
    const double r = 2.0 * s;
    Scratch<double> raw(Capacity(n, m));
    Scratch<int64_t> offset(m);
    Scratch<int32_t> count(m);
    int64_t used = 0;
    count_ = 1;
    for (int32_t i = 0; i < m; ++i) {
      const double g = i / c;
      double lo = RoundEven(g - r - 0.0000001);
      if (lo < 0) lo = 0;
      double end = RoundEven(g + r + 0.0000001) + 1;
      if (end > n) end = n;
      const int32_t j0 = static_cast<int32_t>(lo);
      const int32_t taps = end > lo ? static_cast<int32_t>(end) - j0 : 0;
      double* w = raw.get() + used;
      double sum = 0;
      for (int32_t t = 0; t < taps; ++t) {
        w[t] = Mitchell(std::fabs((j0 + t) - g) / s) / s;
        sum += w[t];
      }
      if (sum != 0.0 && sum != 1.0)
        for (int32_t t = 0; t < taps; ++t) w[t] /= sum;
      // Taps of weight 0 at either end (the cubic is 0 at distance 2) are
      // dropped before the padding: it saves a third of the work.
      int32_t skip = 0;
      while (skip < taps && w[skip] == 0.0) ++skip;
      int32_t kept = taps - skip;
      while (kept > 0 && w[skip + kept - 1] == 0.0) --kept;
      first_[i] = j0 + skip;
      count[i] = kept;
      offset[i] = used + skip;
      used += taps;
      if (kept > count_) count_ = kept;
    }
    // count_ <= n, so a padded window always fits inside the source.
    weights_.Reset(int64_t{m} * count_);
    for (int32_t i = 0; i < m; ++i) {
      int32_t start = first_[i];
      if (start > n - count_) start = n - count_;
      double* w = weights_.get() + int64_t{i} * count_;
      for (int32_t t = 0; t < count_; ++t) w[t] = 0.0;
      for (int32_t t = 0; t < count[i]; ++t) w[first_[i] - start + t] = raw[offset[i] + t];
      first_[i] = start;
    }
  }

  int32_t first(int32_t i) const { return first_[i]; }
  int32_t count() const { return count_; }
  const double* weights(int32_t i) const { return weights_.get() + int64_t{i} * count_; }

 private:
  // Each sample has at most 2r + 2 taps (r = 2s, s = max(1, n / m)), and
  // never more than n.
  static int64_t Capacity(int32_t n, int32_t m) {
    const double s = n > m ? static_cast<double>(n) / m : 1.0;
    const double per_sample = 4.0 * s + 3.0;
    const int64_t bound = per_sample < n ? static_cast<int64_t>(per_sample) + 1 : n;
    return bound * m;
  }

  Scratch<int32_t> first_;
  Scratch<double> weights_;
  int32_t count_;
};

// Two doubles summed lane by lane (the width of the baseline vector
// registers). Each lane is a sum of its own, in the same order as one value
// at a time, so the results do not depend on the width; the vector form only
// lets the compiler use wide registers.
#if defined(__GNUC__)
typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));
inline Lanes Splat(double x) { return Lanes{x, x}; }
#else
struct Lanes {
  double v[2];
  friend Lanes operator*(Lanes a, Lanes b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1]}}; }
  friend Lanes operator+(Lanes a, Lanes b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1]}}; }
  Lanes& operator+=(Lanes b) { return *this = *this + b; }
};
inline Lanes Splat(double x) { return {{x, x}}; }
#endif
constexpr int kLaneCount = 2;
inline Lanes Load(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// The summed channels of a row of pixels back to bytes: colour pulled up
// where transparent or shadow weight dimmed it (a gain of 1 elsewhere is
// exact), then every value rounded to nearest (ties to even) and clamped.
void FinishRow(double* sums, int32_t pixels, uint8_t* out) {
  for (int32_t x = 0; x < pixels; ++x) {
    double* v = sums + int64_t{x} * kChannels;
    const double t = v[3] + v[4];
    if (t > 0.0001 && t < 254.0) {
      const double gain = 1.0 / (1.0 - t / 1024.0);
      v[0] *= gain;
      v[1] *= gain;
      v[2] *= gain;
    }
  }
  const int64_t count = int64_t{pixels} * kChannels;
  int64_t k = 0;
#if defined(__SSE2__)
  // The conversion rounds in the current mode, round to nearest; the sums
  // are small, and the saturating packs clamp to 0 .. 255.
  for (; k + 8 <= count; k += 8) {
    const __m128i a = _mm_cvtpd_epi32(_mm_loadu_pd(sums + k));
    const __m128i b = _mm_cvtpd_epi32(_mm_loadu_pd(sums + k + 2));
    const __m128i c = _mm_cvtpd_epi32(_mm_loadu_pd(sums + k + 4));
    const __m128i d = _mm_cvtpd_epi32(_mm_loadu_pd(sums + k + 6));
    const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(a, b), _mm_unpacklo_epi64(c, d));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
  }
#endif
  for (; k < count; ++k) {
    const double r = RoundEven(sums[k]);
    out[k] = static_cast<uint8_t>(r <= 0.0 ? 0 : (r >= 255.0 ? 255 : r));
  }
}

// sums[k] = sum over the taps of w[t] * rows[t][k] for k < count, summed in
// tap order; the tap count is fixed by the index sequence so that the sum is
// written out in full.
template <size_t... T>
void SumRowsFixed(const double* const* rows, const double* w, int64_t count, double* sums,
                  std::index_sequence<T...>) {
  const Lanes weights[] = {Splat(w[T])...};
  const double* const tap_rows[] = {rows[T]...};
  const int64_t paired = count - count % kLaneCount;
  for (int64_t k = 0; k < paired; k += kLaneCount) {
    Lanes sum = Splat(0.0);
    ((sum += weights[T] * Load(tap_rows[T] + k)), ...);
    Store(sums + k, sum);
  }
  for (int64_t k = paired; k < count; ++k) {
    double sum = 0.0;
    ((sum += w[T] * tap_rows[T][k]), ...);
    sums[k] = sum;
  }
}

void SumRowsAnyCount(const double* const* rows, const double* w, int32_t n, int64_t count,
                     double* sums) {
  switch (n) {
    case 1: return SumRowsFixed(rows, w, count, sums, std::make_index_sequence<1>());
    case 2: return SumRowsFixed(rows, w, count, sums, std::make_index_sequence<2>());
    case 3: return SumRowsFixed(rows, w, count, sums, std::make_index_sequence<3>());
    case 4: return SumRowsFixed(rows, w, count, sums, std::make_index_sequence<4>());
    case 5: return SumRowsFixed(rows, w, count, sums, std::make_index_sequence<5>());
    case 6: return SumRowsFixed(rows, w, count, sums, std::make_index_sequence<6>());
    case 7: return SumRowsFixed(rows, w, count, sums, std::make_index_sequence<7>());
    case 8: return SumRowsFixed(rows, w, count, sums, std::make_index_sequence<8>());
    default: break;
  }
  const int64_t paired = count - count % kLaneCount;
  for (int64_t k = 0; k < paired; k += kLaneCount) {
    Lanes sum = Splat(0.0);
    for (int32_t t = 0; t < n; ++t) sum += Splat(w[t]) * Load(rows[t] + k);
    Store(sums + k, sum);
  }
  for (int64_t k = paired; k < count; ++k) {
    double sum = 0.0;
    for (int32_t t = 0; t < n; ++t) sum += w[t] * rows[t][k];
    sums[k] = sum;
  }
}

// The destination pixels of a row: the five channels of each summed over
// its taps, channels 0..3 in two pairs of lanes and the shadow weight beside
// them. A fixed tap count (N > 0) writes the sums out in full.
template <int N>
void SumPixels(const double* row, const FilterTaps& taps, int32_t pixels, double* sums) {
  const int32_t n = N > 0 ? N : taps.count();
  for (int32_t x = 0; x < pixels; ++x) {
    Lanes low = Splat(0.0);
    Lanes high = Splat(0.0);
    double shadow = 0.0;
    const double* w = taps.weights(x);
    const double* p = row + int64_t{taps.first(x)} * kChannels;
    for (int32_t t = 0; t < n; ++t, p += kChannels) {
      const Lanes weight = Splat(w[t]);
      low += weight * Load(p);
      high += weight * Load(p + 2);
      shadow += w[t] * p[4];
    }
    double* out = sums + int64_t{x} * kChannels;
    Store(out, low);
    Store(out + 2, high);
    out[4] = shadow;
  }
}

// Where a pass reads its rows: each row as doubles, five per pixel.
// Colour-form bytes, as an earlier pass left them.
class ColourRows {
 public:
  ColourRows(const uint8_t* bytes, int32_t width) : bytes_(bytes), row_values_(int64_t{width} * kChannels) {}
  void Convert(int32_t row, double* out) const {
    const uint8_t* in = bytes_ + int64_t{row} * row_values_;
    for (int64_t k = 0; k < row_values_; ++k) out[k] = in[k];
  }

 private:
  const uint8_t* bytes_;
  int64_t row_values_;
};

// Palette indices, taken into the colour form on the way (the first pass
// needs no colour-form copy of the whole picture).
class IndexRows {
 public:
  IndexRows(const uint8_t* pixels, int32_t width) : pixels_(pixels), width_(width) {
    uint8_t indices[256];
    ColorPixel colours[256];
    for (int i = 0; i < 256; ++i) indices[i] = static_cast<uint8_t>(i);
    ToColorForm(indices, 256, colours);
    for (int i = 0; i < 256; ++i) {
      const uint8_t channels[kChannels] = {colours[i].blue, colours[i].green, colours[i].red,
                                           colours[i].transparency, colours[i].shadow};
      for (int c = 0; c < kChannels; ++c) table_[i][c] = channels[c];
    }
  }
  void Convert(int32_t row, double* out) const {
    const uint8_t* in = pixels_ + int64_t{row} * width_;
    for (int32_t x = 0; x < width_; ++x, out += kChannels)
      std::memcpy(out, table_[in[x]], sizeof table_[0]);
  }

 private:
  const uint8_t* pixels_;
  int32_t width_;
  double table_[256][kChannels];
};

// Where a pass writes its rows of colour-form bytes.
// Into a buffer, for a later pass or the caller.
class ColourSink {
 public:
  ColourSink(uint8_t* bytes, int32_t width) : bytes_(bytes), row_values_(int64_t{width} * kChannels) {}
  uint8_t* Row(int32_t row) { return bytes_ + int64_t{row} * row_values_; }
  void Done(int32_t) {}

 private:
  uint8_t* bytes_;
  int64_t row_values_;
};

// Back to palette indices row by row, bottom row first, as each row is done.
class IndexSink {
 public:
  IndexSink(uint8_t* pixels, int32_t width, bool dither)
      : pixels_(pixels), width_(width), converter_(width, dither), row_(int64_t{width} * kChannels) {}
  uint8_t* Row(int32_t) { return row_.get(); }
  void Done(int32_t row) {
    converter_.ConvertRow(reinterpret_cast<const ColorPixel*>(row_.get()), pixels_ + int64_t{row} * width_);
  }

 private:
  uint8_t* pixels_;
  int32_t width_;
  picture_internal::ColorFormConverter converter_;
  Scratch<uint8_t> row_;
};

// Rows of `height` samples of `src_width` pixels to rows of `dst_width`.
template <class Source, class Sink>
void HorizontalPass(const Source& source, int32_t src_width, int32_t height, int32_t dst_width,
                    Sink& sink) {
  const FilterTaps taps(src_width, dst_width);
  // Each source value is read by several taps: convert the row once.
  Scratch<double> row(int64_t{src_width} * kChannels);
  Scratch<double> sums(int64_t{dst_width} * kChannels);
  for (int32_t y = 0; y < height; ++y) {
    source.Convert(y, row.get());
    switch (taps.count()) {
      case 3: SumPixels<3>(row.get(), taps, dst_width, sums.get()); break;
      case 4: SumPixels<4>(row.get(), taps, dst_width, sums.get()); break;
      case 5: SumPixels<5>(row.get(), taps, dst_width, sums.get()); break;
      default: SumPixels<0>(row.get(), taps, dst_width, sums.get()); break;
    }
    FinishRow(sums.get(), dst_width, sink.Row(y));
    sink.Done(y);
  }
}

// Columns of `src_height` samples to columns of `dst_height`. Every value of
// a destination row has the same taps, so the row is summed over its tap
// rows two values at a time. Source rows are converted to doubles once, into
// a ring that holds the rows of one destination row's taps (the taps move
// down monotonically).
template <class Source, class Sink>
void VerticalPass(const Source& source, int32_t width, int32_t src_height, int32_t dst_height,
                  Sink& sink) {
  const FilterTaps taps(src_height, dst_height);
  const int64_t row_values = int64_t{width} * kChannels;
  const int32_t n = taps.count();
  Scratch<double> converted(int64_t{n} * row_values);
  Scratch<int32_t> held(n);
  for (int32_t i = 0; i < n; ++i) held[i] = -1;
  Scratch<const double*> tap_rows(n);
  Scratch<double> sums(row_values);

  for (int32_t y = 0; y < dst_height; ++y) {
    for (int32_t t = 0; t < n; ++t) {
      const int32_t j = taps.first(y) + t;
      const int32_t slot = j % n;
      double* row = converted.get() + int64_t{slot} * row_values;
      if (held[slot] != j) {
        source.Convert(j, row);
        held[slot] = j;
      }
      tap_rows[t] = row;
    }
    SumRowsAnyCount(tap_rows.get(), taps.weights(y), n, row_values, sums.get());
    FinishRow(sums.get(), width, sink.Row(y));
    sink.Done(y);
  }
}

// Both passes in their order: the vertical one first when the height
// shrinks (the horizontal one then always runs); otherwise the horizontal
// one when the width changes and the vertical one when the height changes.
// The caller handles an unchanged size.
template <class Source, class Sink>
void ResampleBothAxes(const Source& source, int32_t sw, int32_t sh, int32_t w, int32_t h,
                      Sink& sink) {
  if (h < sh) {
    // The vertical pass first keeps the horizontal one small.
    Scratch<uint8_t> stage(int64_t{sw} * h * kChannels);
    ColourSink staged(stage.get(), sw);
    VerticalPass(source, sw, sh, h, staged);
    HorizontalPass(ColourRows(stage.get(), sw), sw, h, w, sink);
  } else if (w == sw) {
    VerticalPass(source, w, sh, h, sink);
  } else if (h == sh) {
    HorizontalPass(source, sw, sh, w, sink);
  } else {
    Scratch<uint8_t> stage(int64_t{w} * sh * kChannels);
    ColourSink staged(stage.get(), w);
    HorizontalPass(source, sw, sh, w, staged);
    VerticalPass(ColourRows(stage.get(), w), w, sh, h, sink);
  }
}

}  // namespace

namespace picture_internal {

void ScaleColorForm(const ColorPixel* src, int32_t sw, int32_t sh, ColorPixel* dst, int32_t w,
                    int32_t h) {
  if (w == sw && h == sh) {
    std::memcpy(dst, src, static_cast<size_t>(int64_t{w} * h) * sizeof(ColorPixel));
    return;
  }
  ColourSink sink(reinterpret_cast<uint8_t*>(dst), w);
  ResampleBothAxes(ColourRows(reinterpret_cast<const uint8_t*>(src), sw), sw, sh, w, h, sink);
}

}  // namespace picture_internal

void PictureValue::Scale(int32_t width_to, int32_t height_to, bool filter, bool dither) {
  const int32_t w = ClampSide(width_to, kPictureMaxSide);
  const int32_t h = ClampSide(height_to, kPictureMaxSide);
  const int32_t sw = width();
  const int32_t sh = height();
  if (w == sw && h == sh) return;
  const uint8_t* src = Pixels();
  PictureValue result;
  result.Attach(NewBody(w, h));
  uint8_t* dst = result.body_->data;

  if (filter) {
    IndexSink sink(dst, w, dither);
    ResampleBothAxes(IndexRows(src, sw), sw, sh, w, h, sink);
    *this = result;
    return;
  }

  Scratch<int32_t> columns(w);
  const double column_step = static_cast<double>(sw) / w;
  for (int32_t x = 0; x < w; ++x) {
    const double c = std::floor(x * column_step);
    columns[x] = c >= sw - 1 ? sw - 1 : static_cast<int32_t>(c);
  }
  const double row_step = static_cast<double>(sh) / h;
  for (int32_t y = 0; y < h; ++y) {
    const double r = std::floor(y * row_step);
    const int32_t sy = r >= sh - 1 ? sh - 1 : static_cast<int32_t>(r);
    const uint8_t* row = src + int64_t{sy} * sw;
    uint8_t* out = dst + int64_t{y} * w;
    for (int32_t x = 0; x < w; ++x) out[x] = row[columns[x]];
  }
  *this = result;
}

}  // namespace kolvo
