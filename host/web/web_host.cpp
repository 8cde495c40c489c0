#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/code_page.h"
#include "host/timeline_wave_device.h"

namespace kolvo {
namespace {

WebHost* g_web_host = nullptr;

// The frame, bottom row first, through the palette onto the canvas; the
// canvas is the main window's client area at its zoom.
EM_JS(void, WebDrawFrame, (const uint8_t* frame, int width, int height, const uint8_t* palette,
                           int client_width, int client_height), {
  if (typeof Module.kolvoDraw === 'function') {
    Module.kolvoDraw(HEAPU8, frame, width, height, palette, client_width, client_height);
  }
});

EM_JS(void, WebAlert, (const char* caption, const char* text), {
  var c = UTF8ToString(caption), t = UTF8ToString(text);
  if (typeof window !== 'undefined' && window.alert) window.alert(c ? c + "\n\n" + t : t);
});

EM_JS(int, WebConfirm, (const char* caption, const char* text), {
  var c = UTF8ToString(caption), t = UTF8ToString(text);
  if (typeof window !== 'undefined' && window.confirm) return window.confirm(c ? c + "\n\n" + t : t) ? 1 : 0;
  return 1;
});

// The answer in UTF-8, or null when cancelled (the caller frees it).
EM_JS(char*, WebPrompt, (const char* text, const char* initial), {
  if (typeof window === 'undefined' || !window.prompt) return 0;
  var answer = window.prompt(UTF8ToString(text), UTF8ToString(initial));
  if (answer === null) return 0;
  var size = lengthBytesUTF8(answer) + 1;
  var p = _malloc(size);
  stringToUTF8(answer, p, size);
  return p;
});

EM_JS(void, WebPlaySound, (const int16_t* frames, int count), {
  if (typeof Module.kolvoPlay === 'function') Module.kolvoPlay(HEAP16, frames >> 1, count);
});

// The page is the screen: its inner size is the work area, the display's
// size the screen.
EM_JS(int, WebPageSize, (int which), {
  if (typeof window === 'undefined') return 0;
  switch (which) {
    case 0: return window.innerWidth | 0;
    case 1: return window.innerHeight | 0;
    case 2: return (window.screen && window.screen.width) | 0;
    default: return (window.screen && window.screen.height) | 0;
  }
});

// A gamepad of the browser's Gamepad API as a joystick: -1 when none is at
// `index`, else its axis count; its raw axes (0..65535, centre 32768) and
// its buttons held (bit n: button n) are written to `out`.
EM_JS(int, WebGamepad, (int index, uint32_t* out), {
  if (typeof navigator === 'undefined' || !navigator.getGamepads) return -1;
  var pad = navigator.getGamepads()[index];
  if (!pad || !pad.connected) return -1;
  for (var a = 0; a < 3; ++a) {
    var v = a < pad.axes.length ? pad.axes[a] : 0;
    HEAPU32[(out >> 2) + a] = Math.max(0, Math.min(65535, Math.round((v + 1) * 32767.5)));
  }
  var bits = 0;
  for (var b = 0; b < pad.buttons.length && b < 32; ++b) {
    if (pad.buttons[b].pressed) bits |= 1 << b;
  }
  HEAPU32[(out >> 2) + 3] = bits >>> 0;
  return pad.axes.length;
});

EM_JS(void, WebRunEnded, (int code), {
  if (typeof Module.kolvoEnded === 'function') Module.kolvoEnded(code);
});

}  // namespace

WebHost* CurrentWebHost() { return g_web_host; }

WebHost::WebHost(RunOptions options) : HeadlessHost(options) {
  start_ms_ = emscripten_get_now();
  scripted_ = !options.input_path.empty();
  g_web_host = this;
}

void WebHost::KeyEvent(bool down, uint32_t virtual_key, uint32_t scan_code, bool extended) {
  if (virtual_key >= 256) return;
  const bool repeat = down && keys_[virtual_key];
  if (down && !repeat) toggled_[virtual_key] = !toggled_[virtual_key];
  const bool alt_held = IsKeyDown(18), ctrl_held = IsKeyDown(17);
  keys_[virtual_key] = down;
  // The sides of shift, control and alt, as the key-state query asks for them.
  if (virtual_key == 16) keys_[scan_code == 0x36 ? 161 : 160] = down;
  if (virtual_key == 17) keys_[extended ? 163 : 162] = down;
  if (virtual_key == 18) keys_[extended ? 165 : 164] = down;
  // lParam as the platform builds it: repeat count, scan code, extended flag,
  // previous state and transition bits.
  uintptr_t l = 1 | (uintptr_t{scan_code & 0xFF} << 16) | (extended ? uintptr_t{1} << 24 : 0);
  if (!down) l |= (uintptr_t{1} << 30) | (uintptr_t{1} << 31);
  if (repeat) l |= uintptr_t{1} << 30;
  // Alt, F10 and keys pressed with Alt alone are system keys.
  const bool system = virtual_key == 18 || virtual_key == 121 || (alt_held && !ctrl_held);
  const uint32_t kind = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  PostMessage(HostMessage{kNoWindow, kind, virtual_key, intptr_t(l)});
}

void WebHost::CharEvent(uint32_t character) {
  // The page gives a Unicode character; the program gets it in its code page.
  if (character >= 0x80) {
    std::string utf8;
    if (character < 0x800) {
      utf8 = {char(0xC0 | (character >> 6)), char(0x80 | (character & 0x3F))};
    } else if (character < 0x10000) {
      utf8 = {char(0xE0 | (character >> 12)), char(0x80 | ((character >> 6) & 0x3F)),
              char(0x80 | (character & 0x3F))};
    } else {
      return;
    }
    const std::string bytes = Utf8ToCodePage(utf8, char_code_page_);
    if (bytes.size() != 1) return;  // not in the code page
    character = uint8_t(bytes[0]);
  }
  PostMessage(HostMessage{kNoWindow, WM_CHAR, character, 1});
}

void WebHost::SetCharacterCodePage(uint32_t code_page) {
  char_code_page_ = code_page;
  HeadlessHost::SetCharacterCodePage(code_page);
}

void WebHost::MouseEvent(uint32_t message, int32_t x, int32_t y, uint32_t buttons) {
  cursor_ = ClientPoint{x, y};
  const uintptr_t l = (uintptr_t(uint16_t(x))) | (uintptr_t(uint16_t(y)) << 16);
  // The window is asked for its cursor before each mouse message.
  constexpr intptr_t kHitClient = 1;
  PostMessage(HostMessage{kNoWindow, WM_SETCURSOR, 0, kHitClient | (intptr_t(message) << 16)});
  PostMessage(HostMessage{kNoWindow, message, buttons, intptr_t(l)});
}

void WebHost::CloseEvent() { PostMessage(HostMessage{kNoWindow, WM_CLOSE, 0, 0}); }

bool WebHost::IsKeyToggled(uint32_t virtual_key) {
  if (scripted_) return HeadlessHost::IsKeyToggled(virtual_key);
  return virtual_key < 256 && toggled_[virtual_key];
}

void WebHost::PaceToNextTick() {
  const double due = start_ms_ + double(virtual_ticks() + 1) * kWebTickMilliseconds;
  const double now = emscripten_get_now();
  // Always let the browser run: it paints and hands over its events here.
  emscripten_sleep(now < due ? unsigned(due - now) : 0);
}

HostMessage WebHost::GetMessage() {
  if (queued_messages() == 0) PaceToNextTick();
  return HeadlessHost::GetMessage();
}

bool WebHost::PeekMessage(HostMessage& message, uint32_t filter_min, uint32_t filter_max,
                          bool remove) {
  const bool looks_for_timer =
      (filter_min == 0 && filter_max == 0) || (filter_min <= WM_TIMER && WM_TIMER <= filter_max);
  if (queued_messages() == 0 && looks_for_timer) PaceToNextTick();
  return HeadlessHost::PeekMessage(message, filter_min, filter_max, remove);
}

void WebHost::BlitFrame(const FrameBlit& blit) {
  HeadlessHost::BlitFrame(blit);
  const CapturedFrame& f = latest_frame();
  if (f.pixels.empty()) return;
  const WindowRect client = GetClientRect(ForegroundWindow());
  WebDrawFrame(f.pixels.data(), f.width, f.height, f.palette.data(), client.right - client.left,
               client.bottom - client.top);
}

DisplayMetrics WebHost::Display() {
  DisplayMetrics metrics = HeadlessHost::Display();
  // A scripted run keeps the headless screen, so it repeats the native one.
  if (scripted_) return metrics;
  const int width = WebPageSize(0), height = WebPageSize(1);
  if (width <= 0 || height <= 0) return metrics;
  metrics.work_width = width;
  metrics.work_height = height;
  metrics.screen_width = std::max(width, WebPageSize(2));
  metrics.screen_height = std::max(height, WebPageSize(3));
  return metrics;
}

bool WebHost::IsKeyDown(uint32_t virtual_key) {
  if (scripted_) return HeadlessHost::IsKeyDown(virtual_key);
  if (virtual_key == 16 || virtual_key == 17 || virtual_key == 18) {
    const uint32_t left = virtual_key == 16 ? 160 : virtual_key == 17 ? 162 : 164;
    return keys_[virtual_key] || keys_[left] || keys_[left + 1];
  }
  return virtual_key < 256 && keys_[virtual_key];
}

bool WebHost::JoystickCapabilities(int index, JoystickCaps* caps) {
  if (scripted_) return HeadlessHost::JoystickCapabilities(index, caps);
  uint32_t reading[4];
  const int axes = index >= 0 && index <= 3 ? WebGamepad(index, reading) : -1;
  if (axes < 0) return false;
  *caps = JoystickCaps{0, axes > 0 ? 65535u : 0u, 0, axes > 1 ? 65535u : 0u, 0, axes > 2 ? 65535u : 0u};
  return true;
}

bool WebHost::JoystickPosition(int index, JoystickReading* reading) {
  if (scripted_) return HeadlessHost::JoystickPosition(index, reading);
  uint32_t values[4];
  if (index < 0 || index > 3 || WebGamepad(index, values) < 0) return false;
  *reading = JoystickReading{values[0], values[1], values[2], values[3]};
  return true;
}

ClientPoint WebHost::CursorPosition() {
  return scripted_ ? HeadlessHost::CursorPosition() : cursor_;
}

int WebHost::ShowMessageBox(const MessageBoxRequest& request) {
  if (scripted_) return HeadlessHost::ShowMessageBox(request);
  const std::string caption = CodePageToUtf8(request.caption, request.code_page);
  const std::string text = CodePageToUtf8(request.text, request.code_page);
  const uint32_t set = request.style & 0x0F;
  if (set == 0) {
    WebAlert(caption.c_str(), text.c_str());
    return 1;  // OK
  }
  // The page has only yes and no: the set's first button, or its cancel.
  static constexpr int kFirst[6] = {1, 1, 3, 6, 6, 4};
  static constexpr int kOther[6] = {1, 2, 5, 2, 7, 2};
  const uint32_t s = std::min<uint32_t>(set, 5);
  return WebConfirm(caption.c_str(), text.c_str()) ? kFirst[s] : kOther[s];
}

std::optional<std::string> WebHost::ShowInputDialog(const InputDialogRequest& request) {
  if (scripted_) return HeadlessHost::ShowInputDialog(request);
  std::string text = request.lines[0];
  for (int i = 1; i < 3; ++i) {
    if (!request.lines[i].empty()) text += "\n" + request.lines[i];
  }
  const std::string shown = CodePageToUtf8(text, request.code_page);
  const std::string initial = CodePageToUtf8(request.initial_text, request.code_page);
  char* answer = WebPrompt(shown.c_str(), initial.c_str());
  if (answer == nullptr) return std::nullopt;
  std::string result = Utf8ToCodePage(answer, request.code_page);
  std::free(answer);
  return result;
}

// A page starts no processes: the start fails as it does for a missing program.
std::optional<uint32_t> WebHost::StartProcess(const std::vector<std::string>&, bool) {
  return std::nullopt;
}

WaveDevice* WebHost::WaveOut() {
  WaveDevice* device = HeadlessHost::WaveOut();
  if (!sound_joined_) {
    sound_joined_ = true;
    if (auto* timeline = dynamic_cast<TimelineWaveDevice*>(device)) {
      // Silence comes as null: the page queues that many silent frames.
      timeline->SetSink([](const int16_t* frames, size_t count) { WebPlaySound(frames, int(count)); });
    }
  }
  return device;
}

void WebHost::ExitProcess(int code) {
  std::fflush(nullptr);
  WebRunEnded(code);
  HeadlessHost::ExitProcess(code);
}

}  // namespace kolvo

// The page's script calls these with its events.
extern "C" {
EMSCRIPTEN_KEEPALIVE void kolvo_web_key(int down, int virtual_key, int scan_code, int extended) {
  if (auto* host = kolvo::CurrentWebHost()) host->KeyEvent(down != 0, uint32_t(virtual_key), uint32_t(scan_code), extended != 0);
}
EMSCRIPTEN_KEEPALIVE void kolvo_web_char(int character) {
  if (auto* host = kolvo::CurrentWebHost()) host->CharEvent(uint32_t(character));
}
EMSCRIPTEN_KEEPALIVE void kolvo_web_mouse(int message, int x, int y, int buttons) {
  if (auto* host = kolvo::CurrentWebHost()) host->MouseEvent(uint32_t(message), x, y, uint32_t(buttons));
}
EMSCRIPTEN_KEEPALIVE void kolvo_web_close() {
  if (auto* host = kolvo::CurrentWebHost()) host->CloseEvent();
}
}
