#pragma once
// From the frame buffer to the window: the zoom factor, the display size and
// offset, the scaling tables between buffer and display coordinates, and the
// zoom bitmap that a zoomed blit is filled into. The main window sets the
// zoom; the renderer turns each changed rectangle into a block to blit.
#include <cstdint>

#include "display/frame_buffer.h"

namespace kolvo {

struct DisplayZoom {
  double zoom = 1.0;
  int32_t buffer_width = 0;  // the buffer size the tables were built for
  int32_t buffer_height = 0;
  int32_t display_width = 0;  // buffer size x zoom, rounded
  int32_t display_height = 0;
  int32_t offset_x = 0;  // position of the display rectangle in the client area
  int32_t offset_y = 0;
  // XT, YT: buffer column / screen row to display column / row.
  // CT, RT: display column to buffer column; display row (from the top) to
  // the offset of its buffer row.
  int32_t* xt = nullptr;
  int32_t* yt = nullptr;
  int32_t* ct = nullptr;
  int64_t* rt = nullptr;
  int64_t xt_capacity = 0, yt_capacity = 0, ct_capacity = 0, rt_capacity = 0;
  uint8_t* bitmap = nullptr;  // the zoom bitmap
  int64_t bitmap_capacity = 0;

  bool IsOne() const { return display_width == buffer_width && display_height == buffer_height; }
  // Exactly half the buffer both ways: the blit averages in true colour.
  bool IsHalf() const {
    return display_width * 2 == buffer_width && display_height * 2 == buffer_height &&
           display_width > 0 && display_height > 0;
  }
};

extern DisplayZoom Zoom;

// Display size = buffer size x zoom rounded (ties to even); the tables are
// rebuilt when it or the buffer size changed.
void SetZoom(double zoom);
void SetDisplayOffset(int32_t x, int32_t y);
// Rebuilds the tables for the current zoom and the screen's buffer size.
void RebuildScalingTables();

// A block to put into the window: rows top first, `stride` bytes apart.
struct DisplayBlock {
  int32_t x = 0;  // position in the client area of its top-left pixel
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 8;  // 8: palette indices; 32: blue, green, red, 0
  int64_t stride = 0;          // may be negative (a bottom-up buffer)
  const uint8_t* top_row = nullptr;
};

// The block for one changed rectangle of `frame` (bottom-up, the screen's
// size): at zoom 1 the frame's own rows, otherwise the zoom bitmap filled
// from the tables (nearest pixel, or the four-pixel average at half size
// using `palette`, 256 entries of blue, green, red, reserved). False when
// the rectangle is empty or translates to no display pixels.
bool PrepareDisplayBlock(const uint8_t* frame, const ChangedRect& rect, const uint8_t* palette,
                         DisplayBlock* block);

// Gives the tables and the bitmap back (tests).
void ReleaseZoom();

}  // namespace kolvo
