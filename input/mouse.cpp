/*
 * Keeps the mouse state current from messages and the host's cursor, and picks the cursor shape
 * for the place it is over. Button and move messages store client pixels in Mouse, and
 * ComputeMousePosition derives tile units from them using Zoom and MouseWindow; setting a position
 * goes the opposite way and then reads the cursor back. Cursor areas live in one array, oldest
 * first, which SetCursorForPosition searches from the end so that the newest match wins. Zoom and
 * MouseWindow must be up to date before a position is computed.
 */
#include "input/mouse.h"

#include <algorithm>

#include "base/memory_manager.h"
#include "display/frame_buffer.h"
#include "display/zoom.h"
#include "base/number_conversion.h"
#include "input/message_loop.h"
#include "values/icon_cursor.h"

namespace kolvo {

MouseState Mouse;
MouseWindowState MouseWindow;

namespace {

// The cursor areas grow by this many entries at a time.
constexpr int32_t kCursorAreaGrowth = 64;

CursorArea* areas = nullptr;
int32_t area_count = 0;
int32_t area_capacity = 0;

// A zoom of 0 or less counts as 1, which keeps the divisions by it defined.
double ZoomFactor() { return Zoom.zoom > 0.0 ? Zoom.zoom : 1.0; }

// The words of a position: unsigned in client messages, signed in the
// non-client ones.
int32_t LowWord(intptr_t value, bool is_signed) {
  // The cast to 16 bits comes first, so the word 0xFFFE reads as -2 when signed and as 65534 when
  // unsigned.
  const uint16_t word = static_cast<uint16_t>(value & 0xFFFF);
  return is_signed ? static_cast<int16_t>(word) : word;
}
int32_t HighWord(intptr_t value, bool is_signed) {
  const uint16_t word = static_cast<uint16_t>((value >> 16) & 0xFFFF);
  return is_signed ? static_cast<int16_t>(word) : word;
}

void TakePosition(const HostMessage& message, bool is_signed) {
  Mouse.client_x = LowWord(message.lParam, is_signed);
  Mouse.client_y = HighWord(message.lParam, is_signed);
  ComputeMousePosition();
}

void TakeButtons(const HostMessage& message) {
  // Both flags are taken from every such message, so a release that was missed is corrected by the
  // next one.
  Mouse.left_held = (message.wParam & MK_LBUTTON) != 0;
  Mouse.right_held = (message.wParam & MK_RBUTTON) != 0;
}

int32_t Limit(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The cursor in buffer pixels, y upward. False when it is outside the
// display in a window; in full screen it is held at the display's edge.
bool CursorInBuffer(ClientPoint cursor, int32_t* x, int32_t* y) {
  const int64_t left = Zoom.offset_x;
  const int64_t top = Zoom.offset_y;
  const int64_t right = left + Zoom.display_width;
  const int64_t bottom = top + Zoom.display_height;
  int64_t cx = cursor.x;
  int64_t cy = cursor.y;
  if (cx < left || cx >= right || cy < top || cy >= bottom) {
    // An empty display is refused even in full screen, since std::clamp needs its lower bound not
    // to exceed the upper one.
    if (!MouseWindow.full_screen || right <= left || bottom <= top) return false;
    cx = std::clamp<int64_t>(cx, left, right - 1);
    cy = std::clamp<int64_t>(cy, top, bottom - 1);
  }
  // With offset_x 10 and zoom 2, client x 110 gives buffer x (110 - 10) / 2 = 50.
  const double z = ZoomFactor();
  *x = NumberToInt(static_cast<double>(cx - Zoom.offset_x) / z);
  *y = NumberToInt(static_cast<double>(Zoom.display_height + Zoom.offset_y - cy) / z);
  return true;
}

bool Inside(const CursorArea& area, int32_t x, int32_t y) {
  return x >= area.left && x < area.right && y >= area.bottom && y < area.top;
}

void RemoveArea(int32_t index) {
  // Later entries move down one place, which keeps them ordered by age.
  std::copy(areas + index + 1, areas + area_count, areas + index);
  --area_count;
}

void AppendArea(const CursorArea& area) {
  if (area_count == area_capacity) {
    area_capacity += kCursorAreaGrowth;
    // The array may move here, so a reference from CursorAreaAt must not be kept across an added
    // area.
    areas = static_cast<CursorArea*>(
        memory::Resize(areas, int64_t{area_capacity} * static_cast<int64_t>(sizeof(CursorArea))));
  }
  areas[area_count++] = area;
}

}  // namespace

// ---- messages ----

bool PreprocessMouseMessage(const HostMessage& message) {
  switch (message.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      TakeButtons(message);
      TakePosition(message, false);
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      TakeButtons(message);
      TakePosition(message, false);
      // A double-click message comes in place of the second button-down, so it counts as a click
      // as well.
      Mouse.left_click = true;
      if (message.message == WM_LBUTTONDBLCLK) Mouse.left_double_click = true;
      return false;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      TakeButtons(message);
      TakePosition(message, false);
      Mouse.right_click = true;
      if (message.message == WM_RBUTTONDBLCLK) Mouse.right_double_click = true;
      return false;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
      // The wParam of a non-client message holds a hit-test code, not button flags, so TakeButtons
      // must not read it.
      TakePosition(message, true);
      return false;
    case WM_NCLBUTTONUP:
      Mouse.left_held = false;
      TakePosition(message, true);
      return false;
    case WM_NCRBUTTONUP:
      Mouse.right_held = false;
      TakePosition(message, true);
      return false;
    case WM_ACTIVATEAPP:
      // Once the application is inactive, the release may go to another window; without this a
      // button could seem held for good. Clicks not yet read are kept.
      if (message.wParam == 0) Mouse.left_held = Mouse.right_held = false;
      return false;
    case WM_SETCURSOR: {
      // WM_SETCURSOR carries no coordinates, so the position is asked from the host.
      const ClientPoint cursor = CurrentHost().CursorPosition();
      return SetCursorForPosition(cursor.x, cursor.y);
    }
    default:
      return false;
  }
}

// ---- the position ----

void ComputeMousePosition() {
  if (MouseWindow.screen_graphics) {
    const double z = ZoomFactor();
    Mouse.x = (static_cast<double>(Mouse.client_x) - Zoom.offset_x) / z / kPixelsPerUnit;
    // The - 1 makes the lowest pixel row 0: with offset 0, height 480 and zoom 1, client y 479
    // gives 480 - 479 - 1 = 0.
    Mouse.y = (static_cast<double>(Zoom.offset_y) + Zoom.display_height - Mouse.client_y - 1) / z /
              kPixelsPerUnit;
  } else {
    Mouse.x = Mouse.client_x / kPixelsPerUnit;
    Mouse.y = (static_cast<double>(MouseWindow.client_height) - Mouse.client_y - 1) / kPixelsPerUnit;
  }
}

void UpdateMousePosition() {
  const ClientPoint cursor = CurrentHost().CursorPosition();
  Mouse.client_x = cursor.x;
  Mouse.client_y = cursor.y;
  ComputeMousePosition();
}

namespace {

// Moves the cursor to the client position, keeping any movement the user
// made since the last message, then takes the position from the cursor.
void MoveCursorTo(double client_x, double client_y) {
  Host& host = CurrentHost();
  const ClientPoint now = host.CursorPosition();
  ClientPoint target;
  // Mouse.client_x must still hold the last known position here. If that is 100, the cursor is now
  // at 103 and the goal is 200, the target becomes 203.
  target.x = Limit(int64_t{NumberToInt(client_x)} + now.x - Mouse.client_x);
  target.y = Limit(int64_t{NumberToInt(client_y)} + now.y - Mouse.client_y);
  host.SetCursorPosition(target);
  MouseFresh = false;
  // The tile position is computed again from whole client pixels, so Mouse.x and Mouse.y can
  // differ slightly from the values asked for.
  UpdateMousePosition();
}

double ClientXOf(double x) {
  // The exact inverse of ComputeMousePosition; a change to either must be made in both.
  if (!MouseWindow.screen_graphics) return x * kPixelsPerUnit;
  return x * kPixelsPerUnit * ZoomFactor() + Zoom.offset_x;
}

double ClientYOf(double y) {
  if (!MouseWindow.screen_graphics) return MouseWindow.client_height - 1 - y * kPixelsPerUnit;
  return static_cast<double>(Zoom.offset_y) + Zoom.display_height - 1 -
         y * kPixelsPerUnit * ZoomFactor();
}

}  // namespace

void SetMouseX(double x) {
  if (x == Mouse.x) return;
  Mouse.x = x;
  MoveCursorTo(ClientXOf(x), ClientYOf(Mouse.y));
}

void SetMouseY(double y) {
  if (y == Mouse.y) return;
  Mouse.y = y;
  MoveCursorTo(ClientXOf(Mouse.x), ClientYOf(y));
}

// ---- events ----

namespace {
bool Take(bool& event) {
  const bool happened = event;
  // An event is a flag, not a count: several clicks between two reads are reported once.
  event = false;
  return happened;
}
}  // namespace

bool TakeLeftClick() { return Take(Mouse.left_click); }
bool TakeRightClick() { return Take(Mouse.right_click); }
bool TakeLeftDoubleClick() { return Take(Mouse.left_double_click); }
bool TakeRightDoubleClick() { return Take(Mouse.right_double_click); }

bool MouseInArea(double x, double y, double width, double height) {
  return x <= Mouse.x && Mouse.x < x + width && y <= Mouse.y && Mouse.y < y + height;
}

// ---- cursor areas ----

CursorHandle CursorForIcon(const IconValue& icon) {
  if (icon.IsEmpty()) return kArrowCursor;
  IconBody* body = icon.body();
  // The handle is kept in the icon's body, so values that share a body share one cursor.
  if (body->cursor_handle == nullptr) {
    const CursorPlanes planes = MakeCursorPlanes(icon);
    const CursorHandle cursor = CurrentHost().CreateCursor(
        planes.and_plane.data(), planes.xor_plane.data(), planes.hot_x, planes.hot_y);
    body->cursor_handle = reinterpret_cast<void*>(cursor);
  }
  return reinterpret_cast<CursorHandle>(body->cursor_handle);
}

void AddCursorArea(const IconValue& icon, double x, double y, double width, double height) {
  const int64_t left = NumberToPixels(x);
  const int64_t bottom = NumberToPixels(y);
  // Width and height are rounded on their own, so the pixel size does not depend on the position.
  // A size that rounds to 0 pixels adds nothing.
  const int64_t w = NumberToPixels(width);
  const int64_t h = NumberToPixels(height);
  if (w <= 0 || h <= 0) return;
  CursorArea area;
  area.left = Limit(left);
  area.bottom = Limit(bottom);
  area.right = Limit(left + w);
  area.top = Limit(bottom + h);
  area.cursor = CursorForIcon(icon);
  // Going backward lets RemoveArea shift only entries already checked. An area with the same
  // bounds is replaced too; one that only overlaps stays beneath the new one.
  for (int32_t k = area_count - 1; k >= 0; --k) {
    const CursorArea& old = areas[k];
    if (old.left >= area.left && old.bottom >= area.bottom && old.right <= area.right &&
        old.top <= area.top) {
      RemoveArea(k);
    }
  }
  AppendArea(area);
  int32_t bx, by;
  if (CursorInBuffer(CurrentHost().CursorPosition(), &bx, &by) && Inside(area, bx, by)) {
    // Set at once, because a cursor at rest would otherwise keep its old shape until the next
    // WM_SETCURSOR.
    CurrentHost().SetCursor(area.cursor);
  }
}

int32_t CursorAreaCount() { return area_count; }

const CursorArea& CursorAreaAt(int32_t index) {
  // Static, so the reference returned for a bad index stays valid.
  static const CursorArea none;
  return index >= 0 && index < area_count ? areas[index] : none;
}

bool SetCursorForPosition(int32_t client_x, int32_t client_y) {
  Host& host = CurrentHost();
  int32_t x, y;
  if (!CursorInBuffer(ClientPoint{client_x, client_y}, &x, &y)) {
    host.SetCursor(kArrowCursor);
    return false;
  }
  for (int32_t k = area_count - 1; k >= 0; --k) {
    if (!Inside(areas[k], x, y)) continue;
    // An arrow area ends the search, hiding older areas under it, and leaves the choice to the
    // full-screen or window default below.
    if (areas[k].cursor == kArrowCursor) break;
    host.SetCursor(areas[k].cursor);
    return true;
  }
  if (MouseWindow.full_screen) {
    host.SetCursor(kRuntimeCursor);
    return true;
  }
  // The window's own handling shows the class arrow.
  host.SetCursor(kArrowCursor);
  return false;
}

void ResetMouse() {
  Mouse = MouseState();
  MouseWindow = MouseWindowState();
  // The array goes, but cursors cached in icon bodies stay with them.
  memory::Free(areas);
  areas = nullptr;
  area_count = 0;
  area_capacity = 0;
}

}  // namespace kolvo
