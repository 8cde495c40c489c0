#pragma once
// The host without any GUI library: what CI and the end-to-end tests run on,
// and for now the only host. Display facts are fixed so that runs repeat.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/headless/input_script.h"
#include "host/headless/page_printer.h"
#include "host/headless/message_queue.h"
#include "host/headless/process_spawn.h"
#include "host/host.h"
#include "host/timeline_wave_device.h"

namespace kolvo {

constexpr int32_t kHeadlessScreenWidth = 1024;
constexpr int32_t kHeadlessScreenHeight = 768;
constexpr int32_t kHeadlessBitsPerPixel = 32;

// An NT-family system (5.1, build 2600), so every version-dependent rule
// takes its NT branch.
constexpr uint32_t kHeadlessMajorVersion = 5;
constexpr uint32_t kHeadlessMinorVersion = 1;
constexpr uint32_t kHeadlessBuildNumber = 2600;

// The input script of `path` (none when empty), with its events of tick 0
// already posted.
ScriptedInput StartInputScript(const std::string& path, MessageQueue& queue);

// Where the virtual clock starts when KOLVO_CLOCK says nothing: a Monday.
constexpr LocalTime kVirtualClockStart{.year = 2001, .month = 1, .day_of_week = 1, .day = 1};
// The virtual performance counter counts 100-nanosecond units.
constexpr int64_t kVirtualCounterFrequency = 10000000;

// The local time of a KOLVO_CLOCK setting, "YYYY-MM-DD HH:MM:SS" with a year
// from 1601 to 9999 and a moment that exists; absent for anything else.
std::optional<LocalTime> ParseClockSetting(std::string_view text);

// The virtual clock's start from KOLVO_CLOCK (local time, through TZ's zone
// when TZ is set), as milliseconds of universal time from 1970-01-01; a bad
// setting ends the process with exit code 2.
int64_t VirtualClockStartOrExit();

class HeadlessHost : public Host {
 public:
  HeadlessHost() = default;
  explicit HeadlessHost(RunOptions options) : options_(std::move(options)) {}

  const RunOptions& options() const { return options_; }

  VersionInfo Version() override;
  uint32_t AnsiCodePage() override;
  std::optional<uint32_t> RegistryLanguage() override;
  uint32_t UserDefaultLanguage() override;
  bool HasDiskFreeSpaceQuery() override;
  std::string ExecutablePath() override;
  DisplayMetrics Display() override;
  WindowHandle ForegroundWindow() override;
  void SetForegroundWindow(WindowHandle window) override;
  int MessageBox(std::string_view caption, std::string_view text, uint32_t code_page,
                 uint32_t style) override;
  [[noreturn]] void ExitProcess(int code) override;

  // Dialogs take their answers from the input script, in order; each one
  // that opens is told on standard error. Without an answer the message box
  // gives its default button, the print dialog prints when there is a
  // printer (--print-to), and the others are cancelled.
  int ShowMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> ShowInputDialog(const InputDialogRequest& request) override;
  std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
  std::optional<PrinterPage> BeginPrint(std::string_view document, uint32_t code_page) override;
  void PrintPicture(const PrintedPicture& picture) override;
  void EndPrint() override;

  // The virtual clock: time passes only when the program waits for a message
  // with nothing queued (one tick per wait), or looks for a timer message
  // that is not there (a busy loop's look at the clock: one tick per look).
  // Each tick posts WM_TIMER while the timer runs; with `ticks` N set, the
  // quit message follows the Nth tick (N = 0: the first wait sees it), as if
  // the user had closed the main window, and every later wait sees it again.
  // A look for a timer message also finds the quit message.
  void PostMessage(const HostMessage& message) override;
  HostMessage GetMessage() override;
  bool PeekMessage(HostMessage& message, uint32_t filter_min, uint32_t filter_max,
                   bool remove) override;
  bool SetTimer(uint32_t id, uint32_t period_ms) override;
  void KillTimer(uint32_t id) override;

  // Ticks of virtual time so far.
  uint64_t virtual_ticks() const { return virtual_ticks_; }
  size_t queued_messages() const { return queue_.size(); }

  // What the program reads of time follows the virtual ticks, so runs
  // repeat: local time starts at kVirtualClockStart or at KOLVO_CLOCK, both
  // counters at 0, and each tick moves all three on by 1000 / 18.20648 ms
  // (the whole time since the start rounded down, so that nothing drifts).
  // The zone is universal time unless TZ names one (the machine's own zone
  // would differ between machines); a named zone's summer time shifts local
  // time as the virtual moment passes its switches.
  LocalTime LocalTimeNow() override;
  int64_t LocalTimeOffsetSeconds() override;
  uint32_t MillisecondCounter() override;
  std::optional<int64_t> PerformanceFrequency() override;
  std::optional<int64_t> PerformanceCounter() override;

  // The standard streams are file descriptors 0, 1 and 2 unless a test
  // hands others. There is no console to create, and no title to set: the
  // output may be a pipe or a file.
  void SetStandardStreams(int input_fd, int output_fd, int error_fd);
  bool HasStandardStreams() override;
  bool WriteStandardOutput(std::string_view bytes) override;
  bool WriteStandardError(std::string_view bytes) override;
  std::string ReadStandardInput(size_t max_bytes) override;

  std::optional<uint32_t> StartProcess(const std::vector<std::string>& arguments,
                                       bool wait) override;
  bool SetCurrentDirectory(std::string_view path) override;
  bool CreateDirectory(std::string_view path) override;
  bool IsDirectory(std::string_view path) override;

  // The screen: every blit's whole composed frame is kept (at zoom 1, with
  // the palette and the changed rectangle) and handed to the frame observer,
  // which the launcher uses to write screenshots and frame sequences.
  struct CapturedFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;   // bottom row first, palette indices
    std::vector<uint8_t> palette;  // 256 x (blue, green, red, reserved)
    int32_t changed_x0 = 0;        // x from the left, rows from the top
    int32_t changed_y0 = 0;
    int32_t changed_x1 = 0;
    int32_t changed_y1 = 0;
    uint64_t tick = 0;             // virtual time of the blit
  };
  using FrameObserver = std::function<void(const CapturedFrame& frame)>;
  void BlitFrame(const FrameBlit& blit) override;
  const CapturedFrame& latest_frame() const { return latest_frame_; }
  uint64_t blit_count() const { return blit_count_; }
  void SetFrameObserver(FrameObserver observer) { frame_observer_ = std::move(observer); }

  // Keyboard and cursor as the input script (--input) leaves them; a bad
  // script ends the process with exit code 2 when the host is made.
  bool IsKeyDown(uint32_t virtual_key) override;
  bool IsKeyToggled(uint32_t virtual_key) override;
  void SetKeyToggled(uint32_t virtual_key, bool on) override;
  ClientPoint CursorPosition() override;
  bool JoystickCapabilities(int index, JoystickCaps* caps) override;
  bool JoystickPosition(int index, JoystickReading* reading) override;
  void SetCursorPosition(ClientPoint position) override;
  // Cursors are numbered on from the two fixed ones; the one shown last is kept.
  CursorHandle CreateCursor(const uint8_t* and_plane, const uint8_t* xor_plane, int32_t hot_x,
                            int32_t hot_y) override;
  void SetCursor(CursorHandle cursor) override;
  CursorHandle current_cursor() const { return current_cursor_; }

  // The wave device plays on the virtual clock: the frame at virtual time t
  // ms is floor(t x 22.05). With --audio-out it records the whole run.
  WaveDevice* WaveOut() override;

 protected:
  // Completes the --audio-out file (ExitProcess does it on every way out).
  virtual void FinishAudio();
  // The output frame the virtual clock stands at.
  uint64_t VirtualAudioFrame() const;
  // The tick a captured frame is stamped with (--frames names files by it).
  virtual uint64_t FrameTick() const { return virtual_ticks_; }

 private:
  // One tick of virtual time.
  void AdvanceClock();
  // Plays the script's window-object actions that have come due on the
  // controls; one the controls refuse ends the process with exit code 2.
  void ApplyControlEvents();
  int64_t UniversalNowMilliseconds() const;
  bool TickLimitReached() const;
  void AdvanceMusic();

  RunOptions options_;
  WindowHandle foreground_ = kNoWindow;
  MessageQueue queue_;
  bool timer_running_ = false;
  uint32_t timer_id_ = 0;
  uint64_t virtual_ticks_ = 0;
  uint64_t music_frames_ = 0;  // output frames the music has been rendered for
  int64_t clock_start_ms_ = VirtualClockStartOrExit();  // universal time
  int input_fd_ = 0;
  int output_fd_ = 1;
  int error_fd_ = 2;
  ProcessSpawner spawner_;
  CapturedFrame latest_frame_;
  uint64_t blit_count_ = 0;
  FrameObserver frame_observer_;
  // After options_ and queue_: the script's tick-0 events go straight in.
  ScriptedInput input_ = StartInputScript(options_.input_path, queue_);
  CursorHandle next_cursor_ = kRuntimeCursor + 1;
  CursorHandle current_cursor_ = kArrowCursor;
  PagePrinter printer_{options_.print_to_path, options_.print_page_width,
                       options_.print_page_height};
  std::unique_ptr<TimelineWaveDevice> wave_device_;
  bool music_recorded_ = false;  // the recording renders the music
};

}  // namespace kolvo
