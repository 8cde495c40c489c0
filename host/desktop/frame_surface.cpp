#include "host/desktop/frame_surface.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvo {

namespace {

// Rows converted at once: an enlarged block repeats a source row on two or
// three display rows (four at the largest zooms that still repeat).
constexpr int kMostRowsAtOnce = 4;
// A block this large goes past the caches anyway: its rows are written with
// stores that do not first read the lines they fill.
constexpr int64_t kStreamingBytes = int64_t{4} << 20;

}  // namespace

namespace frame_conversion {

// Eight pixels a step; all eight indices are read before the first store,
// since a store may alias the 8-bit source as far as the compiler knows.
void ConvertRow(const uint8_t* src, uint32_t* dst, int count, const uint32_t* table) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint8_t* s = src + i;
    const uint8_t a = s[0], b = s[1], c = s[2], d = s[3];
    const uint8_t e = s[4], f = s[5], g = s[6], h = s[7];
    uint32_t* o = dst + i;
    o[0] = table[a];
    o[1] = table[b];
    o[2] = table[c];
    o[3] = table[d];
    o[4] = table[e];
    o[5] = table[f];
    o[6] = table[g];
    o[7] = table[h];
  }
  for (; i < count; ++i) dst[i] = table[src[i]];
}

// One source row into `rows` display rows (1 .. kMostRowsAtOnce), each
// pixel looked up once. With `streaming`, rows that share their alignment
// are filled 16 bytes at a time by non-temporal stores (the caller fences).
void ConvertRows(const uint8_t* src, uint32_t* const* dst, int rows, int count,
                 const uint32_t* table, bool streaming) {
  int i = 0;
#if defined(__SSE2__)
  if (streaming) {
    bool same_alignment = true;
    for (int r = 1; r < rows; ++r) {
      same_alignment &= ((reinterpret_cast<uintptr_t>(dst[r]) -
                          reinterpret_cast<uintptr_t>(dst[0])) & 15u) == 0;
    }
    if (same_alignment) {
      // Pixels up to the first 16-byte boundary one by one.
      while (i < count && (reinterpret_cast<uintptr_t>(dst[0] + i) & 15u) != 0) {
        const uint32_t pixel = table[src[i]];
        for (int r = 0; r < rows; ++r) dst[r][i] = pixel;
        ++i;
      }
      for (; i + 8 <= count; i += 8) {
        const uint8_t* s = src + i;
        const __m128i low = _mm_setr_epi32(static_cast<int>(table[s[0]]), static_cast<int>(table[s[1]]),
                                           static_cast<int>(table[s[2]]), static_cast<int>(table[s[3]]));
        const __m128i high = _mm_setr_epi32(static_cast<int>(table[s[4]]), static_cast<int>(table[s[5]]),
                                            static_cast<int>(table[s[6]]), static_cast<int>(table[s[7]]));
        for (int r = 0; r < rows; ++r) {
          _mm_stream_si128(reinterpret_cast<__m128i*>(dst[r] + i), low);
          _mm_stream_si128(reinterpret_cast<__m128i*>(dst[r] + i + 4), high);
        }
      }
    }
  }
#else
  (void)streaming;
#endif
  for (; i + 8 <= count; i += 8) {
    const uint8_t* s = src + i;
    uint32_t o[8];
    for (int k = 0; k < 8; ++k) o[k] = table[s[k]];
    for (int r = 0; r < rows; ++r) std::memcpy(dst[r] + i, o, sizeof o);
  }
  for (; i < count; ++i) {
    const uint32_t pixel = table[src[i]];
    for (int r = 0; r < rows; ++r) dst[r][i] = pixel;
  }
}

void FinishStreaming() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace frame_conversion

using frame_conversion::ConvertRows;

void FrameSurface::Resize(int width, int height, QColor fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (image_.width() == width && image_.height() == height) return;
  QImage resized(width, height, QImage::Format_RGB32);
  resized.fill(fill);
  if (!image_.isNull() && width > 0 && height > 0) {
    QPainter painter(&resized);
    painter.drawImage(0, 0, image_);
  }
  image_ = resized;
}

void FrameSurface::UpdateColourTable(const uint8_t* palette) {
  if (palette == nullptr) return;
  if (palette_known_ && std::memcmp(palette_bytes_.data(), palette, palette_bytes_.size()) == 0) {
    return;
  }
  std::memcpy(palette_bytes_.data(), palette, palette_bytes_.size());
  palette_known_ = true;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = palette + 4 * i;  // blue, green, red, reserved
    colours_[i] = qRgb(entry[2], entry[1], entry[0]);
  }
}

QRect FrameSurface::Put(const FrameBlit& blit) {
  if (blit.top_row == nullptr || blit.width <= 0 || blit.height <= 0 || image_.isNull()) {
    return {};
  }
  const QRect target = QRect(blit.x, blit.y, blit.width, blit.height).intersected(image_.rect());
  if (target.isEmpty()) return {};
  if (blit.bits_per_pixel == 8) return PutIndexed(blit, target);
  if (blit.bits_per_pixel == 32) return PutTrueColour(blit, target);
  return {};
}

QRect FrameSurface::PutIndexed(const FrameBlit& blit, const QRect& target) {
  UpdateColourTable(blit.palette);
  if (!palette_known_) return {};
  const int skip_x = target.x() - blit.x;
  const int skip_y = target.y() - blit.y;
  const int count = target.width();
  uint8_t* surface = image_.bits();
  const qsizetype surface_stride = image_.bytesPerLine();
  const bool streaming = int64_t{count} * target.height() * 4 >= kStreamingBytes;
  const auto source_row = [&](int row) {
    return blit.top_row + static_cast<int64_t>(skip_y + row) * blit.stride + skip_x;
  };
  const auto display_row = [&](int row) {
    return reinterpret_cast<uint32_t*>(surface + (target.y() + row) * surface_stride) + target.x();
  };
  // An enlarged block repeats each source row on two or three display rows:
  // a run of equal rows is converted once, into all of its display rows.
  for (int row = 0; row < target.height();) {
    const uint8_t* src = source_row(row);
    uint32_t* dst[kMostRowsAtOnce] = {display_row(row)};
    int rows = 1;
    while (rows < kMostRowsAtOnce && row + rows < target.height() &&
           std::memcmp(source_row(row + rows), src, static_cast<size_t>(count)) == 0) {
      dst[rows] = display_row(row + rows);
      ++rows;
    }
    ConvertRows(src, dst, rows, count, colours_.data(), streaming);
    row += rows;
  }
  if (streaming) frame_conversion::FinishStreaming();
  return target;
}

QRect FrameSurface::PutTrueColour(const FrameBlit& blit, const QRect& target) {
  const int skip_x = target.x() - blit.x;
  const int skip_y = target.y() - blit.y;
  const int count = target.width();
  uint8_t* surface = image_.bits();
  const qsizetype surface_stride = image_.bytesPerLine();
  for (int row = 0; row < target.height(); ++row) {
    const uint8_t* src = blit.top_row + static_cast<int64_t>(skip_y + row) * blit.stride +
                         int64_t{skip_x} * 4;
    auto* dst = reinterpret_cast<uint32_t*>(surface + (target.y() + row) * surface_stride) +
                target.x();
    // Blue, green, red, 0 in memory is 0x00RRGGBB: only the alpha is missing.
    for (int i = 0; i < count; ++i) {
      uint32_t pixel;
      std::memcpy(&pixel, src + 4 * i, sizeof pixel);
      dst[i] = pixel | 0xFF000000u;
    }
  }
  return target;
}

void FrameSurface::FillOutside(const QRect& display, QColor colour) {
  if (image_.isNull()) return;
  const QRect all = image_.rect();
  const QRect inside = display.intersected(all);
  QPainter painter(&image_);
  if (inside.isEmpty()) {
    painter.fillRect(all, colour);
    return;
  }
  painter.fillRect(QRect(0, 0, all.width(), inside.top()), colour);
  painter.fillRect(QRect(0, inside.bottom() + 1, all.width(), all.height() - inside.bottom() - 1),
                   colour);
  painter.fillRect(QRect(0, inside.top(), inside.left(), inside.height()), colour);
  painter.fillRect(QRect(inside.right() + 1, inside.top(), all.width() - inside.right() - 1,
                         inside.height()),
                   colour);
}

}  // namespace kolvo
