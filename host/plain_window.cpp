// The main window of a host without a window system: a rectangle, its
// styles and its show state, enough for the window rules to run the same
// way they run on a desktop. It has no frame and its status bar takes no
// room, so a frame of the screen's size fits the client area at zoom 1.
#include <algorithm>

#include "host/control_model.h"
#include "host/host.h"

namespace kolvo {

namespace {

constexpr WindowHandle kPlainWindowHandle = 1;

}  // namespace

WindowHandle Host::CreateMainWindow(std::string_view /*utf8_caption*/, uint32_t style,
                                    uint32_t ex_style, const WindowRect& rect) {
  plain_window_ = PlainWindow{};
  plain_window_.exists = true;
  plain_window_.rect = rect;
  plain_window_.restored = rect;
  plain_window_.style = style;
  plain_window_.ex_style = ex_style;
  return kPlainWindowHandle;
}

void Host::DestroyWindow(WindowHandle window) {
  if (window == kPlainWindowHandle) plain_window_ = PlainWindow{};
}

WindowRect Host::AdjustWindowRect(const WindowRect& client, uint32_t /*style*/,
                                  uint32_t /*ex_style*/) {
  return client;
}

void Host::SetWindowStyle(WindowHandle window, uint32_t style, uint32_t ex_style) {
  if (window != kPlainWindowHandle || !plain_window_.exists) return;
  plain_window_.style = style;
  plain_window_.ex_style = ex_style;
  if ((style & WS_VISIBLE) != 0) plain_window_.visible = true;
}

void Host::SetWindowPos(WindowHandle window, const WindowRect& rect, bool /*topmost*/,
                        bool show) {
  if (window != kPlainWindowHandle || !plain_window_.exists) return;
  plain_window_.rect = rect;
  if (!plain_window_.maximised && !plain_window_.minimised) plain_window_.restored = rect;
  if (show) plain_window_.visible = true;
}

void Host::ShowWindow(WindowHandle window, int command) {
  if (window != kPlainWindowHandle || !plain_window_.exists) return;
  PlainWindow& w = plain_window_;
  switch (command) {
    case SW_HIDE:
      w.visible = false;
      break;
    case SW_MAXIMIZE: {
      if (!w.maximised && !w.minimised) w.restored = w.rect;
      const DisplayMetrics metrics = Display();
      w.rect = WindowRect{0, 0, metrics.work_width, metrics.work_height};
      w.maximised = true;
      w.minimised = false;
      w.visible = true;
      break;
    }
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (!w.maximised && !w.minimised) w.restored = w.rect;
      w.minimised = true;
      w.visible = true;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      if (w.maximised || w.minimised) w.rect = w.restored;
      w.maximised = false;
      w.minimised = false;
      w.visible = true;
      break;
    default:  // SW_SHOW, SW_SHOWNOACTIVATE: visible as it is
      w.visible = true;
      break;
  }
}

bool Host::IsZoomed(WindowHandle window) {
  return window == kPlainWindowHandle && plain_window_.maximised;
}

bool Host::IsIconic(WindowHandle window) {
  return window == kPlainWindowHandle && plain_window_.minimised;
}

WindowRect Host::GetWindowRect(WindowHandle window) {
  if (window != kPlainWindowHandle || !plain_window_.exists) return {};
  return plain_window_.rect;
}

WindowRect Host::GetClientRect(WindowHandle window) {
  if (window != kPlainWindowHandle || !plain_window_.exists) return {};
  // A minimised window has no client area to speak of.
  if (plain_window_.minimised) return {};
  return WindowRect{0, 0, std::max(0, plain_window_.rect.Width()),
                    std::max(0, plain_window_.rect.Height())};
}

void Host::SetWindowText(WindowHandle /*window*/, std::string_view /*utf8_text*/) {}

bool Host::CreateStatusBar(WindowHandle window) {
  return window == kPlainWindowHandle && plain_window_.exists;
}

bool Host::EnumDisplaySettings(uint32_t index, DisplayMode* mode) {
  if (index != 0 || mode == nullptr) return false;
  const DisplayMetrics metrics = Display();
  *mode = DisplayMode{metrics.screen_width, metrics.screen_height, metrics.bits_per_pixel};
  return true;
}

bool Host::ChangeDisplaySettings(const DisplayMode* mode) {
  if (mode == nullptr) return true;
  DisplayMode current;
  return EnumDisplaySettings(0, &current) && current == *mode;
}

FontHandle Host::CreateFont(const FontRequest& /*request*/) { return ++last_font_; }

ControlHost& Host::Controls() {
  if (!plain_controls_) plain_controls_ = std::make_shared<ControlModel>(*this);
  return *plain_controls_;
}

std::vector<std::string> Host::FontFamilies() {
  return {"Arial", "Courier New", "Times New Roman"};
}

}  // namespace kolvo
