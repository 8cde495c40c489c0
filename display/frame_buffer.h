#pragma once
// The screen's buffers: the drawing layer that the drawing primitives paint,
// the frame buffer that composition fills, the dirty-tile flags that say
// what must be recomposed, the changed rectangle that the next blit covers,
// and the sprite clip rectangle.
//
// Every buffer is stored bottom row first: pixel (x, y) is at y * width + x
// with y growing upward. The changed rectangle counts rows from the top of
// the screen instead, as the blit does (screen row = height - 1 - y).
#include <cstdint>

namespace kolvo {

struct SpriteEntry;

constexpr int32_t kTileSide = 32;
// The drawing layer's colour after every change of the buffer size (black).
constexpr uint8_t kLayerFill = 223;
// Each side of the sprite clip rectangle stays within +-kClipLimit pixels.
constexpr int32_t kClipLimit = 32000000;
// A map side beyond this many tiles is treated as this many, so that pixel
// sizes stay well inside 32 bits (such a map could not be held anyway).
constexpr int32_t kMaxScreenTiles = 1 << 20;

// x in pixels, y in screen rows from the top; x1 and y1 exclusive.
struct ChangedRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
};

// In pixels, y upward; sprites are drawn only inside it, after it has been
// put in order and limited to the buffer. Right and top are exclusive.
struct SpriteClip {
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = kClipLimit;
  int32_t top = kClipLimit;
};

struct FrameBuffer {
  int32_t map_width = 0;  // tiles of the main map
  int32_t map_height = 0;
  int32_t width = 0;  // pixels: 32 x the map size; the width is the row stride
  int32_t height = 0;
  uint8_t* layer = nullptr;  // drawing layer, width x height indices
  uint8_t* frame = nullptr;  // composed screen, width x height indices
  int64_t pixel_capacity = 0;
  uint8_t* dirty = nullptr;  // one flag per tile, row-major from the bottom row
  int64_t dirty_capacity = 0;
  ChangedRect changed;
  SpriteClip sprite_clip;

  int64_t pixel_count() const { return int64_t{width} * height; }
  int64_t tile_count() const { return int64_t{map_width} * map_height; }
  bool ContainsPixel(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height;
  }
  uint8_t& LayerAt(int32_t x, int32_t y) { return layer[int64_t{y} * width + x]; }
  uint8_t& FrameAt(int32_t x, int32_t y) { return frame[int64_t{y} * width + x]; }
  uint8_t& DirtyAt(int32_t column, int32_t row) { return dirty[int64_t{row} * map_width + column]; }
};

// The one screen of the process.
extern FrameBuffer Screen;

// Takes the size of map 0 of the MapStack; grows the buffers when they are
// too small; on a size change fills the drawing layer with 223 and rebuilds
// the scaling tables; sets the display offsets to 0 and marks every tile
// dirty. Returns whether the buffer size changed.
bool SetupScreen();

// What follows an assignment to map variable 0 (and the first set-up before
// the main function runs): SetupScreen, the window's reaction to a new
// buffer size, the whole buffer as changed rectangle, and the zoom update.
void MainMapAssigned();

// The window's part of MainMapAssigned, installed by the main window:
// `resized` runs when the buffer size changed (full screen re-entered, or
// the window rectangle recomputed around its centre), `update_zoom` always.
// Null hooks do nothing.
struct ScreenSizeHooks {
  void (*resized)() = nullptr;
  void (*update_zoom)() = nullptr;
};
extern ScreenSizeHooks ScreenHooks;

// Marks every tile that holds a pixel of the rectangle: columns x0 div 32 ..
// x1 div 32 and rows y0 div 32 .. y1 div 32, both ends included, limited to
// the map (division toward zero).
void MarkTiles(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
void MarkAll();
// A visible sprite's rectangle: its pixel position to position + the size
// of its first picture.
void MarkSprite(const SpriteEntry& sprite);

// Grows the changed rectangle to include the given one (same coordinates).
void ExtendChangedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void SetChangedRectToWholeBuffer();
// Empty: x0 = width, y0 = height, x1 = y1 = 0.
void ResetChangedRect();

// Sets one side of the sprite clip rectangle from pixels (limited to
// +-kClipLimit); a change marks every tile dirty.
enum class ClipSide : uint8_t { kLeft, kBottom, kRight, kTop };
void SetSpriteClipSide(ClipSide side, int64_t pixels);
int32_t SpriteClipSide(ClipSide side);

// Gives the buffers back and forgets the size, the clip rectangle and the
// sprite lists (tests set up several screens in one process).
void ReleaseScreen();

}  // namespace kolvo
