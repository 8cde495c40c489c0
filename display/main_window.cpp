/*
 * Runs the main window: creates it, fits the screen buffer into it by zoom, switches between
 * windowed and full-screen display modes, and answers its messages. The shared state is the global
 * MainWindow. Most changes end in UpdateZoom, which measures the area, sets zoom and offsets,
 * passes the window's facts to the redraw and mouse code, and repaints. CreateMainWindow comes
 * first, since it installs the hooks through which other modules call in. While styles or display
 * modes are being switched, changing_mode is set so that the resulting move, size and display
 * messages do not start a nested update.
 */
#include "display/main_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/language.h"
#include "base/run_hooks.h"
#include "base/startup_state.h"
#include "display/font_cache.h"
#include "sound/music_player.h"
#include "display/frame_buffer.h"
#include "display/renderer.h"
#include "display/zoom.h"
#include "host/code_page.h"
#include "input/keyboard.h"
#include "input/message_loop.h"
#include "input/mouse.h"
#include "system/console.h"
#include "values/number_text.h"
#include "values/program_stacks.h"

namespace kolvo {

MainWindowState MainWindow;

namespace {

constexpr uint32_t kVkReturn = 13;

std::string ToUtf8(const TextValue& text) {
  return CodePageToUtf8(std::string_view(text.CStr(), static_cast<size_t>(text.Length())),
                        Language.code_page);
}

// Rounds down to a whole step, so the result exceeds the given zoom only where kMinZoom lifts it.
// With 8 steps, for example, 1.3 * 8 = 10.4 becomes 10 / 8 = 1.25.
double Quantise(double zoom, bool full_screen) {
  const double steps = full_screen ? kFullScreenZoomSteps : kWindowZoomSteps;
  return std::max(std::floor(zoom * steps) / steps, kMinZoom);
}

// The extra depth cost when any depth is allowed: the deepest mode wins.
int32_t DepthCost(int32_t bits) {
  // These costs are added to the excess pixels, so depth decides only between nearly equal sizes:
  // for a request of 800*600, 800*600 at 8 bits costs 3 and still beats 804*600 at 32 bits, which
  // costs 4.
  switch (bits) {
    case 8: return 3;
    case 16: return 2;
    case 24: return 1;
    default: return 0;
  }
}

// Finds the mode that covers w by h with the fewest extra pixels, width and height excess added
// together; -1 if none covers it. The scan runs backwards with a strict comparison, so equal costs
// go to the later entry: for 800*600, 810*600 wins over 800*610. A bits value of 0 accepts every
// depth.
int32_t SearchModes(std::span<const VideoMode> list, int32_t w, int32_t h, int32_t bits) {
  int32_t best = -1;
  int64_t best_cost = std::numeric_limits<int64_t>::max();
  for (int32_t i = static_cast<int32_t>(list.size()) - 1; i >= 0; --i) {
    const VideoMode& m = list[static_cast<size_t>(i)];
    if (m.width < w || m.height < h) continue;
    if (bits != 0 && m.bits != bits) continue;
    int64_t cost = int64_t{m.width} - w + (int64_t{m.height} - h);
    if (bits == 0) cost += DepthCost(m.bits);
    if (cost < best_cost) {
      best_cost = cost;
      best = i;
    }
  }
  return best;
}

int32_t FindByte(const uint8_t* text, int32_t length, uint8_t c) {
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == c) return i;
  }
  return -1;
}

// A side of a mode text: absolute, in tiles below `tiles_below`, at most
// 10000, rounded.
int32_t ModeSide(double n, double tiles_below) {
  // The sign is dropped, so -800 reads as 800. The cap comes before the conversion, which keeps a
  // huge number from overflowing the integer. A 20 that lies below the tile limit becomes 20 * 32
  // = 640 pixels.
  n = std::fabs(n);
  if (n < tiles_below) n *= 32.0;
  if (n > kMaxModeSide) n = kMaxModeSide;
  return static_cast<int32_t>(std::nearbyint(n));
}

void RecordWindowRect() {
  MainWindow.window_rect = CurrentHost().GetWindowRect(MainWindow.window);
}

void RefreshScreenMetrics() { MainWindow.metrics = CurrentHost().Display(); }

// Other code relies on this order: ChooseVideoMode takes the last entry as the largest, and
// EnterFullScreen expects the depths of one size to be neighbours, in ascending order.
void SortVideoModes(VideoMode* list, int32_t count) {
  std::sort(list, list + count, [](const VideoMode& a, const VideoMode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    return a.bits < b.bits;
  });
}

// Enumeration goes on past rejected modes; only the 64th kept one ends it.
void BuildModeListOnce() {
  if (MainWindow.modes_built) return;
  // Set before the enumeration, so a host that offers no usable mode is not asked again.
  MainWindow.modes_built = true;
  Host& host = CurrentHost();
  int32_t count = 0;
  DisplayMode mode;
  for (uint32_t index = 0; count < kMaxVideoModes && host.EnumDisplaySettings(index, &mode);
       ++index) {
    KeepVideoMode(mode, MainWindow.modes, &count);
  }
  SortVideoModes(MainWindow.modes, count);
  MainWindow.mode_count = count;
}

std::span<const VideoMode> ModeList() {
  return {MainWindow.modes, static_cast<size_t>(MainWindow.mode_count)};
}

// Outer size beyond the client area for the current styles.
void FrameExtent(int32_t* width, int32_t* height) {
  // Adjusting an empty client rectangle leaves just the frame, so its width and height are the
  // extra size.
  const WindowRect outer =
      CurrentHost().AdjustWindowRect(WindowRect{0, 0, 0, 0}, MainWindow.style, MainWindow.ex_style);
  *width = outer.Width();
  *height = outer.Height();
}

int32_t StatusBarHeight() { return CurrentHost().StatusBarHeight(MainWindow.window); }

bool GraphicsHidden() { return MainWindow.dialog_mode && !MainWindow.dialog_graphics; }

// The redraw and mouse code read these copies, not MainWindow. Run it after a change of the shown,
// full-screen or dialog flags or of the client size, or they go on working with old values.
void SyncWindowFacts() {
  WindowState.shown = MainWindow.shown;
  WindowState.graphics_hidden = GraphicsHidden();
  MouseWindow.full_screen = MainWindow.full_screen;
  MouseWindow.screen_graphics = !GraphicsHidden();
  MouseWindow.client_height = CurrentHost().GetClientRect(MainWindow.window).Height();
}

// The rectangle around the remembered centre; `with_status_bar` counts the
// bar's height whether or not it is shown now.
WindowRect WindowRectAroundCentre(bool with_status_bar) {
  const MainWindowState& w = MainWindow;
  const int32_t screen_w = std::max(w.metrics.screen_width, 1);
  const int32_t screen_h = std::max(w.metrics.screen_height, 1);
  // Uses windowed_zoom, not the current zoom, so a full-screen zoom does not change the size the
  // window returns to. Rounding up keeps a fractional picture edge inside, and the limit to the
  // screen is applied before the conversion to an integer.
  const int32_t client_w = static_cast<int32_t>(
      std::min<double>(std::ceil(Screen.width * w.windowed_zoom), screen_w));
  const int32_t client_h = static_cast<int32_t>(
      std::min<double>(std::ceil(Screen.height * w.windowed_zoom), screen_h));
  WindowRect rect =
      CurrentHost().AdjustWindowRect(WindowRect{0, 0, client_w, client_h}, w.style, w.ex_style);
  int32_t width = rect.Width();
  int32_t height = rect.Height();
  if (with_status_bar) height += StatusBarHeight();
  width = std::min(width, screen_w);
  height = std::min(height, screen_h);
  // A window that would start off-screen is pushed to 0: centre 300 with width 800 gives 0 instead
  // of -100. Right and bottom follow from the pushed corner, so the size stays as computed.
  const int32_t left = std::max(w.centre_x - width / 2, 0);
  const int32_t top = std::max(w.centre_y - height / 2, 0);
  return WindowRect{left, top, left + width, top + height};
}

// The status bar after a change of its text or of full screen.
void ApplyStatusBar() {
  Host& host = CurrentHost();
  MainWindowState& w = MainWindow;
  const bool wanted = !w.status_text.IsEmpty() && !w.full_screen;
  // A maximised or minimised window keeps its rectangle; there the bar takes its room from the
  // picture area, or gives it back.
  const bool resize_window = !w.full_screen && !host.IsZoomed(w.window) &&
                             !host.IsIconic(w.window);
  if (!wanted && w.status_bar_shown) {
    const int32_t bar = StatusBarHeight();
    host.ShowStatusBar(w.window, false);
    // Cleared before the resize, because a size message handled meanwhile runs UpdateZoom, which
    // subtracts the bar's height as long as the flag is set.
    w.status_bar_shown = false;
    if (resize_window) {
      WindowRect rect = host.GetWindowRect(w.window);
      // The window shrinks by the height of the bar, so the area left for the picture stays the
      // same and the zoom need not change. Showing the bar does the reverse.
      rect.bottom -= bar;
      host.SetWindowPos(w.window, rect, false, false);
    }
  }
  host.SetStatusBarText(w.window, ToUtf8(w.status_text));
  if (wanted && !w.status_bar_shown) {
    if (resize_window) {
      WindowRect rect = host.GetWindowRect(w.window);
      rect.bottom += StatusBarHeight();
      host.SetWindowPos(w.window, rect, false, false);
    }
    host.SetStatusBarFont(w.window, StatusFont());
    host.ShowStatusBar(w.window, true);
    w.status_bar_shown = true;
  }
  UpdateZoom();
}

// After an assignment to map variable 0 changed the buffer size.
void ScreenResized() {
  if (MainWindow.window == kNoWindow) return;
  if (MainWindow.full_screen) {
    // The best display mode depends on the buffer size, so full screen is entered afresh;
    // EnterFullScreen leaves the old mode by itself.
    EnterFullScreen();
    return;
  }
  Host& host = CurrentHost();
  // A minimised or maximised window keeps its state.
  if (host.IsZoomed(MainWindow.window) || host.IsIconic(MainWindow.window)) return;
  host.SetWindowPos(MainWindow.window, ComputeWindowRect(), false, false);
}

void DispatchMessageToMainWindow(const HostMessage& message) {
  // Alt+Enter is taken out first, since MainWindowProcedure has no case for it.
  if (HandleAltEnter(message)) return;
  MainWindowProcedure(message);
}

// Console mode hides the window and shows it again when it ends.
void HideForConsole() {
  WindowState.console_mode = true;
  // MainWindow.shown is left as it is, so ShowAfterConsole can tell whether the window was visible
  // before.
  if (MainWindow.window != kNoWindow) CurrentHost().ShowWindow(MainWindow.window, SW_HIDE);
}

void ShowAfterConsole() {
  WindowState.console_mode = false;
  if (MainWindow.window == kNoWindow || !MainWindow.shown) return;
  CurrentHost().ShowWindow(MainWindow.window, SW_SHOW);
  CurrentHost().SetFocus(MainWindow.window);
}

TextValue ConsoleTitle() { return MainWindow.caption; }

}  // namespace

// ---- the rules ---------------------------------------------------------------------

double ZoomForArea(int32_t available_width, int32_t available_height, int32_t buffer_width,
                   int32_t buffer_height, bool full_screen) {
  if (buffer_width <= 0 || buffer_height <= 0) return 1.0;
  // The 4 spare pixels let an area slightly too small still reach the next step: 637 pixels for a
  // 640 wide buffer give 641 / 640, just over 1. The picture may therefore stick out of the area
  // by a few pixels, and the offsets in UpdateZoom then turn negative.
  const double zoom = std::min((available_width + 4.0) / buffer_width,
                               (available_height + 4.0) / buffer_height);
  return Quantise(zoom, full_screen);
}

// Turns a dragged rectangle into one whose client area has the buffer's proportions at a whole
// zoom step. Both axes count equally and the result is rounded to the nearest step, unlike
// ZoomForArea, which takes the smaller axis and rounds down. With an empty buffer the proposal
// comes back unchanged.
WindowRect SnapSizingRect(const WindowRect& proposed, uintptr_t edge, int32_t frame_width,
                          int32_t frame_height, int32_t buffer_width, int32_t buffer_height,
                          bool full_screen) {
  if (buffer_width <= 0 || buffer_height <= 0) return proposed;
  const double client_w = proposed.Width() - frame_width;
  const double client_h = proposed.Height() - frame_height;
  const double steps = full_screen ? kFullScreenZoomSteps : kWindowZoomSteps;
  // For a 640x480 buffer and an 800x480 client area this is (1.0 + 1.25) / 2 = 1.125, before
  // rounding to a step.
  double z = (client_h / buffer_height + client_w / buffer_width) / 2.0;
  z = std::max(std::nearbyint(z * steps) / steps, kMinZoom);
  // The 0.01 keeps a product such as 799.9999 from being cut to 799.
  const int32_t width = static_cast<int32_t>(z * buffer_width + 0.01) + frame_width;
  const int32_t height = static_cast<int32_t>(z * buffer_height + 0.01) + frame_height;
  WindowRect rect = proposed;
  // The side opposite the dragged one stays put. Because the proportions are fixed, dragging a
  // single side moves a second one too: the right edge also moves the bottom, the bottom edge also
  // moves the right, and the left or top edge moves both left and top.
  switch (edge) {
    case WMSZ_RIGHT:
    case WMSZ_TOPRIGHT:
    case WMSZ_BOTTOM:
    case WMSZ_BOTTOMRIGHT:
      rect.right = rect.left + width;
      break;
    default:
      rect.left = rect.right - width;
      break;
  }
  switch (edge) {
    case WMSZ_RIGHT:
    case WMSZ_BOTTOM:
    case WMSZ_BOTTOMLEFT:
    case WMSZ_BOTTOMRIGHT:
      rect.bottom = rect.top + height;
      break;
    default:
      rect.top = rect.bottom - height;
      break;
  }
  return rect;
}

// Returns true only if the mode was added. The list needs room for kMaxVideoModes entries. The
// same size and depth can be offered more than once, for instance at several refresh rates, and is
// kept once.
bool KeepVideoMode(const DisplayMode& mode, VideoMode* list, int32_t* count) {
  if (*count >= kMaxVideoModes) return false;
  if (mode.width < kMinModeWidth || mode.width > kMaxModeSide) return false;
  if (mode.height < kMinModeHeight || mode.height > kMaxModeSide) return false;
  const int32_t bits = mode.bits_per_pixel;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const VideoMode candidate{mode.width, mode.height, bits};
  if (std::find(list, list + *count, candidate) != list + *count) return false;
  list[(*count)++] = candidate;
  return true;
}

int32_t FilterVideoModes(std::span<const DisplayMode> offered, VideoMode* list) {
  int32_t count = 0;
  for (const DisplayMode& mode : offered) {
    if (count == kMaxVideoModes) break;
    KeepVideoMode(mode, list, &count);
  }
  SortVideoModes(list, count);
  return count;
}

// Returns an index into the sorted list, and -1 only if it is empty: both sides are capped to the
// last entry, so that entry at least covers them. A depth that no large enough mode offers is
// dropped and the search repeated for all depths.
int32_t ChooseVideoMode(std::span<const VideoMode> list, VideoMode request,
                        int32_t map_width_tiles, int32_t map_height_tiles,
                        int32_t buffer_width, int32_t buffer_height) {
  if (list.empty()) return -1;
  const int64_t map_w = std::max(map_width_tiles, 1);
  const int64_t map_h = std::max(map_height_tiles, 1);
  int64_t w = request.width;
  int64_t h = request.height;
  // A missing side follows the map's proportions: height 600 with a 20x15 map gives width 600 * 20
  // / 15 = 800. With both missing, the buffer size is the request.
  if (w == 0) {
    if (h != 0) {
      w = h * map_w / map_h;
    } else {
      w = buffer_width;
      h = buffer_height;
    }
  }
  if (h == 0) h = w * map_h / map_w;
  // The last entry is the widest and, among equally wide ones, the tallest. The height is held to
  // that entry even if a narrower mode is taller.
  const VideoMode& largest = list.back();
  w = std::min<int64_t>(w, largest.width);
  h = std::min<int64_t>(h, largest.height);
  const int32_t wi = static_cast<int32_t>(w);
  const int32_t hi = static_cast<int32_t>(h);
  int32_t found = SearchModes(list, wi, hi, request.bits);
  if (found < 0 && request.bits != 0) found = SearchModes(list, wi, hi, 0);
  return found;
}

// Takes width, height and depth from text such as 800*600/16. The separators are found
// independently, so 800/16 gives a width and a depth without a height. An 'x' counts as separator
// only if there is no '*', and a backslash only if there is no '/'.
VideoMode ParseVideoModeText(const TextValue& text) {
  const uint8_t* p = text.Data();
  const int32_t n = text.Length();
  VideoMode mode;
  mode.width = ModeSide(TextToNumber(text.CStr()), kMinModeWidth);
  int32_t star = FindByte(p, n, '*');
  if (star < 0) star = FindByte(p, n, 'x');
  if (star >= 0) mode.height = ModeSide(TextToNumber(text.CStr() + star + 1), kMinModeHeight);
  int32_t slash = FindByte(p, n, '/');
  if (slash < 0) slash = FindByte(p, n, '\\');
  if (slash >= 0) {
    const double depth = std::fabs(TextToNumber(text.CStr() + slash + 1));
    const double capped = std::min(depth, 1e6);
    // Rounds to a multiple of 8 in integer arithmetic: 15 gives 19 / 8 * 8 = 16, and 3 gives 7 / 8
    // * 8 = 0, which means any depth. Results above 24 become 32. The cap above keeps the
    // conversion within range.
    int32_t bits = (static_cast<int32_t>(capped) + 4) / 8 * 8;
    if (bits > 24 && bits != 32) bits = 32;
    mode.bits = bits;
  }
  return mode;
}

TextValue VideoModeListText(std::span<const VideoMode> list, const DisplayMetrics& screen) {
  TextValue text;
  for (const VideoMode& mode : list) {
    std::string line = std::to_string(mode.width) + "*" + std::to_string(mode.height) + "/" +
                       std::to_string(mode.bits);
    if (mode.width == screen.screen_width && mode.height == screen.screen_height &&
        mode.bits == screen.bits_per_pixel) {
      // Marks the mode the screen is in now, as in 800*600/16<.
      line += '<';
    }
    line += "\r\n";
    text.AppendString(line.c_str());
  }
  return text;
}

// ---- the window ----------------------------------------------------------------------

bool CreateMainWindow(const TextValue& caption) {
  Host& host = CurrentHost();
  MainWindowState& w = MainWindow;
  RefreshScreenMetrics();
  w.centre_x = Startup.half_work_width != 0 ? Startup.half_work_width
                                            : w.metrics.work_width / 2;
  w.centre_y = Startup.half_work_height != 0 ? Startup.half_work_height
                                             : w.metrics.work_height / 2;
  w.next_window = Startup.foreground_window;
  // The window rectangle is computed from the buffer size, so the buffers must exist before the
  // window. The hooks are not installed yet, hence SetupScreen directly instead of
  // MainMapAssigned.
  if (Screen.width == 0) SetupScreen();

  w.caption = caption;
  w.pending_caption = w.caption;
  host.SetCharacterCodePage(Language.code_page);
  // The low ten bits of a Windows language identifier are the primary language; the sublanguage is
  // cut off.
  host.SetUiLanguage(Language.language_id & 0x3FF);
  w.window = host.CreateMainWindow(ToUtf8(w.caption), w.style, w.ex_style, ComputeWindowRect());
  if (w.window == kNoWindow) return false;
  RefreshScreenMetrics();
  // Without a status bar the whole creation counts as failed. The window is destroyed and its
  // handle cleared, so the other functions treat it as missing.
  if (!host.CreateStatusBar(w.window)) {
    host.DestroyWindow(w.window);
    w.window = kNoWindow;
    return false;
  }
  host.SetStatusBarText(w.window, ToUtf8(w.status_text));
  RecordWindowRect();

  // Installed only after the window and its status bar exist, so a failed creation leaves the
  // other modules without calls into this one.
  ScreenHooks.resized = ScreenResized;
  ScreenHooks.update_zoom = UpdateZoom;
  WindowHooks.apply_console_caption = ApplyConsoleCaption;
  WindowHooks.apply_window_changes = ApplyPendingWindowChanges;
  WindowHooks.show_main_window = ShowMainWindow;
  // A dispatcher that is already installed is kept; ResetMainWindow likewise removes only this
  // one.
  if (LoopHooks.dispatch == nullptr) LoopHooks.dispatch = DispatchMessageToMainWindow;
  ConsoleWindow.hide_main_window = HideForConsole;
  ConsoleWindow.show_main_window = ShowAfterConsole;
  ConsoleWindow.main_window_title = ConsoleTitle;
  RunHooks.create_font_cache = CreateFontCache;
  RunHooks.leave_full_screen = LeaveFullScreenAtEnd;
  RunHooks.close_main_window = CloseMainWindow;
  // The keyboard and mouse see the window's messages from now on.
  InstallInputHooks();
  SyncWindowFacts();
  return true;
}

WindowRect ComputeWindowRect() { return WindowRectAroundCentre(MainWindow.status_bar_shown); }

void UpdateZoom() {
  Host& host = CurrentHost();
  MainWindowState& w = MainWindow;
  if (w.window == kNoWindow) return;
  RecordWindowRect();
  const bool maximised = host.IsZoomed(w.window);
  if (w.full_screen) {
    w.available_width = w.current.width;
    w.available_height = w.current.height;
  } else {
    // A maximised or full-screen rectangle says nothing about where the normal window belongs, so
    // the remembered centre stays untouched then.
    if (!maximised) {
      w.centre_x = w.window_rect.left + w.window_rect.Width() / 2;
      w.centre_y = w.window_rect.top + w.window_rect.Height() / 2;
    }
    const WindowRect client = host.GetClientRect(w.window);
    w.available_width = client.Width();
    w.available_height = client.Height();
    if (w.status_bar_shown) w.available_height -= StatusBarHeight();
  }
  const double zoom = ZoomForArea(w.available_width, w.available_height, Screen.width,
                                  Screen.height, w.full_screen);
  // windowed_zoom is what WindowRectAroundCentre rebuilds the window from, so only a normal window
  // may change it.
  if (!w.full_screen && !maximised && !w.minimised && !host.IsIconic(w.window)) {
    w.windowed_zoom = zoom;
  }
  SetZoom(zoom);
  // Centres the picture in the area: 800 pixels available for a 640 wide display give an offset of
  // 80. This has to follow SetZoom, as it needs the display size at the new zoom.
  SetDisplayOffset((w.available_width - Zoom.display_width) / 2,
                   (w.available_height - Zoom.display_height) / 2);
  SyncWindowFacts();
  if (w.shown) RepaintWindow();
}

void ShowMainWindow() {
  MainWindowState& w = MainWindow;
  if (w.window == kNoWindow) return;
  // Set before UpdateZoom, which repaints only if the window counts as shown.
  w.shown = true;
  SyncWindowFacts();
  UpdateZoom();
  CurrentHost().ShowWindow(w.window, SW_SHOW);
  CurrentHost().SetFocus(w.window);
  SyncWindowFacts();
}

bool SetFullScreen(bool on) {
  if (on == MainWindow.full_screen) return true;
  if (on) return EnterFullScreen();
  LeaveFullScreen();
  return true;
}

bool EnterFullScreen() {
  Host& host = CurrentHost();
  MainWindowState& w = MainWindow;
  if (w.window == kNoWindow) return false;
  // Leaving first restores the windowed styles and the maximised state, so that was_maximised
  // below is read from the window and not from the full-screen popup.
  if (w.full_screen) LeaveFullScreen();
  if (!w.shown) {
    w.shown = true;
    host.ShowWindow(w.window, SW_SHOW);
  }
  if (w.status_bar_shown) {
    host.ShowStatusBar(w.window, false);
    w.status_bar_shown = false;
  }
  // Read before the style and position change; LeaveFullScreen maximises the window again if this
  // is set.
  w.was_maximised = host.IsZoomed(w.window);
  host.SetWindowStyle(w.window, WS_POPUP | WS_VISIBLE, WS_EX_CONTROLPARENT);
  BuildModeListOnce();
  MarkAll();
  w.changing_mode = true;

  const std::span<const VideoMode> list = ModeList();
  const int32_t chosen = ChooseVideoMode(list, w.requested, Screen.map_width, Screen.map_height,
                                         Screen.width, Screen.height);
  int32_t entered = -1;
  auto try_mode = [&](int32_t index) {
    const VideoMode& m = list[static_cast<size_t>(index)];
    const DisplayMode mode{m.width, m.height, m.bits};
    return host.ChangeDisplaySettings(&mode);
  };
  // If the chosen mode is refused, the remaining entries of the same size are tried upwards, then
  // all lower entries downwards. With 640*480/16, 800*600/16 and 800*600/32 and the second chosen,
  // the order is second, third, first.
  if (chosen >= 0) {
    if (try_mode(chosen)) entered = chosen;
    for (int32_t i = chosen + 1; entered < 0 && i < w.mode_count; ++i) {
      if (list[static_cast<size_t>(i)].width != list[static_cast<size_t>(chosen)].width ||
          list[static_cast<size_t>(i)].height != list[static_cast<size_t>(chosen)].height) {
        break;
      }
      if (try_mode(i)) entered = i;
    }
    for (int32_t i = chosen - 1; entered < 0 && i >= 0; --i) {
      if (try_mode(i)) entered = i;
    }
  }
  if (entered < 0) {
    w.changing_mode = false;
    w.status_refresh = true;
    // full_screen is still false here, so this puts back the windowed styles and the zoom without
    // another display mode change.
    LeaveFullScreen();
    return false;
  }
  w.current = list[static_cast<size_t>(entered)];
  // Filled in by hand, because WM_DISPLAYCHANGE does not refresh the metrics during a mode change
  // or in full screen.
  w.metrics.screen_width = w.current.width;
  w.metrics.screen_height = w.current.height;
  w.metrics.work_width = w.current.width;
  w.metrics.work_height = w.current.height;
  w.metrics.bits_per_pixel = w.current.bits;
  host.SetWindowPos(w.window, WindowRect{0, 0, w.current.width, w.current.height}, true, true);
  w.changing_mode = false;
  // Has to be set before UpdateZoom, which then takes the area from the entered mode instead of
  // the client rectangle.
  w.full_screen = true;
  UpdateZoom();
  w.status_refresh = true;
  return true;
}

// Also undoes an entry that failed halfway: the styles come back in both cases, the display mode
// and the rectangle only if full screen was really reached.
void LeaveFullScreen() {
  Host& host = CurrentHost();
  MainWindowState& w = MainWindow;
  if (w.window == kNoWindow) return;
  w.changing_mode = true;
  if (w.full_screen) host.ChangeDisplaySettings(nullptr);
  w.status_refresh = true;
  host.SetWindowStyle(w.window, w.style | WS_VISIBLE, w.ex_style);
  if (w.full_screen) {
    w.full_screen = false;
    RefreshScreenMetrics();
    // The status bar is still hidden at this point. For a normal window ApplyStatusBar adds the
    // bar's height when it shows the bar, but it does not resize a maximised one, so the height is
    // counted here for that case.
    const WindowRect rect =
        WindowRectAroundCentre(!w.status_text.IsEmpty() && w.was_maximised);
    host.SetWindowPos(w.window, rect, false, true);
    if (w.was_maximised) host.ShowWindow(w.window, SW_MAXIMIZE);
  }
  w.changing_mode = false;
  // The size messages sent during the switch were ignored, so the zoom is brought up to date once,
  // after changing_mode is cleared.
  UpdateZoom();
  MarkAll();
}

void SetVideoMode(const TextValue& text) {
  const VideoMode request = ParseVideoModeText(text);
  // Repeating the current request in full screen does nothing, which spares a needless mode
  // switch. Otherwise this enters full screen, even from the window with an unchanged request.
  if (!MainWindow.full_screen || !(request == MainWindow.requested)) {
    MainWindow.requested = request;
    EnterFullScreen();
  }
}

TextValue VideoModeList() {
  BuildModeListOnce();
  return VideoModeListText(ModeList(), MainWindow.metrics);
}

void SetDialogGraphics(bool shown) {
  if (MainWindow.dialog_graphics == shown) return;
  MainWindow.dialog_graphics = shown;
  // Besides the zoom this passes the new hidden state on to the redraw and mouse code, so it comes
  // before the window is invalidated.
  UpdateZoom();
  if (MainWindow.shown) CurrentHost().InvalidateWindow(MainWindow.window);
}

void SetDialogMode(bool on) {
  if (MainWindow.dialog_mode == on) return;
  MainWindow.dialog_mode = on;
  UpdateZoom();
  if (MainWindow.shown) CurrentHost().InvalidateWindow(MainWindow.window);
}

void SetMainWindowStyles(uint32_t style, uint32_t ex_style) {
  MainWindowState& w = MainWindow;
  w.style = style;
  w.ex_style = ex_style;
  // In full screen the words wait for the return to the window.
  if (w.window == kNoWindow || w.full_screen) return;
  Host& host = CurrentHost();
  w.changing_mode = true;
  // The call replaces the whole style word, so a visible window needs WS_VISIBLE added again.
  host.SetWindowStyle(w.window, style | (w.shown ? WS_VISIBLE : 0u), ex_style);
  if (!host.IsZoomed(w.window) && !host.IsIconic(w.window)) {
    host.SetWindowPos(w.window, ComputeWindowRect(), w.always_on_top, false);
  }
  w.changing_mode = false;
  UpdateZoom();
}

void ActivateWindow(bool activate) {
  Host& host = CurrentHost();
  if (MainWindow.window == kNoWindow) return;
  if (activate) {
    if (host.IsIconic(MainWindow.window)) host.ShowWindow(MainWindow.window, SW_RESTORE);
    host.SetForegroundWindow(MainWindow.window);
  } else {
    // Gives the foreground to the window that Startup had recorded when this one was created.
    host.SetForegroundWindow(MainWindow.next_window);
  }
}

void SetCaption(const TextValue& text) {
  MainWindowState& w = MainWindow;
  if (text == w.caption) return;
  w.caption = text;
  if (w.window != kNoWindow) CurrentHost().SetWindowText(w.window, ToUtf8(text));
}

void SetStatusText(const TextValue& text) {
  if (text == MainWindow.status_text) return;
  MainWindow.status_text = text;
  if (MainWindow.window != kNoWindow) ApplyStatusBar();
}

void ApplyPendingWindowChanges() {
  MainWindowState& w = MainWindow;
  SetCaption(w.pending_caption);
  if (w.status_refresh) {
    w.status_refresh = false;
    // Stored directly, because SetStatusText returns early for an equal text, while a switch to or
    // from full screen requires the bar to be applied again even with the same text.
    w.status_text = w.pending_status_text;
    if (w.window != kNoWindow) ApplyStatusBar();
  } else {
    SetStatusText(w.pending_status_text);
  }
}

void ApplyConsoleCaption() {
  SetCaption(MainWindow.pending_caption);
  // Every redraw in console mode comes here: the title is sent only when it
  // changed.
  static TextValue shown_title;
  static bool title_shown = false;
  // title_shown makes sure the first caption is sent even if it equals the initial value of
  // shown_title.
  if (title_shown && shown_title == MainWindow.caption) return;
  shown_title = MainWindow.caption;
  title_shown = true;
  CurrentHost().SetConsoleTitle(ToUtf8(MainWindow.caption));
}

void RepaintWindow() {
  MainWindowState& w = MainWindow;
  if (w.window == kNoWindow) return;
  // In full screen, painting is held back as long as a modal box is open.
  if (w.modal_box_open && w.full_screen) return;
  // A topmost window without frame and caption is treated like full screen here and for the screen
  // saver in MainWindowProcedure.
  const bool black = w.full_screen || (w.always_on_top && !w.has_frame && !w.has_caption);
  const WindowRect display{Zoom.offset_x, Zoom.offset_y, Zoom.offset_x + Zoom.display_width,
                           Zoom.offset_y + Zoom.display_height};
  CurrentHost().PaintMargins(w.window, display, black);
  RepaintAll();
}

// Returns true if the message was dealt with here. Moves, sizes and display changes that arrive
// while changing_mode is set are acknowledged without effect, because the function that set it
// does its own update at the end.
bool MainWindowProcedure(const HostMessage& message) {
  Host& host = CurrentHost();
  MainWindowState& w = MainWindow;
  switch (message.message) {
    case WM_MOVE:
      if (!w.changing_mode) RecordWindowRect();
      return true;
    case WM_SIZE:
      if (!w.changing_mode) {
        w.minimised = message.wParam == SIZE_MINIMIZED;
        UpdateZoom();
      }
      return true;
    case WM_PAINT:
    case WM_QUERYNEWPALETTE:
      if (w.shown) RepaintWindow();
      return true;
    case WM_PALETTECHANGED:
      // The window's own palette change is skipped; repainting in answer to it could set off the
      // same message again.
      if (message.wParam != w.window && w.shown) RepaintWindow();
      return true;
    // Claims the erasing as done, which avoids flicker: RepaintWindow paints the margins as well
    // as the picture.
    case WM_ERASEBKGND:
      return true;
    case MM_MCINOTIFY:
      MusicNotify(message.wParam, message.lParam);
      return true;
    case WM_SETCURSOR:
      // No cursor area took it: the class cursor, the arrow.
      host.SetCursor(kArrowCursor);
      return true;
    case WM_CLOSE:
      // If closing is not allowed now, the wish is only recorded in close_requested and the window
      // stays open.
      if (w.may_close) {
        host.PostMessage(HostMessage{w.window, WM_QUIT, 0, 0});
      } else {
        w.close_requested = true;
      }
      return true;
    case WM_ACTIVATEAPP:
      w.active = message.wParam != 0;
      Startup.is_active_application = w.active;
      // Switching away from full screen gives the desktop its own mode back before minimising;
      // coming back sets the mode held in current again. full_screen stays set throughout.
      if (w.full_screen) {
        if (w.active) {
          host.ShowWindow(w.window, SW_MAXIMIZE);
          const DisplayMode mode{w.current.width, w.current.height, w.current.bits};
          host.ChangeDisplaySettings(&mode);
        } else {
          host.ChangeDisplaySettings(nullptr);
          host.ShowWindow(w.window, SW_MINIMIZE);
        }
      }
      Startup.foreground_window = w.next_window;
      return true;
    case WM_DISPLAYCHANGE:
      if (!w.changing_mode && !w.full_screen) RefreshScreenMetrics();
      return true;
    // The low four bits of wParam are used by the system itself and have to be masked off before
    // the comparison.
    case WM_SYSCOMMAND:
      // The screen saver stays off while the program owns the whole screen.
      return (message.wParam & 0xFFF0) == SC_SCREENSAVE &&
             (w.full_screen || (w.always_on_top && !w.has_frame && !w.has_caption));
    case WM_SIZING: {
      if (GraphicsHidden() || message.lParam == 0) return false;
      // For WM_SIZING, lParam points to the proposed rectangle, and the snapped one is written
      // back through it.
      auto* rect = reinterpret_cast<WindowRect*>(message.lParam);
      int32_t frame_w = 0;
      int32_t frame_h = 0;
      FrameExtent(&frame_w, &frame_h);
      // The status bar counts as part of the frame, so only the picture area is snapped to the
      // zoom steps.
      if (w.status_bar_shown) frame_h += StatusBarHeight();
      *rect = SnapSizingRect(*rect, message.wParam, frame_w, frame_h, Screen.width,
                             Screen.height, w.full_screen);
      host.SetWindowPos(w.window, *rect, false, false);
      return true;
    }
    default:
      return false;
  }
}

bool HandleAltEnter(const HostMessage& message) {
  // WM_SYSKEYDOWN is what Windows sends for a key pressed with Alt held; a plain Enter comes as
  // WM_KEYDOWN and passes by.
  if (message.message != WM_SYSKEYDOWN || message.wParam != kVkReturn) return false;
  SetFullScreen(!MainWindow.full_screen);
  return true;
}

void LeaveFullScreenAtEnd() {
  if (MainWindow.full_screen) LeaveFullScreen();
}

void CloseMainWindow() {
  if (MainWindow.window == kNoWindow) return;
  CurrentHost().DestroyWindow(MainWindow.window);
  // With the handle cleared, functions such as UpdateZoom and ShowMainWindow return at once if
  // they are called later.
  MainWindow.window = kNoWindow;
  MainWindow.shown = false;
  SyncWindowFacts();
}

// Overwrites the state, including the handle, without destroying the window, so CloseMainWindow
// has to come first if one exists.
void ResetMainWindow() {
  MainWindow = MainWindowState{};
  ScreenHooks = ScreenSizeHooks{};
  WindowHooks = RedrawHooks{};
  WindowState = RedrawWindowState{};
  if (LoopHooks.dispatch == DispatchMessageToMainWindow) LoopHooks.dispatch = nullptr;
}

}  // namespace kolvo
