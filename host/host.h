#pragma once
// Everything the system asks of the operating system goes through one Host.
// Operations answer in the form the system expects: Windows language ids,
// code page numbers, milliseconds, window handles as opaque numbers, and
// 8-bit texts in a stated code page. Nothing here may call into the system
// folders: the host library is linked below them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolvo {

class ControlHost;  // host/control_host.h

// Windows platform ids as the version query reports them.
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

struct VersionInfo {
  uint32_t platform_id = VER_PLATFORM_WIN32_NT;
  uint32_t build_number = 0;
  // Low byte major version, next byte minor, high word build; the top bit is
  // set on the Windows 95 family only.
  uint32_t raw_version = 0;
};

// A calendar moment of local time, as the system clock hands it out.
struct LocalTime {
  uint16_t year = 1601;
  uint16_t month = 1;        // 1..12
  uint16_t day_of_week = 0;  // 0 = Sunday
  uint16_t day = 1;          // day of the month, 1..31
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
};

struct DisplayMetrics {
  int32_t work_width = 0;   // client area of a maximised window
  int32_t work_height = 0;
  int32_t screen_width = 0;
  int32_t screen_height = 0;
  int32_t bits_per_pixel = 0;
};

// Opaque window handle; 0 is no window.
using WindowHandle = uintptr_t;
constexpr WindowHandle kNoWindow = 0;

// Message box styles and answers keep their platform values.
constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr int IDOK = 1;

// What the launcher options ask of the host (the launcher's --headless,
// --ticks, --screenshot, --frames, --input and --audio-out).
struct RunOptions {
  bool headless = false;
  std::optional<uint64_t> ticks;  // quit after this many ticks
  std::string screenshot_path;    // empty: none
  std::string frames_directory;
  std::string input_path;
  std::string audio_out_path;
  // Headless printing: each printed page as a PNG (FILE, FILE-2.png, ...)
  // on a page of this many device pixels; empty: no printer.
  std::string print_to_path;
  int32_t print_page_width = 4800;
  int32_t print_page_height = 6600;
  std::string window_shot_path;   // desktop: the main window with its controls at the end
};

// Windows LANGID of English (United States), the default where nothing says otherwise.
constexpr uint32_t kLangIdEnglish = 0x0409;

// Message kinds keep their Windows numbers, so that the system's message
// handling reads like the platform it was written for.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_DEADCHAR = 0x0103;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
// Keyboard and mouse input beside the messages above.
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
constexpr uint32_t WM_NCRBUTTONUP = 0x00A5;
constexpr uint32_t WM_NCRBUTTONDBLCLK = 0x00A6;
// Button bits in wParam of the client mouse messages.
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
// Key data (lParam of key messages): scan code in bits 16..23, extended flag.
constexpr intptr_t kKeyDataExtended = intptr_t{1} << 24;

// The sequencer's end-of-play notification: wParam MCI_NOTIFY_SUCCESSFUL,
// lParam the device.
constexpr uint32_t MM_MCINOTIFY = 0x03B9;
constexpr uintptr_t MCI_NOTIFY_SUCCESSFUL = 0x0001;

// The main window's own messages, with their parameter values.
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_SIZING = 0x0214;
constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t WM_PALETTECHANGED = 0x0311;
constexpr uintptr_t SIZE_RESTORED = 0;  // wParam of WM_SIZE; lParam: client width | height << 16
constexpr uintptr_t SIZE_MINIMIZED = 1;
constexpr uintptr_t SIZE_MAXIMIZED = 2;
constexpr uintptr_t SC_SCREENSAVE = 0xF140;
// wParam of WM_SIZING: the edge being dragged; lParam points at the
// proposed outer WindowRect, which the handler may change in place (it stays
// valid while the message is handled).
constexpr uintptr_t WMSZ_LEFT = 1;
constexpr uintptr_t WMSZ_RIGHT = 2;
constexpr uintptr_t WMSZ_TOP = 3;
constexpr uintptr_t WMSZ_TOPLEFT = 4;
constexpr uintptr_t WMSZ_TOPRIGHT = 5;
constexpr uintptr_t WMSZ_BOTTOM = 6;
constexpr uintptr_t WMSZ_BOTTOMLEFT = 7;
constexpr uintptr_t WMSZ_BOTTOMRIGHT = 8;
// Window styles and show commands keep their platform values.
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_MINIMIZE = 0x20000000u;
constexpr uint32_t WS_MAXIMIZE = 0x01000000u;
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_BORDER = 0x00800000u;
constexpr uint32_t WS_DLGFRAME = 0x00400000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_THICKFRAME = 0x00040000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000u;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008u;
constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100u;
constexpr uint32_t WS_EX_CONTROLPARENT = 0x00010000u;
constexpr uint32_t WS_EX_APPWINDOW = 0x00040000u;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_RESTORE = 9;

// A rectangle in pixels, right and bottom exclusive: a window's outer
// rectangle in screen coordinates, or a client area (left = top = 0).
struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const WindowRect&) const = default;
};

// One display mode as the display settings enumerate it.
struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 0;
  bool operator==(const DisplayMode&) const = default;
};

// A font made by the host; 0 is none.
using FontHandle = uintptr_t;
constexpr FontHandle kNoFont = 0;
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr int32_t DEFAULT_CHARSET = 1;

// What a font is made from, in the words of a logical font: cell height and
// average width in pixels (width 0: the face's natural width), escapement and
// orientation in tenths of a degree, the face name in UTF-8.
struct FontRequest {
  std::string face;
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  int32_t charset = DEFAULT_CHARSET;
  // Precision, clipping, quality and pitch: 0 is each one's default.
  int32_t out_precision = 0;
  int32_t clip_precision = 0;
  int32_t quality = 0;
  int32_t pitch_and_family = 0;
};

// What the CD device reports. `position` and `start` are media positions
// (the start is where the first track begins); the track position counts
// tracks, minutes, seconds and frames of 1/75 s.
enum class CdMode : uint8_t { kNotReady, kOpen, kPlaying, kPaused, kStopped };
struct CdAudioReading {
  CdMode mode = CdMode::kNotReady;
  uint32_t position = 0;
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t tracks = 0;
  uint32_t track = 0;
  uint32_t minutes = 0, seconds = 0, frames = 0;
};

// The dialogs a program opens. Texts are bytes of `code_page`; answers come
// back in the same code page.
struct MessageBoxRequest {
  std::string caption;
  std::string text;
  uint32_t code_page = 1252;
  // The platform's style word: buttons in bits 0..3, the icon in 4..7, the
  // default button (0 for the first) in 8..11.
  uint32_t style = 0;
};

struct InputDialogRequest {
  std::string caption;
  std::string lines[3];
  std::string initial_text;
  std::string cancel_text;  // the button's text in the runtime's language
  uint32_t code_page = 1252;
};

struct FileDialogRequest {
  bool save = false;
  std::string title;              // empty: the dialog's own
  std::string directory;          // a host path; empty: the current directory
  std::string file_name;          // without its extension
  std::string default_extension;  // without the dot; empty: none
  // Name and pattern list of each filter ("Pictures", "*.bmp;*.png").
  std::vector<std::pair<std::string, std::string>> filters;
  int selected_filter = 0;  // 0-based
  uint32_t code_page = 1252;
};

// A page as the printer gives it, in device pixels.
struct PrinterPage {
  int32_t width = 0;
  int32_t height = 0;
};

// One picture drawn on the page: W x H palette indices, bottom row first
// with rows of `stride` bytes, stretched into the destination rectangle.
struct PrintedPicture {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  const uint32_t* palette = nullptr;  // 256 entries 0x00RRGGBB
  int32_t left = 0, top = 0, dest_width = 0, dest_height = 0;
};

// A joystick's axis ranges, as the device reports them.
struct JoystickCaps {
  uint32_t x_min = 0, x_max = 0;
  uint32_t y_min = 0, y_max = 0;
  uint32_t z_min = 0, z_max = 0;
};

// One reading of a joystick: raw axis positions and the buttons held.
struct JoystickReading {
  uint32_t x = 0, y = 0, z = 0;
  uint32_t buttons = 0;
};

// One queued message: key messages carry the virtual-key code in wParam and
// the repeat count, scan code and extended flag in lParam; mouse messages the
// client position (x low word, y high word) in lParam; WM_TIMER the timer id
// in wParam.
struct HostMessage {
  WindowHandle window = kNoWindow;
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// A position in client pixels of the main window (y downward).
struct ClientPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// A mouse cursor made by the host; the standard arrow is always there.
using CursorHandle = uintptr_t;
constexpr CursorHandle kArrowCursor = 1;
// The runtime's own cursor, shown in full screen where no area sets one.
constexpr CursorHandle kRuntimeCursor = 2;

// PeekMessage's removal choice.
constexpr bool PM_NOREMOVE = false;
constexpr bool PM_REMOVE = true;

// One blit of the main window's screen. `block` is what goes into the client
// area (at zoom 1 the frame's own rows, otherwise the zoomed bitmap); the
// composed frame itself comes along at zoom 1 for hosts that keep it.
struct FrameBlit {
  // The block: rows top first, `stride` bytes apart (negative for a
  // bottom-up buffer); 8 bits: palette indices, 32 bits: blue, green, red, 0.
  int32_t x = 0;  // client position of the block's top-left pixel
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 8;
  int64_t stride = 0;
  const uint8_t* top_row = nullptr;
  // 256 entries of blue, green, red, reserved; entries 0..223 are the
  // screen palette.
  const uint8_t* palette = nullptr;
  // The whole composed frame, bottom row first, and the changed rectangle
  // in its pixels (x from the left, rows from the top, ends exclusive).
  const uint8_t* frame = nullptr;
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  int32_t changed_x0 = 0;
  int32_t changed_y0 = 0;
  int32_t changed_x1 = 0;
  int32_t changed_y1 = 0;
};

// ---- the wave output device ----
// Played like a queue of numbered blocks that the caller polls: a block
// written is copied, and its slot reads done once the device has played it
// all. Nothing calls back into the system. Formats are complete format
// headers: tag, channels, samples per second, average bytes per second,
// block alignment, bits per sample (16-bit little-endian words but the two
// 32-bit counts), then the extra-bytes count and the extra bytes.
constexpr int kWaveSlots = 3;
constexpr uint32_t kWaveOutputRate = 22050;  // the mixed output: 16-bit stereo

// Frames (left, right) that another source adds to the output before it
// is clipped to 16 bits; `first_frame` counts output frames from the start.
using ExtraAudioSource = void (*)(int32_t* stereo, size_t frames, uint64_t first_frame);

class WaveDevice {
 public:
  virtual ~WaveDevice() = default;
  // False when there is no device or the format cannot be played; a
  // device that opens has every slot done and position 0.
  virtual bool Open(const uint8_t* format, size_t format_size) = 0;
  virtual bool IsOpen() const = 0;
  // Queues `size` bytes behind what is queued; false (and the slot done)
  // when closed or the slot is out of range.
  virtual bool Write(int slot, const uint8_t* data, size_t size) = 0;
  virtual bool Done(int slot) = 0;
  // Stops and drops every queued block (all slots done), position 0.
  virtual void Reset() = 0;
  virtual void Pause() = 0;
  virtual void Restart() = 0;
  // Samples (frames of the opened format) played since the open or reset.
  virtual uint64_t Position() = 0;
  virtual void Close() = 0;
  virtual void SetExtraSource(ExtraAudioSource /*source*/) {}
};
class MidiSequencer;

class Host {
 public:

  // The system's version facts.
  virtual VersionInfo Version() = 0;

  // The system's ANSI code page (1250, 1251, 1252, ...).
  virtual uint32_t AnsiCodePage() = 0;

  // The configured "Language" value as a 4-byte number, absent when missing.
  virtual std::optional<uint32_t> RegistryLanguage() = 0;

  // The user's default language as a Windows LANGID (primary id in the low 10 bits).
  virtual uint32_t UserDefaultLanguage() = 0;

  // Whether the free-space query for large disks can be used.
  virtual bool HasDiskFreeSpaceQuery() = 0;

  // ---- clocks ----
  // Every reading of time goes through these, so that a host can run on a
  // clock of its own (the headless host's virtual one). No operation sets
  // the system clock: a program that asks is always refused.
  virtual LocalTime LocalTimeNow() = 0;
  // Local time minus universal time, in seconds, as it stands now.
  virtual int64_t LocalTimeOffsetSeconds() { return 0; }
  // Milliseconds since an arbitrary start, wrapping after 2^32.
  virtual uint32_t MillisecondCounter() { return 0; }
  // The high-resolution counter: its counts per second and its present
  // count, absent where there is none.
  virtual std::optional<int64_t> PerformanceFrequency() { return std::nullopt; }
  virtual std::optional<int64_t> PerformanceCounter() { return std::nullopt; }

  // Full path of the running executable.
  virtual std::string ExecutablePath() = 0;

  virtual DisplayMetrics Display() = 0;

  virtual WindowHandle ForegroundWindow() = 0;
  virtual void SetForegroundWindow(WindowHandle window) = 0;

  // A modal message box; caption and text are 8-bit in `code_page`.
  virtual int MessageBox(std::string_view caption, std::string_view text,
                         uint32_t code_page, uint32_t style) = 0;

  // Ends the process with `code` after flushing the standard streams.
  [[noreturn]] virtual void ExitProcess(int code) = 0;

  // ---- messages and the timer ----
  // The operations below have a base behaviour for a host without the
  // facility: no queue (the first wait sees WM_QUIT, so nothing hangs), no
  // timer, no streams, no processes, no directories.

  // Appends a message to the thread's queue.
  virtual void PostMessage(const HostMessage& /*message*/) {}
  // Waits for the next message and removes it from the queue.
  virtual HostMessage GetMessage() { return HostMessage{kNoWindow, WM_QUIT, 0, 0}; }
  // The first queued message whose kind lies in [filter_min, filter_max]
  // (0, 0: any), removed when `remove`; false when there is none.
  virtual bool PeekMessage(HostMessage& /*message*/, uint32_t /*filter_min*/,
                           uint32_t /*filter_max*/, bool /*remove*/) {
    return false;
  }
  // The program's window timer: WM_TIMER with wParam = id at the host's tick
  // rate (18.20648 per second; `period_ms` is the period asked for on the
  // original platform). False when no timer could be made.
  virtual bool SetTimer(uint32_t /*id*/, uint32_t /*period_ms*/) { return false; }
  virtual void KillTimer(uint32_t /*id*/) {}

  // ---- the console's standard streams (bytes, UTF-8 on a terminal) ----
  // Whether standard input, output and error are all open.
  virtual bool HasStandardStreams() { return false; }
  // Makes a console for a process that has none; true when it did.
  virtual bool AllocConsole() { return false; }
  virtual void FreeConsole() {}
  virtual void SetConsoleTitle(std::string_view /*utf8_title*/) {}
  // False when the bytes could not all be written.
  virtual bool WriteStandardOutput(std::string_view /*bytes*/) { return false; }
  virtual bool WriteStandardError(std::string_view /*bytes*/) { return false; }
  // One read of at most `max_bytes`; empty at end of input or on failure.
  virtual std::string ReadStandardInput(size_t /*max_bytes*/) { return {}; }

  // ---- processes and directories (UTF-8 paths, "/" separated) ----
  // Starts `arguments[0]` (searched along PATH when it holds no "/") with
  // the arguments. Waiting: the exit code (128 + signal number when a
  // signal ended it). Not waiting: 0, and the process runs on detached.
  // Absent when the process could not be started.
  virtual std::optional<uint32_t> StartProcess(
      const std::vector<std::string>& /*arguments*/, bool /*wait*/) {
    return std::nullopt;
  }
  virtual bool SetCurrentDirectory(std::string_view /*path*/) { return false; }
  // Creates one directory; false when it could not (it may already exist).
  virtual bool CreateDirectory(std::string_view /*path*/) { return false; }
  virtual bool IsDirectory(std::string_view /*path*/) { return false; }

  // ---- the main window's screen ----
  // Puts a changed part of the composed screen into the window. A host
  // without a window ignores it.
  virtual void BlitFrame(const FrameBlit& /*blit*/) {}

  // ---- keyboard and mouse state ----
  // Whether a key (a virtual-key code; 16, 17, 18 for either side, 160 to
  // 165 for one side) is down as of the messages delivered so far, and the
  // toggle state of a key (the lock keys). Base: nothing held, all off.
  virtual bool IsKeyDown(uint32_t /*virtual_key*/) { return false; }
  virtual bool IsKeyToggled(uint32_t /*virtual_key*/) { return false; }
  virtual void SetKeyToggled(uint32_t /*virtual_key*/, bool /*on*/) {}
  // The cursor in client pixels of the main window, and moving it there.
  virtual ClientPoint CursorPosition() { return {}; }
  virtual void SetCursorPosition(ClientPoint /*position*/) {}
  // A cursor from the two 32 x 32 planes (128 bytes each, rows top first,
  // the leftmost pixel in the top bit) with its hot spot; the arrow when
  // the host cannot make one. SetCursor shows it over the main window.
  virtual CursorHandle CreateCursor(const uint8_t* /*and_plane*/, const uint8_t* /*xor_plane*/,
                                    int32_t /*hot_x*/, int32_t /*hot_y*/) {
    return kArrowCursor;
  }
  virtual void SetCursor(CursorHandle /*cursor*/) {}

  // ---- the main window, its status bar and the display modes ----
  // A host without a window system keeps a plain window of its own (below):
  // it has no frame and its status bar takes no room, so the client area is
  // the whole window rectangle; nothing is ever posted for it. A desktop host
  // posts WM_MOVE, WM_SIZE, WM_SIZING, WM_PAINT, WM_CLOSE, WM_ACTIVATEAPP
  // and the input messages of the window as they happen.
  // Texts are UTF-8. 0 when no window could be made.
  virtual WindowHandle CreateMainWindow(std::string_view utf8_caption, uint32_t style,
                                        uint32_t ex_style, const WindowRect& rect);
  virtual void DestroyWindow(WindowHandle window);
  // The outer rectangle that has `client` as client area for these styles.
  virtual WindowRect AdjustWindowRect(const WindowRect& client, uint32_t style,
                                      uint32_t ex_style);
  // New style words; a style with WS_POPUP shows the window full screen on
  // its screen, any other style leaves full screen.
  virtual void SetWindowStyle(WindowHandle window, uint32_t style, uint32_t ex_style);
  // Places the outer rectangle; `topmost` keeps the window above the others.
  virtual void SetWindowPos(WindowHandle window, const WindowRect& rect, bool topmost,
                            bool show);
  virtual void ShowWindow(WindowHandle window, int command);
  virtual bool IsZoomed(WindowHandle window);
  virtual bool IsIconic(WindowHandle window);
  virtual WindowRect GetWindowRect(WindowHandle window);
  virtual WindowRect GetClientRect(WindowHandle window);
  virtual void SetWindowText(WindowHandle window, std::string_view utf8_text);
  virtual void SetFocus(WindowHandle /*window*/) {}
  // Asks for a WM_PAINT of the whole client area.
  virtual void InvalidateWindow(WindowHandle /*window*/) {}
  // Fills the client area outside `display` with the window's background
  // colour (the button face), or black.
  virtual void PaintMargins(WindowHandle /*window*/, const WindowRect& /*display*/,
                            bool /*black*/) {}
  // The status bar at the bottom of the client area, hidden until shown.
  virtual bool CreateStatusBar(WindowHandle window);
  virtual void SetStatusBarText(WindowHandle /*window*/, std::string_view /*utf8_text*/) {}
  virtual void ShowStatusBar(WindowHandle /*window*/, bool /*shown*/) {}
  virtual int32_t StatusBarHeight(WindowHandle /*window*/) { return 0; }
  virtual void SetStatusBarFont(WindowHandle /*window*/, FontHandle /*font*/) {}
  // Display modes by index, false past the last one; the change of mode
  // (null: back to the user's own) is false when the mode cannot be set.
  // The plain host and the desktop host offer the current mode only and
  // never change the real one.
  virtual bool EnumDisplaySettings(uint32_t index, DisplayMode* mode);
  virtual bool ChangeDisplaySettings(const DisplayMode* mode);
  // The code page that WM_CHAR characters are given in.
  virtual void SetCharacterCodePage(uint32_t /*code_page*/) {}
  // The runtime's language (a Windows primary language id), for the texts of
  // the system's own dialog buttons.
  virtual void SetUiLanguage(uint32_t /*primary_language_id*/) {}

  // ---- fonts ----
  // kNoFont when the font cannot be made. The plain host makes every font
  // (as a number) and lists the three faces the runtime asks for.
  virtual FontHandle CreateFont(const FontRequest& request);
  virtual void DeleteFont(FontHandle /*font*/) {}
  virtual FontHandle SystemFont() { return kNoFont; }
  // The installed font families, UTF-8.
  virtual std::vector<std::string> FontFamilies();

  // ---- dialog windows and controls (host/control_host.h) ----
  // Base: the plain model of every control, without widgets.
  virtual ControlHost& Controls();

  // ---- sound ----
  // The wave output device; none (every open fails) by default.
  virtual WaveDevice* WaveOut() { return nullptr; }
  // ---- joysticks (0 to 3) ----
  // The device's axis ranges; false when there is no such joystick.
  virtual bool JoystickCapabilities(int /*index*/, JoystickCaps* /*caps*/) { return false; }
  // Raw axis positions and the button word (bit 0 = button 1); false when
  // the joystick cannot be read.
  virtual bool JoystickPosition(int /*index*/, JoystickReading* /*reading*/) { return false; }

  // ---- the audio CD (state only: the runtime never plays it) ----
  // Opens the CD device; false when there is none.
  virtual bool OpenCdAudio() { return false; }
  virtual void CloseCdAudio() {}
  // The drive's state and the disc's layout in milliseconds; false when the
  // device cannot be asked.
  virtual bool CdAudioStatus(CdAudioReading* /*reading*/) { return false; }
  // The length of track `track` (1..), in milliseconds.
  virtual bool CdTrackLength(uint32_t /*track*/, uint32_t* /*ms*/) { return false; }

  // ---- dialogs and printing (modal; they return when the user is done) ----
  // The answer number (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
  virtual int ShowMessageBox(const MessageBoxRequest& request) {
    return MessageBox(request.caption, request.text, request.code_page, request.style);
  }
  // The text entered, or nothing when cancelled.
  virtual std::optional<std::string> ShowInputDialog(const InputDialogRequest& /*request*/) {
    return std::nullopt;
  }
  // The chosen file as a host path, or nothing when cancelled.
  virtual std::optional<std::string> ShowFileDialog(const FileDialogRequest& /*request*/) {
    return std::nullopt;
  }
  // The print dialog, then a document named `document` (code page bytes)
  // with one page; nothing when the user cancels or there is no printer.
  virtual std::optional<PrinterPage> BeginPrint(std::string_view /*document*/,
                                                uint32_t /*code_page*/) {
    return std::nullopt;
  }
  virtual void PrintPicture(const PrintedPicture& /*picture*/) {}
  // Ends the page and the document.
  virtual void EndPrint() {}

  // ---- temporary files ----
  // A new file in the temporary directory whose name starts with `prefix`,
  // holding `bytes`; its path, or empty when it cannot be written.
  virtual std::string WriteTemporaryFile(std::string_view prefix, std::string_view bytes);
  virtual void DeleteTemporaryFile(const std::string& path);

  // ---- the MIDI sequencer: one song at a time, times in milliseconds ----
  // The device number, 0 when the file cannot be opened as a song.
  virtual uint32_t OpenSequencer(const std::string& path);
  virtual void CloseSequencer(uint32_t device);
  virtual bool SequencerLength(uint32_t device, uint32_t* ms);
  virtual bool SequencerPosition(uint32_t device, uint32_t* ms);
  virtual bool SequencerSeek(uint32_t device, uint32_t ms);
  // At the end of play MM_MCINOTIFY goes to `notify` (kNoWindow: none).
  virtual bool SequencerPlay(uint32_t device, WindowHandle notify);
  virtual bool SequencerPause(uint32_t device);
  // The music of the open song for the next `frames` output frames at
  // 22050 Hz, added into interleaved stereo `mix` (null: dropped). The
  // host's output calls it as its time moves on.
  void RenderMusic(int32_t* mix, size_t frames);
  // Whether a song is playing now (its output has frames to render).
  bool MusicPlaying() const;

 protected:
  struct PlainWindow {
    bool exists = false;
    WindowRect rect;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    bool maximised = false;
    bool minimised = false;
    bool visible = false;
    WindowRect restored;  // the rectangle to go back to from maximised
  };
  PlainWindow plain_window_;
  FontHandle last_font_ = kNoFont;
  std::shared_ptr<ControlHost> plain_controls_;  // made on first use

 private:
  MidiSequencer& Sequencer();
  std::unique_ptr<MidiSequencer> sequencer_;
  WindowHandle sequencer_notify_ = kNoWindow;

 public:
  Host();
  virtual ~Host();
};

// The process-wide host. Until app installs one, the headless host serves.
Host& CurrentHost();
void SetCurrentHost(Host* host);

}  // namespace kolvo
