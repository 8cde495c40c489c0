#include "host/desktop/frame_surface.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>

namespace kolvo {

namespace {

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

}  // namespace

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
  // An enlarged block repeats each source row on two or three display rows:
  // a row equal to the one above it is converted once and then copied.
  const uint8_t* above = nullptr;
  uint32_t* above_dst = nullptr;
  for (int row = 0; row < target.height(); ++row) {
    const uint8_t* src = blit.top_row + static_cast<int64_t>(skip_y + row) * blit.stride + skip_x;
    auto* dst = reinterpret_cast<uint32_t*>(surface + (target.y() + row) * surface_stride) +
                target.x();
    if (above != nullptr && std::memcmp(src, above, static_cast<size_t>(count)) == 0) {
      std::memcpy(dst, above_dst, static_cast<size_t>(count) * sizeof(uint32_t));
    } else {
      ConvertRow(src, dst, count, colours_.data());
    }
    above = src;
    above_dst = dst;
  }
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
