#pragma once
// The main window as the rest of the system sees it: the zoom from the frame
// buffer to the client area, the window size rules (the rectangle around a
// remembered centre, the snapping while the user drags a border), full
// screen with its video-mode list and mode choice, the caption and the
// status bar, and the handling of the window's own messages. Platform-free:
// everything the window needs from the operating system goes through the
// host (host/host.h).
#include <cstdint>
#include <span>

#include "host/host.h"
#include "values/text_value.h"

namespace kolvo {

// Creation styles of the normal window.
constexpr uint32_t kMainWindowExStyle = 0x50100;  // app window, control parent, window edge
constexpr uint32_t kMainWindowStyle = 0xCF0000;   // overlapped window
constexpr int32_t kStatusBarId = 12524;

constexpr int kMaxVideoModes = 64;
constexpr int32_t kMinModeWidth = 160;
constexpr int32_t kMinModeHeight = 100;
constexpr int32_t kMaxModeSide = 10000;

// Zoom steps: 1/32 in a window, 1/4 in full screen.
constexpr double kWindowZoomSteps = 32.0;
constexpr double kFullScreenZoomSteps = 4.0;
constexpr double kMinZoom = 1.0 / 32.0;

struct VideoMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
  bool operator==(const VideoMode&) const = default;
};

struct MainWindowState {
  WindowHandle window = kNoWindow;
  double windowed_zoom = 1.0;
  int32_t available_width = 0;
  int32_t available_height = 0;
  // Centre of the normal window in screen coordinates.
  int32_t centre_x = 0;
  int32_t centre_y = 0;
  DisplayMetrics metrics;
  bool full_screen = false;
  VideoMode requested;                 // 0 = any
  VideoMode current{640, 480, 16};     // the mode entered
  VideoMode modes[kMaxVideoModes];
  int32_t mode_count = 0;
  bool modes_built = false;
  bool status_bar_shown = false;
  bool was_maximised = false;
  // While styles and modes change, WM_MOVE and WM_SIZE are ignored.
  bool changing_mode = false;
  bool minimised = false;
  bool shown = false;
  bool active = true;
  WindowHandle next_window = kNoWindow;
  bool modal_box_open = false;
  // The style words the window returns to from full screen (the window
  // settings of the window objects rewrite them).
  uint32_t style = kMainWindowStyle;
  uint32_t ex_style = kMainWindowExStyle;
  // Position and size of the window as last recorded.
  WindowRect window_rect;
  // Whether the user may close the window, and whether he tried while not.
  bool may_close = true;
  bool close_requested = false;
  // Dialog mode (controls on the main window) and whether it still shows
  // the screen.
  bool dialog_mode = false;
  bool dialog_graphics = false;
  bool always_on_top = false;
  bool has_frame = true;
  bool has_caption = true;
  // What the window shows, and what the program asked for since the last
  // redraw (both in the current code page).
  TextValue caption;
  TextValue pending_caption;
  TextValue status_text;
  TextValue pending_status_text;
  bool status_refresh = false;
};

extern MainWindowState MainWindow;

// ---- the rules, as pure functions ------------------------------------------

// min((available + 4) / buffer) over both sides, quantised down to steps of
// 1/32 (window) or 1/4 (full screen), at least 1/32. A buffer side of 0
// gives 1.
double ZoomForArea(int32_t available_width, int32_t available_height, int32_t buffer_width,
                   int32_t buffer_height, bool full_screen);

// The outer size for a client area of `client_width` x `client_height` is the
// client size plus `frame_width` / `frame_height` (the frame, and the status
// bar when shown). Returns the snapped rectangle for the proposed one.
WindowRect SnapSizingRect(const WindowRect& proposed, uintptr_t edge, int32_t frame_width,
                          int32_t frame_height, int32_t buffer_width, int32_t buffer_height,
                          bool full_screen);

// Appends `mode` when it is acceptable and new; false when not kept.
bool KeepVideoMode(const DisplayMode& mode, VideoMode* list, int32_t* count);
// Keeps the acceptable modes of `offered` (160..10000 x 100..10000 at 8, 16,
// 24 or 32 bits, no repeats, at most 64), sorted by width, height, bits.
// Returns the count written to `list`.
int32_t FilterVideoModes(std::span<const DisplayMode> offered, VideoMode* list);

// The index in `list` of the mode for a request, or -1 (empty list). Map
// sides in tiles give the aspect for a request of one side only.
int32_t ChooseVideoMode(std::span<const VideoMode> list, VideoMode request,
                        int32_t map_width_tiles, int32_t map_height_tiles,
                        int32_t buffer_width, int32_t buffer_height);

// A mode text such as "800*600/16", "640x480" or "20" (tiles).
VideoMode ParseVideoModeText(const TextValue& text);

// One line per mode: width*height/bits, '<' for the current screen mode, CR LF.
TextValue VideoModeListText(std::span<const VideoMode> list, const DisplayMetrics& screen);

// ---- the window -----------------------------------------------------------------

// Creates the (hidden) window with its caption (the name of the program's
// main function) and status bar and installs the window's hooks into the
// renderer, the message loop and the run step. False when the host cannot
// make a window (the process then ends with 252).
bool CreateMainWindow(const TextValue& caption);
// The outer rectangle of the normal window around the remembered centre.
WindowRect ComputeWindowRect();
// The WM_SIZE work: available size, zoom, display size and offset, repaint.
void UpdateZoom();
void ShowMainWindow();
// Does nothing when the state already matches; false when full screen
// could not be entered.
bool SetFullScreen(bool on);
bool EnterFullScreen();
void LeaveFullScreen();
void SetVideoMode(const TextValue& text);
// The video-mode list (built when needed) as text.
TextValue VideoModeList();
void SetDialogGraphics(bool shown);
// The dialog appearance: on when the first control is put on the main
// window, off again when its last one goes.
void SetDialogMode(bool on);
// New style words from the frame rule: kept for the return from full
// screen, applied at once in a window, the rectangle recomputed.
void SetMainWindowStyles(uint32_t style, uint32_t ex_style);
void ActivateWindow(bool activate);
// Both only take effect when the text differs from the current one.
void SetCaption(const TextValue& text);
void SetStatusText(const TextValue& text);
// The pending caption and status text, as the redraw applies them.
void ApplyPendingWindowChanges();
void ApplyConsoleCaption();
// Paints the margins around the display rectangle and repaints the screen.
void RepaintWindow();
// The window procedure of the main window; true when the message was
// handled here (its result, where it has one, is kept in the message's
// lParam target).
bool MainWindowProcedure(const HostMessage& message);
// Alt+Enter: a WM_SYSKEYDOWN of VK_RETURN toggles full screen and is
// consumed; the keyboard preprocessing asks this first.
bool HandleAltEnter(const HostMessage& message);
// The end of the run: full screen left, the window closed.
void LeaveFullScreenAtEnd();
void CloseMainWindow();

// Forgets the window and every setting (tests create several windows).
void ResetMainWindow();

}  // namespace kolvo
