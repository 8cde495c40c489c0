/*
 * Paints the runtime's window icon with Qt and works with mouse cursors kept as a pair of 32 by 32
 * one-bit planes. One function computes the default arrow and writes it into the planes bit by
 * bit; another turns such planes, from that function or elsewhere, into a Qt cursor by reading the
 * same bit layout back. Nothing is cached, so each call draws its result anew.
 */
#include "host/desktop/runtime_images.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>

namespace kolvo {

namespace {

// A row takes 4 bytes and the top bit is the leftmost pixel: x 10, y 2 is byte 2 * 4 + 1 = 9, mask
// 0x80 >> 2 = 0x20. Neither x nor y is checked against 0..31.
bool PlaneBit(const uint8_t* plane, int x, int y) {
  return (plane[y * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
}

void SetPlaneBit(uint8_t* plane, int x, int y, bool on) {
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  if (on) {
    plane[y * 4 + x / 8] |= bit;
  } else {
    plane[y * 4 + x / 8] &= static_cast<uint8_t>(~bit);
  }
}

}  // namespace

QIcon RuntimeWindowIcon() {
  QIcon icon;
  for (int side : {16, 32, 48}) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 32 by 32 grid, so one unit is 0.5 pixels at side 16 and 1.5 at
    // side 48.
    const qreal unit = side / 32.0;
    // A tile map in miniature: four tiles, one with a sprite on it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(32, 96, 200));
    painter.drawRoundedRect(QRectF(unit, unit, 30 * unit, 30 * unit), 5 * unit, 5 * unit);
    painter.setBrush(QColor(96, 176, 64));
    painter.drawRect(QRectF(4 * unit, 17 * unit, 11 * unit, 11 * unit));
    painter.drawRect(QRectF(17 * unit, 4 * unit, 11 * unit, 11 * unit));
    painter.setBrush(QColor(240, 208, 48));
    painter.drawEllipse(QRectF(18 * unit, 18 * unit, 9 * unit, 9 * unit));
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

RuntimeCursorPlanes RuntimeCursorShape() {
  RuntimeCursorPlanes planes{};
  planes.and_plane.fill(0xFF);
  planes.xor_plane.fill(0x00);
  // The classic arrow: a white body with a black outline, 12 wide, 19 high,
  // with its tail.
  auto inside = [](int x, int y) {
    // Row 0 holds x 0 alone and row 15 holds x 0 to 15 * 11 / 15 = 11. In rows 16 to 18 the tail
    // moves right by one each row, from x 6..7 to x 8..9.
    if (y < 16) return x <= y * 11 / 15;
    if (y < 19) return x <= 4 || (x >= 6 + (y - 16) && x <= 7 + (y - 16));
    return false;
  };
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (!inside(x, y)) continue;
      // The x == 0 test is needed because inside(-1, y) is true in the body rows, which would
      // leave the left side without its outline.
      const bool edge = x == 0 || !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                        !inside(x, y + 1);
      SetPlaneBit(planes.and_plane.data(), x, y, false);
      SetPlaneBit(planes.xor_plane.data(), x, y, !edge);
    }
  }
  planes.hot_x = 0;
  planes.hot_y = 0;
  return planes;
}

QCursor CursorFromPlanes(const uint8_t* and_plane, const uint8_t* xor_plane, int hot_x,
                         int hot_y) {
  QImage image(32, 32, QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < 32; ++x) {
      const bool a = PlaneBit(and_plane, x, y);
      const bool o = PlaneBit(xor_plane, x, y);
      if (a && !o) {
        row[x] = qRgba(0, 0, 0, 0);
      } else if (a) {
        row[x] = qRgba(128, 128, 128, 255);
      } else {
        row[x] = o ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255);
      }
    }
  }
  // QCursor takes a negative hot spot as the centre of the image, so the clamp keeps -1 at the
  // edge instead.
  return QCursor(QPixmap::fromImage(image), std::clamp(hot_x, 0, 31), std::clamp(hot_y, 0, 31));
}

}  // namespace kolvo
