/*
 * Composes the frame buffer tile by tile and sends its changed part to the host. A redraw gathers
 * the sprites that touch dirty tiles, spreads the dirt to the tiles those sprites cover, then lays
 * down drawing layer, rear sprites, icons and front sprites. The visible list supplies the
 * candidates, and the draw list holds those of the current redraw in drawing order. Drawing widens
 * one changed rectangle, which the blit sends, cut around covering controls, and which is then
 * reset. The window takes part through hooks, each tested for null before its call.
 */
#include "display/renderer.h"

#include <algorithm>
#include <cstring>

#include "values/palette.h"
#include "display/zoom.h"
#include "base/number_conversion.h"
#include "host/host.h"
#include "input/message_loop.h"
#include "values/program_stacks.h"
#include "values/sprite_value.h"
#include "values/variable_stack.h"

namespace kolvo {

RedrawHooks WindowHooks;
RedrawWindowState WindowState;

namespace {

// Indicator bar colours.
constexpr uint8_t kIndicatorFrame = 212;  // white
constexpr uint8_t kIndicatorEmpty = 223;  // black
constexpr uint8_t kIndicatorHigh = 80;    // green, value >= 0.5
constexpr uint8_t kIndicatorMiddle = 56;  // yellow, value >= 0.25
constexpr uint8_t kIndicatorLow = 2;      // red

struct DrawListTraits {
  [[maybe_unused]] static constexpr int32_t kFirstCapacity = 256;
  static constexpr int32_t kLengthSlack = 256;
  static constexpr int32_t kLengthGranularity = 256;
  static const DrawListEntry& Empty() {
    static constexpr DrawListEntry none{0, 0.0, -1};
    return none;
  }
};

// One pending Collect of the emulated recursion: the tile, the next visible
// sprite to look at (from the last to the first), and while a sprite's
// covered tiles are being walked, that walk's range and position.
struct CollectFrame {
  int32_t column;
  int32_t row;
  int32_t next_sprite;
  bool walking;
  int32_t column0, column1, row1;  // columns column0 .. column1 - 1, rows .. row1 - 1
  int32_t walk_column, walk_row;
};

struct CollectFrameTraits {
  static constexpr int32_t kFirstCapacity = 64;
  static const CollectFrame& Empty() {
    static constexpr CollectFrame none{};
    return none;
  }
};

// The order matters: Collect scans from the last entry to the first, which settles who lies on top
// among sprites of equal level and y.
IntList& Visible() {
  static IntList list;
  return list;
}

// Kept sorted by falling level and, within a level, by rising y. It is drawn from the end, so low
// levels come first and, within a level, the sprite with the smallest y ends on top.
VariableStack<DrawListEntry, DrawListTraits>& Draws() {
  static VariableStack<DrawListEntry, DrawListTraits> list;
  return list;
}

VariableStack<CollectFrame, CollectFrameTraits>& CollectStack() {
  static VariableStack<CollectFrame, CollectFrameTraits> frames;
  return frames;
}

struct SpriteBox {
  int64_t x0, y0, x1, y1;  // pixels, ends exclusive
};

// The size comes from picture 0, whatever phase is showing. The ends are summed in 64 bits, so a
// position near the int32 limit cannot wrap.
SpriteBox BoxOf(const SpriteEntry& sprite) {
  const PictureValue& first = sprite.value.PictureAt(0);
  return {sprite.pixel_x, sprite.pixel_y, int64_t{sprite.pixel_x} + first.width(),
          int64_t{sprite.pixel_y} + first.height()};
}

// Tile rows and the changed rectangle count y from opposite ends of the buffer, hence the flip.
// With tiles of 32 and a height of 480, row 0 gives y 448 to 480.
void ExtendByTile(int32_t column, int32_t row) {
  const int32_t x = column * kTileSide;
  const int32_t top = Screen.height - row * kTileSide - kTileSide;
  ExtendChangedRect(x, top, x + kTileSide, top + kTileSide);
}

// The scan starts at the end of the visible list. The tile must already be dirty, since this marks
// only the changed rectangle.
void PushCollectFrame(int32_t column, int32_t row) {
  ExtendByTile(column, row);
  CollectFrame frame{};
  frame.column = column;
  frame.row = row;
  frame.next_sprite = Visible().length() - 1;
  frame.walking = false;
  CollectStack().PushValue(frame);
}

// The icon of tile (column, row) of the scene map; the empty icon (all
// transparent) where map 0 no longer matches the screen.
const IconValue& TileIcon(const MapValue& map, int32_t column, int32_t row) {
  // Static because the function returns a reference to it.
  static const IconValue empty;
  if (!map.Contains(column, row)) return empty;
  return map.Cell(column, row).icon;
}

// Puts `width` pixels of an image row onto a frame row by the pixel rule,
// eight pixels at a time where none of them is transparent or shadow (most
// of most images), one by one elsewhere.
void DrawRowByRule(const uint8_t* source, uint8_t* target, int64_t width) {
  constexpr uint64_t kLow = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  constexpr uint64_t kNotOne = 0xFEFEFEFEFEFEFEFEull;
  int64_t i = 0;
  for (; i + 8 <= width; i += 8) {
    uint64_t group;
    // Copied rather than read through a cast pointer, because the source row need not be aligned
    // to eight bytes.
    std::memcpy(&group, source + i, 8);
    // A byte of 0 or 1 becomes a zero byte here.
    const uint64_t marked = group & kNotOne;
    // The test is nonzero exactly when some byte of `marked` is 0. A pixel of 1 becomes 0, and
    // subtracting 1 sets its high bit. A pixel of 5 becomes 4, then 3, and leaves it clear. Pixels
    // from 128 up are ruled out by ~marked.
    if (((marked - kLow) & ~marked & kHigh) == 0) {
      std::memcpy(target + i, source + i, 8);
      continue;
    }
    // Eight transparent pixels leave the target as it is.
    if (group == 0) continue;
    for (int64_t k = i; k < i + 8; ++k) {
      const uint8_t s = source[k];
      if (s == 0) continue;
      // Pixel 1 is shadow: it darkens what is already in the frame, so whatever lies behind must
      // have been drawn before.
      target[k] = s == 1 ? Shade(target[k]) : s;
    }
  }
  for (; i < width; ++i) {
    const uint8_t s = source[i];
    if (s == 0) continue;
    target[i] = s == 1 ? Shade(target[i]) : s;
  }
}

// Writes the full tile without clipping, so column and row must lie on the screen. An opaque icon
// is copied row by row, and other visible ones go through the pixel rule.
void DrawTile(const MapValue& map, int32_t column, int32_t row) {
  const IconValue& icon = TileIcon(map, column, row);
  const int32_t state = icon.TransparencyState();
  if (state == kTransparencyInvisible) return;
  const uint8_t* pixels = icon.Pixels();
  uint8_t* target =
      Screen.frame + int64_t{row} * kTileSide * Screen.width + int64_t{column} * kTileSide;
  for (int32_t y = 0; y < kIconSide; ++y) {
    const uint8_t* source = pixels + y * kIconSide;
    uint8_t* line = target + int64_t{y} * Screen.width;
    if (state == kTransparencyNone) {
      std::memcpy(line, source, kIconSide);
    } else {
      DrawRowByRule(source, line, kIconSide);
    }
  }
}

// Layer and frame share one layout, so a single offset serves both.
void CopyLayerTile(int32_t column, int32_t row) {
  const int64_t offset = int64_t{row} * kTileSide * Screen.width + int64_t{column} * kTileSide;
  for (int32_t y = 0; y < kTileSide; ++y) {
    const int64_t line = offset + int64_t{y} * Screen.width;
    std::memcpy(Screen.frame + line, Screen.layer + line, kTileSide);
  }
}

// Draws a white top line and sides, with a three-row bar at the bottom. For a height of 32 from y0
// = 0, row 0 is the line, rows 1 to 28 have the sides and rows 29 to 31 are the bar. The caller
// guarantees a width above 2 and a height above 4.
void DrawIndicator(double value, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t w = x1 - x0;
  const int32_t h = y1 - y0;
  int32_t filled = 0;
  if (value >= 1) {
    filled = w;
  } else if (value > 0) {
    // With a width of 32, a value of 0.25 fills 8 pixels in yellow. Values of 0 or less fill none,
    // and the clamp keeps the count inside the bar.
    filled = std::clamp(NumberToInt(value * w), 0, w);
  }
  const uint8_t bar = value >= 0.5    ? kIndicatorHigh
                      : value >= 0.25 ? kIndicatorMiddle
                                      : kIndicatorLow;
  std::memset(&Screen.FrameAt(x0, y0), kIndicatorFrame, static_cast<size_t>(w));
  for (int32_t y = y0 + 1; y < y0 + 1 + (h - 4); ++y) {
    Screen.FrameAt(x0, y) = kIndicatorFrame;
    Screen.FrameAt(x1 - 1, y) = kIndicatorFrame;
  }
  for (int32_t y = y1 - 3; y < y1; ++y) {
    uint8_t* line = &Screen.FrameAt(x0, y);
    std::memset(line, bar, static_cast<size_t>(filled));
    std::memset(line + filled, kIndicatorEmpty, static_cast<size_t>(w - filled));
  }
}

// Draws one half of the list: levels from 0 up are in front of the map, negative ones behind it.
// Each half clears in_draw_list for its own entries only, so both must run before the list is
// emptied; a flag left set would keep its sprite out of later redraws.
void DrawDrawListPart(bool front) {
  auto& list = Draws();
  for (int32_t k = list.length() - 1; k >= 0; --k) {
    const DrawListEntry entry = list.Get(k);
    if ((entry.level >= 0) != front) continue;
    SpriteEntry* sprite = Stacks.sprites.At(entry.sprite);
    if (sprite == nullptr) continue;
    sprite->in_draw_list = false;
    // A sprite hidden after it joined the list is not drawn: its area was
    // marked when it was hidden and is recomposed without it.
    if (sprite->visible) DrawSprite(*sprite);
  }
}

// The changed rectangle passed along is that of the whole redraw, even when the block is just one
// piece of it.
void SendBlock(const DisplayBlock& block, const uint8_t* palette) {
  FrameBlit blit;
  blit.x = block.x;
  blit.y = block.y;
  blit.width = block.width;
  blit.height = block.height;
  blit.bits_per_pixel = block.bits_per_pixel;
  blit.stride = block.stride;
  blit.top_row = block.top_row;
  blit.palette = palette;
  blit.frame = Screen.frame;
  blit.frame_width = Screen.width;
  blit.frame_height = Screen.height;
  blit.changed_x0 = Screen.changed.x0;
  blit.changed_y0 = Screen.changed.y0;
  blit.changed_x1 = Screen.changed.x1;
  blit.changed_y1 = Screen.changed.y1;
  CurrentHost().BlitFrame(blit);
}

struct SplitContext {
  const DisplayBlock* block;
  const uint8_t* palette;
};

// Narrows the block to one piece by moving its first-pixel position; no pixels are copied. At 32
// bits and a stride of 2560, a piece 10 lines down and 4 pixels right starts 10 * 2560 + 4 * 4 =
// 25616 bytes further on.
void SendPiece(const ClientRect& piece, void* context) {
  const SplitContext& split = *static_cast<const SplitContext*>(context);
  const DisplayBlock& whole = *split.block;
  DisplayBlock part = whole;
  const int64_t bytes = whole.bits_per_pixel / 8;
  part.x = piece.left;
  part.y = piece.top;
  part.width = piece.right - piece.left;
  part.height = piece.bottom - piece.top;
  part.top_row = whole.top_row + int64_t{piece.top - whole.y} * whole.stride +
                 int64_t{piece.left - whole.x} * bytes;
  SendBlock(part, split.palette);
}

void Blit() {
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(StdPalette.colours);
  DisplayBlock block;
  if (!PrepareDisplayBlock(Screen.frame, Screen.changed, palette, &block)) return;
  std::span<const ClientRect> controls;
  if (WindowHooks.covering_controls != nullptr) controls = WindowHooks.covering_controls();
  if (controls.empty()) {
    SendBlock(block, palette);
    return;
  }
  // May live on the stack, because the pieces are sent before SplitAroundControls returns.
  SplitContext context{&block, palette};
  const ClientRect whole{block.x, block.y, block.x + block.width, block.y + block.height};
  SplitAroundControls(whole, controls, SendPiece, &context);
}

// Cuts the rectangle around the first control and hands each remainder on to the rest of the
// controls, so the depth is bounded by their number. The pieces never overlap. Empty ones, which
// arise where a control reaches past an edge, are dropped at the top.
void SplitFrom(const ClientRect& rect, std::span<const ClientRect> controls,
               void (*part)(const ClientRect&, void*), void* context) {
  if (rect.IsEmpty()) return;
  if (controls.empty()) {
    part(rect, context);
    return;
  }
  const ClientRect& c = controls.front();
  const std::span<const ClientRect> rest = controls.subspan(1);
  const bool overlaps = !c.IsEmpty() && c.left < rect.right && rect.left < c.right &&
                        c.top < rect.bottom && rect.top < c.bottom;
  if (!overlaps) {
    SplitFrom(rect, rest, part, context);
    return;
  }
  const int32_t top = std::max(rect.top, c.top);
  const int32_t bottom = std::min(rect.bottom, c.bottom);
  // Above and below take the full width, left and right only the rows between. For 0,0 to 100,100
  // and a control 20,30 to 60,50 this gives 0,0 to 100,30; 0,50 to 100,100; 0,30 to 20,50; and
  // 60,30 to 100,50.
  SplitFrom({rect.left, rect.top, rect.right, top}, rest, part, context);
  SplitFrom({rect.left, bottom, rect.right, rect.bottom}, rest, part, context);
  SplitFrom({rect.left, top, std::max(rect.left, c.left), bottom}, rest, part, context);
  SplitFrom({std::min(rect.right, c.right), top, rect.right, bottom}, rest, part, context);
}

}  // namespace

// ---- sprite lists -------------------------------------------------------

void AddToVisibleList(int32_t sprite) {
  IntList& list = Visible();
  for (int32_t k = 0; k < list.length(); ++k) {
    // A sprite already listed keeps its place.
    if (list.Get(k) == sprite) return;
  }
  list.PushValue(sprite);
}

void RemoveFromVisibleList(int32_t sprite) {
  IntList& list = Visible();
  // Backwards, so that a deletion does not shift entries still to be looked at.
  for (int32_t k = list.length() - 1; k >= 0; --k) {
    if (list.Get(k) == sprite) list.DeleteAt(k);
  }
}

// The span points into the list itself, so do not hold it across a change of the list.
std::span<const int32_t> VisibleList() {
  const IntList& list = Visible();
  return {list.data(), static_cast<size_t>(list.length())};
}

// Inserts by the sort order of the draw list, searching from the end. With (level 1, y 3) and (1,
// 7) present, (1, 5) passes the second and lands between them. On a full tie the newcomer goes
// behind the older entry and is therefore drawn earlier, beneath it.
void AddToDrawList(int32_t index) {
  SpriteEntry* sprite = Stacks.sprites.At(index);
  if (sprite == nullptr || sprite->in_draw_list) return;
  sprite->in_draw_list = true;
  const int32_t level = sprite->value.level();
  const double y = sprite->current_y;
  auto& list = Draws();
  int32_t k = list.length();
  while (k > 0) {
    const DrawListEntry& before = list.data()[k - 1];
    if (before.level > level || (before.level == level && before.y <= y)) break;
    --k;
  }
  list.InsertAt(k, DrawListEntry{level, y, index});
}

std::span<const DrawListEntry> DrawList() {
  const auto& list = Draws();
  return {list.data(), static_cast<size_t>(list.length())};
}

void ClearSpriteLists() {
  Visible().Delete(Visible().length());
  Draws().Delete(Draws().length());
}

// ---- composition --------------------------------------------------------

// The recursion of Collect runs on an explicit stack: a chain of touching
// sprites across a large map would otherwise nest once per tile.
void Collect(int32_t column, int32_t row) {
  // The starting tile is not marked here; ComposeScreen calls this for dirty tiles only.
  if (column < 0 || row < 0 || column >= Screen.map_width || row >= Screen.map_height) return;
  auto& frames = CollectStack();
  // Only frames above this height belong to this call.
  const int32_t base = frames.length();
  PushCollectFrame(column, row);
  while (frames.length() > base) {
    CollectFrame* frame = frames.At(frames.length() - 1);
    if (frame->walking) {
      bool descended = false;
      while (frame->walk_row < frame->row1) {
        const int32_t c = frame->walk_column;
        const int32_t r = frame->walk_row;
        // The walk steps on before the push below, so it resumes at the next tile once the pushed
        // one is finished.
        if (++frame->walk_column >= frame->column1) {
          frame->walk_column = frame->column0;
          ++frame->walk_row;
        }
        uint8_t& dirty = Screen.DirtyAt(c, r);
        if (dirty == 0) {
          // Marked before the push, so no tile is pushed twice by these walks.
          dirty = 1;
          PushCollectFrame(c, r);  // may move the frames: `frame` is stale now
          descended = true;
          break;
        }
      }
      if (descended) continue;
      frame->walking = false;
    }

    const int64_t tile_x0 = int64_t{frame->column} * kTileSide;
    const int64_t tile_y0 = int64_t{frame->row} * kTileSide;
    bool walk = false;
    while (frame->next_sprite >= 0) {
      const int32_t index = Visible().Get(frame->next_sprite--);
      SpriteEntry* sprite = Stacks.sprites.At(index);
      // A sprite already in the draw list has had its tiles walked. Skipping it is what makes
      // chains of touching sprites end.
      if (sprite == nullptr || sprite->in_draw_list) continue;
      const SpriteBox box = BoxOf(*sprite);
      if (!(box.x0 < tile_x0 + kTileSide && tile_x0 < box.x1 && box.y0 < tile_y0 + kTileSide &&
            tile_y0 < box.y1)) {
        continue;
      }
      AddToDrawList(index);
      // Every tile the sprite covers: columns max(0, x div 32) ..
      // min(map width, (x + width) div 32 + 1) - 1, rows likewise.
      frame->column0 = static_cast<int32_t>(std::max<int64_t>(0, box.x0 / kTileSide));
      // A right end exactly on a tile edge still takes in the next column: x 0 with width 64 gives
      // 64 / 32 + 1 = 3, so columns 0 to 2.
      frame->column1 =
          static_cast<int32_t>(std::min<int64_t>(Screen.map_width, box.x1 / kTileSide + 1));
      const int32_t row0 = static_cast<int32_t>(std::max<int64_t>(0, box.y0 / kTileSide));
      frame->row1 =
          static_cast<int32_t>(std::min<int64_t>(Screen.map_height, box.y1 / kTileSide + 1));
      frame->walk_column = frame->column0;
      // With no columns to walk, the row starts at its end and the walk stops at once.
      frame->walk_row = frame->column0 < frame->column1 ? row0 : frame->row1;
      frame->walking = true;
      walk = true;
      break;
    }
    if (walk) continue;
    // No sprite is left for this tile; the frame below goes on where it stopped.
    frames.Delete(1);
  }
}

// The order of the steps is the stacking order. Each step finishes for the whole screen before the
// next, because sprites span several tiles. Since Collect has dirtied the tiles under each
// gathered sprite, sprites can be drawn whole without cutting them to the dirty area.
void ComposeScreen() {
  if (Screen.width <= 0 || Screen.height <= 0 || Screen.dirty == nullptr) return;
  const int32_t map_width = Screen.map_width;
  const int64_t tiles = Screen.tile_count();
  const MapValue& map = Stacks.maps.Get(0);

  // 1. Collect the sprites that touch a dirty tile.
  for (int64_t t = tiles - 1; t >= 0; --t) {
    // A lower tile that Collect dirtied on the way comes up again here, but its sprites are
    // already listed, so only a scan is spent.
    if (Screen.dirty[t] != 0) {
      Collect(static_cast<int32_t>(t % map_width), static_cast<int32_t>(t / map_width));
    }
  }
  // 2. The drawing layer behind every tile whose icon is not known to be opaque.
  for (int64_t t = 0; t < tiles; ++t) {
    if (Screen.dirty[t] == 0) continue;
    const int32_t column = static_cast<int32_t>(t % map_width);
    const int32_t row = static_cast<int32_t>(t / map_width);
    const IconValue& icon = TileIcon(map, column, row);
    icon.Expand();
    // An opaque icon will overwrite the whole tile, so the layer need not be copied there.
    if (icon.state() != kTransparencyNone) CopyLayerTile(column, row);
  }
  // 3. The sprites behind the map.
  DrawDrawListPart(false);
  // 4. The icons.
  for (int64_t t = tiles - 1; t >= 0; --t) {
    if (Screen.dirty[t] == 0) continue;
    // Cleared only now, because the layer step needs the mark too.
    Screen.dirty[t] = 0;
    DrawTile(map, static_cast<int32_t>(t % map_width), static_cast<int32_t>(t / map_width));
  }
  // 5. The sprites in front.
  DrawDrawListPart(true);
  Draws().Delete(Draws().length());
}

void DrawSprite(SpriteEntry& sprite) {
  const SpriteValue& value = sprite.value;
  // A waiting phase change is taken over only while the sprite stands still, and before the size
  // checks, so it happens even if nothing gets drawn. A number beyond the sprite's phases stays
  // pending.
  const bool standing = !sprite.moving && !sprite.in_standing_list && sprite.phase_timer <= 0;
  if (standing && sprite.pending_phase >= 0 && sprite.pending_phase < value.phases()) {
    sprite.phase = sprite.pending_phase;
    sprite.pending_phase = -1;
  }
  if (Screen.width <= 0 || Screen.height <= 0) return;
  const PictureValue& picture = sprite.CurrentPicture();
  const int32_t state = picture.TransparencyState();

  const SpriteClip& clip = Screen.sprite_clip;
  // The clip corners may come in either order; min and max sort them, and the clamp keeps the
  // writes inside the frame.
  const int64_t clip_x0 = std::clamp(std::min(clip.left, clip.right), 0, Screen.width);
  const int64_t clip_x1 = std::clamp(std::max(clip.left, clip.right), 0, Screen.width);
  const int64_t clip_y0 = std::clamp(std::min(clip.bottom, clip.top), 0, Screen.height);
  const int64_t clip_y1 = std::clamp(std::max(clip.bottom, clip.top), 0, Screen.height);
  const int64_t px = sprite.pixel_x;
  const int64_t py = sprite.pixel_y;
  const int32_t x0 = static_cast<int32_t>(std::max(px, clip_x0));
  const int32_t x1 = static_cast<int32_t>(std::min(px + picture.width(), clip_x1));
  const int32_t y0 = static_cast<int32_t>(std::max(py, clip_y0));
  const int32_t y1 = static_cast<int32_t>(std::min(py + picture.height(), clip_y1));
  if (x0 >= x1 || y0 >= y1) return;

  if (state != kTransparencyInvisible) {
    const uint8_t* pixels = picture.Pixels();
    const int64_t width = x1 - x0;
    for (int32_t y = y0; y < y1; ++y) {
      // Skips the clipped part of the picture: at a pixel_y of -5 with no tighter clip, drawing
      // starts with picture row 5.
      const uint8_t* source = pixels + (y - py) * picture.width() + (x0 - px);
      uint8_t* target = &Screen.FrameAt(x0, y);
      if (state == kTransparencyNone) {
        std::memcpy(target, source, static_cast<size_t>(width));
      } else {
        DrawRowByRule(source, target, width);
      }
    }
  }
  // Reached for an invisible picture too, since its indicator may still be drawn. The y values are
  // flipped as for tiles.
  ExtendChangedRect(x0, Screen.height - y1, x1, Screen.height - y0);
  // The indicator fits the clipped rectangle, so it shrinks with the visible part of the sprite.
  if (sprite.indicator_on && x1 - x0 > 2 && y1 - y0 > 4) {
    DrawIndicator(sprite.indicator_value, x0, y0, x1, y1);
  }
}

// ---- redraw and blit ----------------------------------------------------

void RedrawScreen() {
  if (WindowState.console_mode) {
    if (WindowHooks.apply_console_caption != nullptr) WindowHooks.apply_console_caption();
    RedrawCountdown = kRedrawInterval;
    return;
  }
  if (!WindowState.shown) {
    if (WindowHooks.show_main_window != nullptr) {
      WindowHooks.show_main_window();
    } else {
      // Set before RepaintAll, which comes back into RedrawScreen and would otherwise recurse
      // without end.
      WindowState.shown = true;
      RepaintAll();
    }
    RedrawCountdown = kRedrawInterval;
    return;
  }
  // While the graphics are hidden, dirty tiles and the changed rectangle are left to accumulate,
  // but caption and status text are still applied.
  const bool graphics = !WindowState.graphics_hidden;
  if (graphics) ComposeScreen();
  if (WindowHooks.apply_window_changes != nullptr) WindowHooks.apply_window_changes();
  if (graphics && !Screen.changed.IsEmpty()) {
    Blit();
    // Only after the blit, which reads the rectangle.
    ResetChangedRect();
  }
  RedrawCountdown = kRedrawInterval;
}

// Sends the whole buffer again without marking tiles, so only those already dirty are composed
// anew.
void RepaintAll() {
  SetChangedRectToWholeBuffer();
  RedrawScreen();
}

void SplitAroundControls(const ClientRect& rect, std::span<const ClientRect> controls,
                         void (*part)(const ClientRect& piece, void* context), void* context) {
  SplitFrom(rect, controls, part, context);
}

}  // namespace kolvo
