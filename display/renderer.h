#pragma once
// Composition of the screen and the blit of what changed. Only dirty tiles
// are recomposed, in a fixed depth order: the drawing layer behind icons that
// are not opaque, the sprites of negative level, the map's icons, then the
// other sprites; sprites touching a recomposed area are redrawn whole, and
// every sprite they cover with it.
//
// Sprites are named by their index in the SpriteStack. The visible list and
// the draw list hold indices, so that the stack may move its buffer.
#include <cstdint>
#include <span>

#include "display/frame_buffer.h"

namespace kolvo {

// ---- sprite lists -------------------------------------------------------

// The visible list, in the order the sprites became visible; kept by the
// sprite motion code when it shows and hides sprites.
void AddToVisibleList(int32_t sprite);
void RemoveFromVisibleList(int32_t sprite);
std::span<const int32_t> VisibleList();

// Adds the sprite to the draw list unless its in-draw-list flag is set. The
// list runs from the highest level to the lowest and, within a level, by
// ascending y; of two with equal level and y the earlier one stays first.
void AddToDrawList(int32_t sprite);

struct DrawListEntry {
  int32_t level;
  double y;  // tile units, when added
  int32_t sprite;
};
std::span<const DrawListEntry> DrawList();

// Extends the changed rectangle by tile (column, row) and adds every visible
// sprite touching it to the draw list, marking and collecting in turn each
// clean tile that such a sprite covers.
void Collect(int32_t column, int32_t row);

// Steps 1-5 of a redraw: collect, background, sprites behind, tiles,
// sprites in front; empties the draw list and clears the dirty flags.
void ComposeScreen();

// Draws one sprite's current picture at its pixel position, clipped to the
// sprite clip rectangle, with its indicator bar; extends the changed
// rectangle. A standing sprite's pending phase is applied first.
void DrawSprite(SpriteEntry& sprite);

// ---- the window's part of a redraw ---------------------------------------

// A client-area rectangle (pixels, y downward, right and bottom exclusive).
struct ClientRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool IsEmpty() const { return left >= right || top >= bottom; }
};

// What the renderer asks of the main window, installed by the window code.
// Null hooks take the headless behaviour noted with each.
struct RedrawHooks {
  // The console title follows the pending caption; null: nothing.
  void (*apply_console_caption)() = nullptr;
  // The pending caption and status-bar changes; null: nothing.
  void (*apply_window_changes)() = nullptr;
  // Shows the window the first time; null: marks it shown and repaints
  // fully (the headless window is shown at once and needs no paint message).
  void (*show_main_window)() = nullptr;
  // In dialog mode, the client areas of the visible child controls that
  // cover the screen (kind 12 excluded); null: none.
  std::span<const ClientRect> (*covering_controls)() = nullptr;
};
extern RedrawHooks WindowHooks;

// The window facts a redraw reads; kept by the main window.
struct RedrawWindowState {
  bool console_mode = false;
  bool shown = false;
  // Dialog mode with the screen graphics switched off: nothing is composed
  // or blitted.
  bool graphics_hidden = false;
};
extern RedrawWindowState WindowState;

// The screen's part of a redraw: composition and blit, with the window's
// pending changes; sets the redraw countdown to 4. The message loop's
// Redraw runs it (SetupScreen installs it as the loop's redraw hook).
void RedrawScreen();
// The whole buffer as changed rectangle, then the loop's Redraw (the
// window's margins are the host's business).
void RepaintAll();

// Cuts `rect` around each covering control in turn into the parts above,
// below, left and right of it; calls `part` for each piece left over.
void SplitAroundControls(const ClientRect& rect, std::span<const ClientRect> controls,
                         void (*part)(const ClientRect& piece, void* context), void* context);

// Empties both sprite lists (tests, a new screen).
void ClearSpriteLists();

}  // namespace kolvo
