#pragma once
// Everything the system asks of the operating system goes through one Host.
// Operations answer in the form the system expects: Windows language ids,
// code page numbers, milliseconds, window handles as opaque numbers, and
// 8-bit texts in a stated code page. Nothing here may call into the system
// folders: the host library is linked below them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolvo {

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
};

// Windows LANGID of English (United States), the default where nothing says otherwise.
constexpr uint32_t kLangIdEnglish = 0x0409;

class Host {
 public:
  virtual ~Host() = default;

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

  virtual LocalTime LocalTimeNow() = 0;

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
};

// The process-wide host. Until app installs one, the headless host serves.
Host& CurrentHost();
void SetCurrentHost(Host* host);

}  // namespace kolvo
