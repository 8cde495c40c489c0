#include "host/desktop/frame_surface.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>

namespace kolvo {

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
  colours_.resize(256);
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
  const int skip_x = target.x() - blit.x;
  const int skip_y = target.y() - blit.y;
  uint8_t* surface = image_.bits();
  const qsizetype surface_stride = image_.bytesPerLine();

  if (blit.bits_per_pixel == 8) {
    UpdateColourTable(blit.palette);
    if (colours_.size() != 256) return {};
    // The block as an indexed image over its own rows. A bottom-up block
    // (negative stride) is viewed from its last row, so view row r is block
    // row height - 1 - r.
    const bool bottom_up = blit.stride < 0;
    const qsizetype row_bytes = static_cast<qsizetype>(bottom_up ? -blit.stride : blit.stride);
    const uchar* first =
        bottom_up ? blit.top_row + static_cast<qsizetype>(blit.height - 1) * blit.stride
                  : blit.top_row;
    indexed_ = QImage(first, blit.width, blit.height, row_bytes, QImage::Format_Indexed8);
    indexed_.setColorTable(colours_);
    const QRgb* table = colours_.constData();
    for (int row = 0; row < target.height(); ++row) {
      const int block_row = skip_y + row;
      const int view_row = bottom_up ? blit.height - 1 - block_row : block_row;
      const uchar* src = indexed_.constScanLine(view_row) + skip_x;
      auto* dst = reinterpret_cast<QRgb*>(surface + (target.y() + row) * surface_stride) +
                  target.x();
      const int n = target.width();
      for (int i = 0; i < n; ++i) dst[i] = table[src[i]];
    }
    indexed_ = QImage();
    return target;
  }
  if (blit.bits_per_pixel == 32) {
    for (int row = 0; row < target.height(); ++row) {
      const auto* src = reinterpret_cast<const uint32_t*>(
                            blit.top_row + static_cast<int64_t>(skip_y + row) * blit.stride) +
                        skip_x;
      auto* dst = reinterpret_cast<uint32_t*>(surface + (target.y() + row) * surface_stride) +
                  target.x();
      // Blue, green, red, 0 in memory is 0x00RRGGBB: only the alpha is missing.
      for (int i = 0; i < target.width(); ++i) dst[i] = src[i] | 0xFF000000u;
    }
    return target;
  }
  return {};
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
