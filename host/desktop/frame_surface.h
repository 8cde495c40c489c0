#pragma once
// The window's picture of its client area: a 32-bit image that blits are
// converted into and that paint events copy to the screen. A blit's 8-bit
// block goes through a table of the screen palette as 32-bit pixels; 32-bit
// blocks (the averaged half size) are copied.
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <array>
#include <cstdint>

#include "host/host.h"

namespace kolvo {

// The conversion steps, for the tests that hold them against a plain
// per-pixel loop.
namespace frame_conversion {
void ConvertRow(const uint8_t* src, uint32_t* dst, int count, const uint32_t* table);
void ConvertRows(const uint8_t* src, uint32_t* const* dst, int rows, int count,
                 const uint32_t* table, bool streaming);
void FinishStreaming();
}  // namespace frame_conversion

class FrameSurface {
 public:
  // A new size keeps what fits of the old picture; the rest is `fill`.
  void Resize(int width, int height, QColor fill);
  // Converts the block into the picture at its client position, clipped to
  // it; returns the rectangle written (empty when nothing was).
  QRect Put(const FrameBlit& blit);
  // Fills the picture outside `display`.
  void FillOutside(const QRect& display, QColor colour);
  const QImage& image() const { return image_; }

 private:
  void UpdateColourTable(const uint8_t* palette);
  QRect PutIndexed(const FrameBlit& blit, const QRect& target);
  QRect PutTrueColour(const FrameBlit& blit, const QRect& target);

  QImage image_;
  std::array<uint8_t, 1024> palette_bytes_{};
  bool palette_known_ = false;
  std::array<uint32_t, 256> colours_{};  // palette index to opaque QRgb
};

}  // namespace kolvo
