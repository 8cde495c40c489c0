#include "display/zoom.h"

#include <algorithm>
#include <cstring>

#include "base/memory_manager.h"
#include "base/number_conversion.h"

namespace kolvo {

DisplayZoom Zoom;

namespace {

template <class T>
void EnsureCapacity(T*& table, int64_t& capacity, int64_t count) {
  if (count <= capacity) return;
  memory::Free(table);
  table = static_cast<T*>(memory::Allocate(count * static_cast<int64_t>(sizeof(T))));
  capacity = count;
}

int32_t DisplaySide(int32_t buffer_side, double zoom) {
  if (buffer_side <= 0) return 0;
  const int32_t side = NumberToInt(buffer_side * zoom);
  // A zoom that is not a number or out of range still leaves one pixel.
  return side < 1 ? 1 : side;
}

// Truncation toward zero of a non-negative product or quotient, limited.
int64_t TruncLimited(double value, int64_t limit) {
  if (!(value < static_cast<double>(limit))) return limit;
  if (!(value > 0)) return 0;
  return std::min(static_cast<int64_t>(value), limit);
}

// One zoomed row, nearest pixel: out[j] = in[columns[j]]. Eight pixels a
// step, all read before the first store, since a byte store may alias the
// tables as far as the compiler knows.
void PickColumns(const uint8_t* in, const int32_t* columns, int32_t count, uint8_t* out) {
  int32_t j = 0;
  for (; j + 8 <= count; j += 8) {
    const int32_t* c = columns + j;
    const uint8_t p0 = in[c[0]], p1 = in[c[1]], p2 = in[c[2]], p3 = in[c[3]];
    const uint8_t p4 = in[c[4]], p5 = in[c[5]], p6 = in[c[6]], p7 = in[c[7]];
    uint8_t* o = out + j;
    o[0] = p0;
    o[1] = p1;
    o[2] = p2;
    o[3] = p3;
    o[4] = p4;
    o[5] = p5;
    o[6] = p6;
    o[7] = p7;
  }
  for (; j < count; ++j) out[j] = in[columns[j]];
}

}  // namespace

void RebuildScalingTables() {
  const int32_t width = Screen.width;
  const int32_t height = Screen.height;
  const double z = Zoom.zoom;
  Zoom.buffer_width = width;
  Zoom.buffer_height = height;
  Zoom.display_width = DisplaySide(width, z);
  Zoom.display_height = DisplaySide(height, z);
  const int32_t dw = Zoom.display_width;
  const int32_t dh = Zoom.display_height;
  if (width <= 0 || height <= 0) return;

  EnsureCapacity(Zoom.xt, Zoom.xt_capacity, width);
  EnsureCapacity(Zoom.yt, Zoom.yt_capacity, height);
  EnsureCapacity(Zoom.ct, Zoom.ct_capacity, dw);
  EnsureCapacity(Zoom.rt, Zoom.rt_capacity, dh);
  for (int32_t i = 0; i < width; ++i)
    Zoom.xt[i] = static_cast<int32_t>(TruncLimited(i * z, dw - 1));
  for (int32_t j = 0; j < height; ++j) {
    Zoom.yt[j] = static_cast<int32_t>(TruncLimited(j * z, dh - 1));
  }
  for (int32_t j = 0; j < dw; ++j)
    Zoom.ct[j] = static_cast<int32_t>(TruncLimited(j / z, width - 1));
  for (int32_t i = 0; i < dh; ++i) {
    const int64_t row = height - 1 - TruncLimited(i / z, height - 1);
    Zoom.rt[i] = row * width;
  }
  const int64_t row_length = ((int64_t{dw} + 3) & ~int64_t{3}) * (Zoom.IsHalf() ? 4 : 1);
  EnsureCapacity(Zoom.bitmap, Zoom.bitmap_capacity, row_length * dh);
}

void SetZoom(double zoom) {
  Zoom.zoom = zoom;
  // Only a new display (or buffer) size rebuilds the tables, as the window
  // does; a zoom that rounds to the same size keeps the old ones.
  if (Zoom.buffer_width != Screen.width || Zoom.buffer_height != Screen.height ||
      Zoom.display_width != DisplaySide(Screen.width, zoom) ||
      Zoom.display_height != DisplaySide(Screen.height, zoom)) {
    RebuildScalingTables();
  }
}

void SetDisplayOffset(int32_t x, int32_t y) {
  Zoom.offset_x = x;
  Zoom.offset_y = y;
}

bool PrepareDisplayBlock(const uint8_t* frame, const ChangedRect& changed, const uint8_t* palette,
                         DisplayBlock* block) {
  const int32_t width = Screen.width;
  const int32_t height = Screen.height;
  if (frame == nullptr || width <= 0 || height <= 0) return false;
  ChangedRect rect = changed;
  rect.x0 = std::max(rect.x0, 0);
  rect.y0 = std::max(rect.y0, 0);
  rect.x1 = std::min(rect.x1, width);
  rect.y1 = std::min(rect.y1, height);
  if (rect.IsEmpty()) return false;

  if (Zoom.buffer_width != width || Zoom.buffer_height != height) RebuildScalingTables();

  if (Zoom.IsOne()) {
    block->x = Zoom.offset_x + rect.x0;
    block->y = Zoom.offset_y + rect.y0;
    block->width = rect.x1 - rect.x0;
    block->height = rect.y1 - rect.y0;
    block->bits_per_pixel = 8;
    block->stride = -int64_t{width};
    block->top_row = frame + int64_t{height - 1 - rect.y0} * width + rect.x0;
    return true;
  }

  // Widened by one buffer pixel each side, so that the rounding of the
  // tables never leaves a seam between two blits.
  const int32_t left = rect.x0 < 1 ? 0 : Zoom.xt[rect.x0 - 1];
  const int32_t top = rect.y0 < 1 ? 0 : Zoom.yt[rect.y0 - 1];
  const int32_t right = rect.x1 < width - 1 ? Zoom.xt[rect.x1 + 1] : Zoom.display_width;
  const int32_t bottom = rect.y1 < height - 1 ? Zoom.yt[rect.y1 + 1] : Zoom.display_height;
  if (right <= left || bottom <= top) return false;
  const int32_t block_width = right - left;
  const int32_t block_height = bottom - top;
  const bool half = Zoom.IsHalf();
  const int64_t stride = half ? int64_t{block_width} * 4 : (int64_t{block_width} + 3) & ~int64_t{3};
  uint8_t* bitmap = Zoom.bitmap;
  // Blue, green and red of each palette entry in 16-bit lanes, so that four
  // colours add up in one sum without carries between the channels.
  uint64_t wide[256];
  if (half) {
    for (int k = 0; k < 256; ++k) {
      const uint8_t* entry = palette + 4 * k;
      wide[k] = uint64_t{entry[0]} | uint64_t{entry[1]} << 16 | uint64_t{entry[2]} << 32;
    }
  }

  for (int32_t i = 0; i < block_height; ++i) {
    const int64_t source_row = Zoom.rt[top + i];
    uint8_t* out = bitmap + i * stride;
    const int32_t* columns = Zoom.ct + left;
    if (!half) {
      // Enlarged, neighbouring display rows often show the same buffer row.
      if (i > 0 && Zoom.rt[top + i - 1] == source_row) {
        std::memcpy(out, out - stride, static_cast<size_t>(stride));
        continue;
      }
      PickColumns(frame + source_row, columns, block_width, out);
      // The padding is part of the bitmap a host may copy whole.
      for (int64_t j = block_width; j < stride; ++j) out[j] = 0;
      continue;
    }
    // The buffer row below on the screen is the previous one in storage.
    const int64_t lower_row = source_row >= width ? source_row - width : source_row;
    for (int32_t j = 0; j < block_width; ++j) {
      const int32_t c = columns[j];
      const int32_t c_next = c + 1 < width ? c + 1 : c;
      const uint64_t sum = wide[frame[source_row + c]] + wide[frame[source_row + c_next]] +
                           wide[frame[lower_row + c]] + wide[frame[lower_row + c_next]];
      const uint64_t average = (sum >> 2) & 0x000000FF00FF00FFull;
      uint8_t* pixel = out + 4 * j;
      pixel[0] = static_cast<uint8_t>(average);
      pixel[1] = static_cast<uint8_t>(average >> 16);
      pixel[2] = static_cast<uint8_t>(average >> 32);
      pixel[3] = 0;
    }
  }
  block->x = Zoom.offset_x + left;
  block->y = Zoom.offset_y + top;
  block->width = block_width;
  block->height = block_height;
  block->bits_per_pixel = half ? 32 : 8;
  block->stride = stride;
  block->top_row = bitmap;
  return true;
}

void ReleaseZoom() {
  memory::Free(Zoom.xt);
  memory::Free(Zoom.yt);
  memory::Free(Zoom.ct);
  memory::Free(Zoom.rt);
  memory::Free(Zoom.bitmap);
  Zoom = DisplayZoom{};
}

}  // namespace kolvo
