/*
 * Sizes the drawing layer, frame and dirty flags from map 0 and records what must be redrawn. The
 * state sits in the global Screen, which carries two kinds of damage: tile flags for composition
 * and the changed rectangle for the next blit. SetupScreen has to run before pixels are touched,
 * because the buffer pointers start out null; the tile marking functions return early in that
 * state. An assignment to the main map goes through SetupScreen first and then through the
 * window's hooks.
 */
#include "display/frame_buffer.h"

#include <algorithm>
#include <cstring>

#include "base/memory_manager.h"
#include "display/renderer.h"
#include "display/zoom.h"
#include "input/message_loop.h"
#include "values/program_stacks.h"
#include "values/sprite_value.h"

namespace kolvo {

FrameBuffer Screen;
ScreenSizeHooks ScreenHooks;

bool SetupScreen() {
  SetRedrawHook(RedrawScreen);
  const MapValue& map = Stacks.maps.Get(0);
  const int32_t map_width = std::clamp(map.width(), 1, kMaxScreenTiles);
  const int32_t map_height = std::clamp(map.height(), 1, kMaxScreenTiles);
  const int32_t width = map_width * kTileSide;
  const int32_t height = map_height * kTileSide;
  // Must be worked out before the new size is stored further down, or the comparison would find no
  // difference.
  const bool size_changed = width != Screen.width || height != Screen.height;

  const int64_t pixels = int64_t{width} * height;
  // Capacity grows but does not shrink here: going from 40x30 to 20x15 tiles keeps the 1280 * 960
  // bytes and uses the first 640 * 480 of them.
  if (pixels > Screen.pixel_capacity) {
    // The old pixels are not kept: a larger buffer is a new size, which
    // clears the layer and recomposes everything anyway.
    memory::Free(Screen.layer);
    memory::Free(Screen.frame);
    Screen.layer = static_cast<uint8_t*>(memory::Allocate(pixels));
    Screen.frame = static_cast<uint8_t*>(memory::Allocate(pixels));
    Screen.pixel_capacity = pixels;
  }
  const int64_t tiles = int64_t{map_width} * map_height;
  if (tiles > Screen.dirty_capacity) {
    memory::Free(Screen.dirty);
    Screen.dirty = static_cast<uint8_t*>(memory::Allocate(tiles));
    Screen.dirty_capacity = tiles;
  }
  Screen.map_width = map_width;
  Screen.map_height = map_height;
  Screen.width = width;
  Screen.height = height;
  if (size_changed) {
    std::memset(Screen.layer, kLayerFill, static_cast<size_t>(pixels));
    // Every tile is recomposed before the frame is shown; filling it keeps
    // runs that never compose (hidden graphics) deterministic.
    std::memset(Screen.frame, kLayerFill, static_cast<size_t>(pixels));
    RebuildScalingTables();
  }
  SetDisplayOffset(0, 0);
  MarkAll();
  return size_changed;
}

// The order matters: the window takes its new size before the zoom is measured, and the rectangle
// copies the width and height SetupScreen stored. The zoom hook also runs for an unchanged size,
// because SetupScreen has put the display offsets back to 0.
void MainMapAssigned() {
  const bool resized = SetupScreen();
  if (resized && ScreenHooks.resized != nullptr) ScreenHooks.resized();
  SetChangedRectToWholeBuffer();
  if (ScreenHooks.update_zoom != nullptr) ScreenHooks.update_zoom();
}

void MarkTiles(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (Screen.map_width <= 0 || Screen.map_height <= 0) return;
  const int64_t last_column = Screen.map_width - 1;
  const int64_t last_row = Screen.map_height - 1;
  // Clamping both ends means a rectangle wholly outside the map still marks the nearest edge
  // tiles. An end on a tile border takes in the next tile: x1 = 64 gives column 2.
  const int64_t c0 = std::clamp<int64_t>(x0 / kTileSide, 0, last_column);
  const int64_t c1 = std::clamp<int64_t>(x1 / kTileSide, 0, last_column);
  const int64_t r0 = std::clamp<int64_t>(y0 / kTileSide, 0, last_row);
  const int64_t r1 = std::clamp<int64_t>(y1 / kTileSide, 0, last_row);
  for (int64_t r = r0; r <= r1; ++r) {
    uint8_t* row = Screen.dirty + r * Screen.map_width;
    for (int64_t c = c0; c <= c1; ++c) row[c] = 1;
  }
}

void MarkAll() {
  if (Screen.dirty == nullptr) return;
  std::memset(Screen.dirty, 1, static_cast<size_t>(Screen.tile_count()));
}

void MarkSprite(const SpriteEntry& sprite) {
  // A sprite about to be hidden has to be marked while visible is still set, or its old tiles stay
  // unmarked.
  if (!sprite.visible) return;
  const PictureValue& first = sprite.value.PictureAt(0);
  MarkTiles(sprite.pixel_x, sprite.pixel_y, int64_t{sprite.pixel_x} + first.width(),
            int64_t{sprite.pixel_y} + first.height());
}

void ExtendChangedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ChangedRect& rect = Screen.changed;
  rect.x0 = std::min(rect.x0, x0);
  rect.y0 = std::min(rect.y0, y0);
  rect.x1 = std::max(rect.x1, x1);
  rect.y1 = std::max(rect.y1, y1);
}

void SetChangedRectToWholeBuffer() {
  Screen.changed = ChangedRect{0, 0, Screen.width, Screen.height};
}

// With these values the min and max in ExtendChangedRect turn the first rectangle inside the
// buffer into the exact result.
void ResetChangedRect() { Screen.changed = ChangedRect{Screen.width, Screen.height, 0, 0}; }

namespace {

int32_t& ClipField(ClipSide side) {
  SpriteClip& clip = Screen.sprite_clip;
  switch (side) {
    case ClipSide::kLeft:
      return clip.left;
    case ClipSide::kBottom:
      return clip.bottom;
    case ClipSide::kRight:
      return clip.right;
    case ClipSide::kTop:
      break;
  }
  return clip.top;
}

}  // namespace

void SetSpriteClipSide(ClipSide side, int64_t pixels) {
  // Limited while still 64 bits wide, so the narrowing cannot wrap.
  const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(pixels, -kClipLimit, kClipLimit));
  int32_t& field = ClipField(side);
  if (field == value) return;
  field = value;
  MarkAll();
}

int32_t SpriteClipSide(ClipSide side) { return ClipField(side); }

void ReleaseScreen() {
  memory::Free(Screen.layer);
  memory::Free(Screen.frame);
  memory::Free(Screen.dirty);
  // Clears the freed pointers along with their capacities, so the next SetupScreen allocates again
  // and sees a size change.
  Screen = FrameBuffer{};
  ClearSpriteLists();
  ReleaseZoom();
}

}  // namespace kolvo
