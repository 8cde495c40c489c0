#pragma once
// The mouse as programs see it: the position in tile units (y upward), the
// buttons held, click and double-click events that reading clears, moving
// the cursor, and screen areas with cursor shapes of their own.
#include <cstdint>

#include "host/host.h"
#include "values/icon_value.h"

namespace kolvo {

struct MouseState {
  // Last cursor position in client pixels of the current window.
  int32_t client_x = 0;
  int32_t client_y = 0;
  double x = 0.0;  // tile units, y upward
  double y = 0.0;
  bool left_held = false;
  bool right_held = false;
  bool left_click = false;
  bool right_click = false;
  bool left_double_click = false;
  bool right_double_click = false;
};
extern MouseState Mouse;

// The window facts the position depends on; the main window and the
// window objects keep them.
struct MouseWindowState {
  // The main window with its screen graphics: zoom and display offsets apply.
  // Otherwise (another window object, dialog mode without graphics) plain
  // client pixels count, from the bottom of `client_height`.
  bool screen_graphics = true;
  int32_t client_height = 0;
  bool full_screen = false;
};
extern MouseWindowState MouseWindow;

// A screen area with a cursor of its own, in buffer pixels (y upward; right
// and top exclusive).
struct CursorArea {
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  int32_t top = 0;
  CursorHandle cursor = kArrowCursor;
};

// WM_MOUSEMOVE, the button messages, their non-client forms, WM_SETCURSOR
// and the application's deactivation; true when consumed (only
// WM_SETCURSOR, when an area set the cursor or full screen set its own).
bool PreprocessMouseMessage(const HostMessage& message);

// The tile position from the client position (zoom and offsets applied).
void ComputeMousePosition();
// Re-reads the cursor from the host, then computes; the pump calls it when
// the position is stale.
void UpdateMousePosition();

// Moves the cursor so that the mouse is at x (or y) tile units; nothing
// when the value is the current one.
void SetMouseX(double x);
void SetMouseY(double y);

// Read and clear.
bool TakeLeftClick();
bool TakeRightClick();
bool TakeLeftDoubleClick();
bool TakeRightDoubleClick();

// x <= mouse x < x + width and y <= mouse y < y + height.
bool MouseInArea(double x, double y, double width, double height);

// Adds an area (tile units, rounded to pixels), removing every older one
// that lies entirely inside it; sets the cursor at once when the mouse is
// inside. Width or height 0 or less does nothing.
void AddCursorArea(const IconValue& icon, double x, double y, double width, double height);
int32_t CursorAreaCount();
const CursorArea& CursorAreaAt(int32_t index);
// The cursor of an icon, made by the host once per icon body; the empty
// icon gives the standard arrow.
CursorHandle CursorForIcon(const IconValue& icon);
// The cursor position in buffer pixels (y upward), rounded, and the area
// search; true when an area (or full screen) set the cursor.
bool SetCursorForPosition(int32_t client_x, int32_t client_y);

// Everything back to the start (tests).
void ResetMouse();

}  // namespace kolvo
