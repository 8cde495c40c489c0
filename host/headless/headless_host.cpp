/*
 * Answers what a Windows-style program asks of its system with fixed values, environment settings
 * and an input script, so that runs repeat. Messages drive it: GetMessage and PeekMessage take
 * from the queue, and when nothing fits they may call AdvanceClock, which moves virtual time one
 * tick, feeds in music, script input and the timer message, and posts the quit message at the tick
 * limit. Clocks, audio position and frame stamps are all worked out from that tick count. Script
 * actions on window objects are applied after a tick and before the queue is looked at again.
 * Dialogs log themselves on standard error and take their answers from the same script.
 */
#include "host/headless/headless_host.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "host/code_page.h"
#include "host/control_host.h"
#include "host/file_names.h"
#include "host/locale_language.h"
#include "host/midi_sequencer.h"
#include "host/quit_signal.h"

namespace kolvo {

VersionInfo HeadlessHost::Version() {
  VersionInfo info;
  info.platform_id = VER_PLATFORM_WIN32_NT;
  info.build_number = kHeadlessBuildNumber;
  // Build in the high word, minor version in the second byte, major in the lowest: 2600, 1 and 5
  // give 0x0A280105. The top bit stays clear, which is how an NT system shows itself in this
  // layout.
  info.raw_version = (kHeadlessBuildNumber << 16) | (kHeadlessMinorVersion << 8) |
                     kHeadlessMajorVersion;
  return info;
}

uint32_t HeadlessHost::AnsiCodePage() {
  // The code page comes from the same locale code as UserDefaultLanguage, so the two answers agree
  // with each other.
  return AnsiCodePageForLanguageCode(LocaleLanguageCodeFromEnvironment());
}

std::optional<uint32_t> HeadlessHost::RegistryLanguage() {
  return ParseLanguageNumber(std::getenv("KOLVO_LANGUAGE"));
}

uint32_t HeadlessHost::UserDefaultLanguage() {
  return LangIdForLanguageCode(LocaleLanguageCodeFromEnvironment());
}

// statvfs answers for disks of any size.
bool HeadlessHost::HasDiskFreeSpaceQuery() { return true; }

std::string HeadlessHost::ExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink writes no terminating zero, so its count is the only sign of where the path ends. A
  // failed read gives an empty string.
  if (length <= 0) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

DisplayMetrics HeadlessHost::Display() {
  DisplayMetrics metrics;
  // The work area equals the whole screen: no space is set aside for a task bar.
  metrics.work_width = kHeadlessScreenWidth;
  metrics.work_height = kHeadlessScreenHeight;
  metrics.screen_width = kHeadlessScreenWidth;
  metrics.screen_height = kHeadlessScreenHeight;
  metrics.bits_per_pixel = kHeadlessBitsPerPixel;
  return metrics;
}

WindowHandle HeadlessHost::ForegroundWindow() { return foreground_; }

void HeadlessHost::SetForegroundWindow(WindowHandle window) { foreground_ = window; }

int HeadlessHost::MessageBox(std::string_view caption, std::string_view text,
                             uint32_t code_page, uint32_t /*style*/) {
  // The out-of-memory box comes here too, when allocations may fail: then
  // the bytes go out unconverted rather than not at all.
  try {
    // Both strings are converted before anything is written, so a failed allocation here leaves no
    // half line ahead of the fallback's output. The fallback itself allocates no strings.
    const std::string line =
        CodePageToUtf8(caption, code_page) + ": " + CodePageToUtf8(text, code_page) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (const std::bad_alloc&) {
    std::fwrite(caption.data(), 1, caption.size(), stderr);
    std::fwrite(": ", 1, 2, stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fwrite("\n", 1, 1, stderr);
  }
  std::fflush(stderr);
  return IDOK;
}

// ---- dialogs and printing ----

namespace {

// One line on standard error for each dialog, as a log of what the user saw.
void TellDialog(std::string_view kind, std::string_view caption, std::string_view text,
                uint32_t code_page) {
  // Caption and text arrive in the program's code page and are logged as UTF-8.
  std::string line = "kolvo: " + std::string(kind) + " \"" + CodePageToUtf8(caption, code_page) +
                     "\"";
  if (!text.empty()) line += ": " + CodePageToUtf8(text, code_page);
  for (size_t i = 0; i < line.size(); ++i) {
    // Line breaks are written as visible \r and \n so that a dialog stays on one line of the log.
    // The replacement is a character longer than what it replaces; the loop goes on at its letter,
    // which needs no change.
    if (line[i] == '\r' || line[i] == '\n') line.replace(i, 1, line[i] == '\r' ? "\\r" : "\\n");
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// The low four bits of the style pick the button set, the next hexadecimal digit but one the
// default button. Style 0x104 is set 4, {6, 7}, with default index 1, so without a scripted answer
// the result is 7.
int HeadlessHost::ShowMessageBox(const MessageBoxRequest& request) {
  TellDialog("message box", request.caption, request.text, request.code_page);
  // The buttons of each set, as answer numbers.
  static constexpr int kSets[6][3] = {{1, 0, 0}, {1, 2, 0}, {3, 4, 5},
                                      {6, 7, 2}, {6, 7, 0}, {4, 2, 0}};
  // Both numbers are clamped to the table, so an unknown style value cannot index outside it.
  const uint32_t set = std::min<uint32_t>(request.style & 0x0F, 5);
  const uint32_t chosen = std::min<uint32_t>((request.style >> 8) & 0x0F, 2);
  const std::optional<DialogAnswer> answer = input_.NextAnswer();
  // A scripted button is returned as it stands, without a check that the box's set contains it.
  if (answer && answer->kind == DialogAnswerKind::kButton) return answer->button;
  const int* buttons = kSets[set];
  // A set without button 2, such as {1} or {6, 7}, has no cancel answer; the loop then finds
  // nothing and the default button below is given.
  if (answer && answer->kind == DialogAnswerKind::kCancel) {
    // Closing the box gives its cancel answer where it has one.
    for (int i = 0; i < 3; ++i) {
      if (buttons[i] == 2) return 2;
    }
  }
  // Zero marks an empty place in the set. Style 0x204 asks for the third button of {6, 7}, which
  // is empty, so the first one, 6, is the answer.
  return buttons[chosen] != 0 ? buttons[chosen] : buttons[0];
}

std::optional<std::string> HeadlessHost::ShowInputDialog(const InputDialogRequest& request) {
  // The first line is kept even when empty, while empty later lines add no line break.
  std::string text = request.lines[0];
  for (int i = 1; i < 3; ++i) {
    if (!request.lines[i].empty()) text += "\r\n" + request.lines[i];
  }
  TellDialog("input dialog", request.caption, text, request.code_page);
  const std::optional<DialogAnswer> answer = input_.NextAnswer();
  // An answer meant for another kind of dialog counts as a cancel, as does having no answer.
  if (!answer || answer->kind != DialogAnswerKind::kText) return std::nullopt;
  // The script's text is UTF-8; the program gets it back in the code page it asked with.
  return Utf8ToCodePage(answer->text, request.code_page);
}

std::optional<std::string> HeadlessHost::ShowFileDialog(const FileDialogRequest& request) {
  TellDialog(request.save ? "save dialog" : "open dialog", request.title, request.file_name,
             request.code_page);
  const std::optional<DialogAnswer> answer = input_.NextAnswer();
  if (!answer || answer->kind != DialogAnswerKind::kFile) return std::nullopt;
  // A Windows name ("D:\\scores.txt") goes through the drive table; anything
  // else is a path of this system.
  const std::string& text = answer->text;
  // A backslash anywhere, or a colon as the second character, marks a Windows name. "D:scores.txt"
  // therefore counts as one, and "out/scores.txt" does not.
  const bool windows = text.find('\\') != std::string::npos ||
                       (text.size() >= 2 && text[1] == ':');
  std::string path = text;
  if (windows) {
    const std::optional<std::string> mapped = HostPathOf(text);
    // A Windows name that maps to no path here cancels the dialog without the message printed
    // further down.
    if (!mapped) return std::nullopt;
    path = *mapped;
  }
  // The open dialog takes only a file that is there, the save dialog a
  // name in a folder that is there.
  std::error_code error;
  const std::filesystem::path chosen(path);
  // A bare name such as "out.txt" has no parent path, so the current directory is tested instead.
  // The error_code overloads turn a failed lookup into false rather than an exception.
  const bool usable = request.save ? std::filesystem::is_directory(
                                         chosen.has_parent_path() ? chosen.parent_path() : ".", error)
                                   : std::filesystem::is_regular_file(chosen, error);
  if (!usable) {
    std::fprintf(stderr, "kolvo: the %s dialog's answer %s is not there: cancelled\n",
                 request.save ? "save" : "open", text.c_str());
    return std::nullopt;
  }
  // The result is absolute, so it still names the same file after a later SetCurrentDirectory.
  // With /tmp as the current directory, "a/../b.txt" becomes "/tmp/b.txt".
  return std::filesystem::absolute(chosen, error).lexically_normal().string();
}

std::optional<PrinterPage> HeadlessHost::BeginPrint(std::string_view document, uint32_t code_page) {
  TellDialog("print dialog", document, {}, code_page);
  const std::optional<DialogAnswer> answer = input_.NextAnswer();
  // No answer means yes here, unlike in the input and file dialogs; an answer of another kind
  // means no. Either way the page begins only if the printer is available.
  const bool ok = answer ? answer->kind == DialogAnswerKind::kPrint : true;
  if (!ok || !printer_.Available()) return std::nullopt;
  return printer_.Begin();
}

void HeadlessHost::PrintPicture(const PrintedPicture& picture) { printer_.Draw(picture); }

void HeadlessHost::EndPrint() { printer_.End(); }

void HeadlessHost::ExitProcess(int code) {
  // The recording has to be completed first, because _exit runs no destructors and no exit
  // handlers. It does not flush stdio either, hence the fflush of all streams.
  FinishAudio();
  std::fflush(nullptr);
  _exit(code);
}

// ---- messages and the virtual clock ----

void HeadlessHost::PostMessage(const HostMessage& message) { queue_.Post(message); }

bool HeadlessHost::TickLimitReached() const {
  // Without a tick count there is no limit. A count of 0 is reached from the start, so
  // AdvanceClock then posts the quit message without moving time.
  return options_.ticks.has_value() && virtual_ticks_ >= *options_.ticks;
}

void HeadlessHost::AdvanceClock() {
  if (TickLimitReached()) {
    HostMessage queued;
    // A look without removal: repeated waits after the limit must not pile up quit messages, but
    // one that was taken off has to be replaced. Returning here also stops the music, the script
    // and the timer.
    if (!queue_.Peek(queued, WM_QUIT, WM_QUIT, false)) {
      queue_.Post(HostMessage{kNoWindow, WM_QUIT, 0, 0});
    }
    return;
  }
  // A recording starts with the clock, so that the music is in it throughout.
  if (!options_.audio_out_path.empty() && wave_device_ == nullptr) WaveOut();
  // The count goes up before anything else, because the music position and the script's due events
  // are both taken from the new tick. The quit message is posted last, after the tick's own input
  // and timer message.
  ++virtual_ticks_;
  AdvanceMusic();
  input_.Deliver(virtual_ticks_, queue_);
  if (timer_running_) queue_.Post(HostMessage{kNoWindow, WM_TIMER, timer_id_, 0});
  if (TickLimitReached()) queue_.Post(HostMessage{kNoWindow, WM_QUIT, 0, 0});
  // Children that were started without waiting are collected as time passes, so no separate signal
  // handling is needed here.
  spawner_.ReapDetached();
}

// Must run after every delivery of script input, since a tick may bring actions due. GetMessage
// and PeekMessage call it before looking at the queue, so that whatever the actions post can be
// found by that look.
void HeadlessHost::ApplyControlEvents() {
  for (const ScriptEvent& event : input_.TakeControlEvents()) {
    ControlHost& controls = Controls();
    const WindowHandle control = controls.FindById(kNoWindow, event.object);
    // Stays false both for a missing window object and for a refused action, so the two cases
    // share the error exit below.
    bool taken = false;
    if (control != kNoWindow) {
      switch (event.action) {
        case ControlAction::kClick: taken = controls.UserClick(control); break;
        case ControlAction::kType: taken = controls.UserType(control, event.text); break;
        case ControlAction::kSelect: taken = controls.UserSelect(control, event.number); break;
        case ControlAction::kCheck: taken = controls.UserCheck(control, event.number); break;
        case ControlAction::kScroll:
          taken = controls.UserScroll(control, event.scroll_code, event.number);
          break;
        case ControlAction::kFocus: taken = controls.UserFocus(control); break;
        case ControlAction::kClose: taken = controls.UserClose(control); break;
      }
    }
    if (taken) continue;
    const std::string what =
        control == kNoWindow
            ? "there is no window object " + std::to_string(event.object)
            : "window object " + std::to_string(event.object) + " (type " +
                  std::to_string(controls.TypeOf(control)) + ") does not take \"" +
                  ControlActionName(event.action) + "\"";
    std::fprintf(stderr, "kolvo: input script %s, line %d: %s\n", options_.input_path.c_str(),
                 event.line, what.c_str());
    // _exit drops buffered output, so everything is flushed before the process ends.
    std::fflush(nullptr);
    _exit(2);
  }
}

HostMessage HeadlessHost::GetMessage() {
  HostMessage message;
  // Without a timer and without a tick limit nothing would ever arrive: the
  // loop then runs on like a program that waits for ever.
  ApplyControlEvents();
  while (!queue_.Peek(message, 0, 0, true)) {
    // An outside request to quit is turned into an ordinary quit message. The loop then goes back
    // to the queue and finds it without spending a tick.
    if (TakeQuitRequest()) {
      queue_.Post(HostMessage{kNoWindow, WM_QUIT, 0, 0});
      continue;
    }
    AdvanceClock();
    ApplyControlEvents();
  }
  return message;
}

bool HeadlessHost::PeekMessage(HostMessage& message, uint32_t filter_min, uint32_t filter_max,
                               bool remove) {
  ApplyControlEvents();
  if (queue_.Peek(message, filter_min, filter_max, remove)) return true;
  const bool timer_look = filter_min == WM_TIMER && filter_max == WM_TIMER;
  // Time moves only for a look at exactly the timer message. With neither a running timer nor a
  // tick limit, such a look could not be met by moving the clock, so it fails at once.
  if (!timer_look || (!timer_running_ && !options_.ticks.has_value())) return false;
  AdvanceClock();
  ApplyControlEvents();
  return queue_.Peek(message, filter_min, filter_max, remove);
}

bool HeadlessHost::SetTimer(uint32_t id, uint32_t /*period_ms*/) {
  // There is one timer: setting another id replaces the first. The period is not used, as a
  // running timer fires on every virtual tick.
  timer_running_ = true;
  timer_id_ = id;
  return true;
}

void HeadlessHost::KillTimer(uint32_t id) {
  // An id other than the current one leaves the timer running.
  if (timer_id_ == id) timer_running_ = false;
}

// ---- the virtual clock ----

namespace {

constexpr int kExitBadClock = 2;

// 18.20648 ticks a second, kept as a ratio of integers: ticks per 100000 s.
constexpr uint64_t kTicksPer100000Seconds = 1820648;

// The virtual time after `ticks`, in units of 1 / `units_per_second` second,
// rounded down; split so that the product cannot overflow.
uint64_t ElapsedUnits(uint64_t ticks, uint64_t units_per_second) {
  // For milliseconds, a tick is 54 whole units and a rest of 1685008 / 1820648. After 18 ticks
  // that makes 18 x 54 = 972 plus 16 from the rests, so 988. Working from the total count rather
  // than adding up rounded ticks keeps the error below one unit.
  const uint64_t scaled = units_per_second * 100000;
  const uint64_t whole = scaled / kTicksPer100000Seconds;
  const uint64_t rest = scaled % kTicksPer100000Seconds;
  return ticks * whole + ticks * rest / kTicksPer100000Seconds;
}

// Plain division rounds towards zero, which is wrong for moments before 1970: -1 / 1000 gives 0,
// and this gives -1. The divisor must be positive; the callers pass 1000.
int64_t FloorDivide(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

// Calendar arithmetic on milliseconds from 1970-01-01 through timegm and
// gmtime_r, which apply no zone.
tm CalendarParts(const LocalTime& time) {
  tm parts{};
  parts.tm_year = time.year - 1900;
  parts.tm_mon = time.month - 1;
  parts.tm_mday = time.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  return parts;
}

int64_t CalendarMilliseconds(const LocalTime& time) {
  // timegm may rewrite its argument, so it works on a local copy. It also carries impossible parts
  // over, which ParseClockSetting relies on.
  tm parts = CalendarParts(time);
  return static_cast<int64_t>(timegm(&parts)) * 1000 + time.millisecond;
}

LocalTime CalendarAt(int64_t milliseconds) {
  const int64_t seconds = FloorDivide(milliseconds, 1000);
  // The floor keeps this within 0 to 999 for negative moments too: -1 becomes second -1 and
  // millisecond 999, the last instant of 1969.
  const int64_t millisecond = milliseconds - seconds * 1000;
  const time_t moment = static_cast<time_t>(seconds);
  tm parts{};
  gmtime_r(&moment, &parts);
  LocalTime time;
  time.year = static_cast<uint16_t>(parts.tm_year + 1900);
  time.month = static_cast<uint16_t>(parts.tm_mon + 1);
  time.day_of_week = static_cast<uint16_t>(parts.tm_wday);
  time.day = static_cast<uint16_t>(parts.tm_mday);
  time.hour = static_cast<uint16_t>(parts.tm_hour);
  time.minute = static_cast<uint16_t>(parts.tm_min);
  time.second = static_cast<uint16_t>(parts.tm_sec);
  time.millisecond = static_cast<uint16_t>(millisecond);
  return time;
}

// MixMusicIntoRecording has no parameter that could carry a host, so the recording host is found
// here. A later host that starts recording takes the place over.
HeadlessHost* g_recording_host = nullptr;

void MixMusicIntoRecording(int32_t* stereo, size_t frames, uint64_t /*first_frame*/) {
  if (g_recording_host != nullptr) g_recording_host->RenderMusic(stereo, frames);
}

}  // namespace

uint64_t HeadlessHost::VirtualAudioFrame() const { return ElapsedUnits(virtual_ticks_, kWaveOutputRate); }

WaveDevice* HeadlessHost::WaveOut() {
  // Made on first use and kept. AdvanceClock calls this before the first tick when a recording is
  // wanted, so the recording starts at frame 0.
  if (wave_device_ == nullptr) {
    wave_device_ = std::make_unique<TimelineWaveDevice>([this] { return VirtualAudioFrame(); });
    if (!options_.audio_out_path.empty()) {
      if (wave_device_->RecordTo(options_.audio_out_path)) {
        // From now on the music is mixed into the recording, before clipping.
        g_recording_host = this;
        wave_device_->SetExtraSource(MixMusicIntoRecording);
        // Music goes through the recording only when both rates match, because its frames are
        // mixed in one for one. Otherwise the source is taken off again and AdvanceMusic keeps
        // moving the music itself.
        music_recorded_ = kMusicSampleRate == kWaveOutputRate;
        if (!music_recorded_) wave_device_->SetExtraSource(nullptr);
      } else {
        std::fprintf(stderr, "kolvo: cannot write the audio file %s\n",
                     options_.audio_out_path.c_str());
      }
    }
  }
  return wave_device_.get();
}

void HeadlessHost::FinishAudio() {
  // A run that never played still leaves its stretch of silence.
  if (wave_device_ == nullptr && options_.audio_out_path.empty()) return;
  // Makes the device, and with it the output file, if the run ended before any tick or sound;
  // otherwise it returns the one in use. The pointer is therefore set on the next line.
  WaveOut();
  wave_device_->FinishRecording();
}

namespace {

// Unset, TZ would mean the machine's own zone, which differs between
// machines; then the zone is universal time.
bool ZoneNamed() { return std::getenv("TZ") != nullptr; }

// The zone's offset at a moment of universal time, in seconds.
int64_t ZoneOffsetAt(int64_t universal_ms) {
  if (!ZoneNamed()) return 0;
  const time_t moment = static_cast<time_t>(FloorDivide(universal_ms, 1000));
  tm parts{};
  if (localtime_r(&moment, &parts) == nullptr) return 0;
  // Seconds east of universal time, so the offset is added to get local time and is positive for
  // zones ahead of it.
  return parts.tm_gmtoff;
}

// The way back from local to universal time: with a zone one hour ahead, 12:00 becomes 11:00.
// mktime works in whole seconds, so the milliseconds are split off first and added again at the
// end.
int64_t UniversalMilliseconds(int64_t local_ms) {
  if (!ZoneNamed()) return local_ms;
  const int64_t millisecond = local_ms - FloorDivide(local_ms, 1000) * 1000;
  tm parts = CalendarParts(CalendarAt(local_ms));
  parts.tm_isdst = -1;  // the zone's rules say whether summer time applies
  return static_cast<int64_t>(mktime(&parts)) * 1000 + millisecond;
}

}  // namespace

std::optional<LocalTime> ParseClockSetting(std::string_view text) {
  constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kPattern.size()) return std::nullopt;
  for (size_t k = 0; k < text.size(); ++k) {
    const bool digit = text[k] >= '0' && text[k] <= '9';
    // A 'd' in the pattern stands for a digit; every other character must match exactly. Four
    // digits also cap the year at 9999.
    if (kPattern[k] == 'd' ? !digit : text[k] != kPattern[k]) return std::nullopt;
  }
  const auto number = [&](size_t at, size_t digits) {
    int value = 0;
    for (size_t k = at; k < at + digits; ++k) value = value * 10 + (text[k] - '0');
    return value;
  };
  const int year = number(0, 4);
  if (year < 1601) return std::nullopt;
  LocalTime time;
  time.year = static_cast<uint16_t>(year);
  time.month = static_cast<uint16_t>(number(5, 2));
  time.day = static_cast<uint16_t>(number(8, 2));
  time.hour = static_cast<uint16_t>(number(11, 2));
  time.minute = static_cast<uint16_t>(number(14, 2));
  time.second = static_cast<uint16_t>(number(17, 2));
  // The calendar carries an impossible part over (30 February, 24:00):
  // only a moment that comes back unchanged exists.
  const LocalTime back = CalendarAt(CalendarMilliseconds(time));
  if (back.year != time.year || back.month != time.month || back.day != time.day ||
      back.hour != time.hour || back.minute != time.minute || back.second != time.second) {
    return std::nullopt;
  }
  // The recomputed value is returned rather than the parsed one because it has the day of the week
  // filled in. "2001-02-30 00:00:00" does not get here: it comes back as 2 March.
  return back;
}

int64_t VirtualClockStartOrExit() {
  const char* setting = std::getenv("KOLVO_CLOCK");
  // A variable that is set but empty counts as unset, not as a bad setting.
  if (setting == nullptr || *setting == '\0') {
    return UniversalMilliseconds(CalendarMilliseconds(kVirtualClockStart));
  }
  const std::optional<LocalTime> start = ParseClockSetting(setting);
  if (!start.has_value()) {
    std::fprintf(stderr,
                 "kolvo: KOLVO_CLOCK \"%s\" is not a local time YYYY-MM-DD HH:MM:SS "
                 "(years 1601 to 9999)\n",
                 setting);
    std::fflush(nullptr);
    _exit(kExitBadClock);
  }
  return UniversalMilliseconds(CalendarMilliseconds(*start));
}

int64_t HeadlessHost::UniversalNowMilliseconds() const {
  return clock_start_ms_ + static_cast<int64_t>(ElapsedUnits(virtual_ticks_, 1000));
}

LocalTime HeadlessHost::LocalTimeNow() {
  const int64_t universal_ms = UniversalNowMilliseconds();
  // The offset is asked for at the present virtual moment, not at the start. The shifted value is
  // then split by CalendarAt, which applies no zone, so the offset is not counted twice.
  return CalendarAt(universal_ms + ZoneOffsetAt(universal_ms) * 1000);
}

void HeadlessHost::AdvanceMusic() {
  // The music moves with virtual time, frame for frame.
  const uint64_t until = ElapsedUnits(virtual_ticks_, kMusicSampleRate);
  // This flag is set only in WaveOut, after the device is made, so the pointer is valid here.
  if (music_recorded_) {
    // The recording renders it into the sound output as it lays the frames.
    wave_device_->Advance();
    music_frames_ = until;
    return;
  }
  // Without a buffer to mix into, the call just moves the music on by the frames that this tick
  // added. Ticks give whole frames from the total, so no fraction is lost between them.
  if (until > music_frames_) RenderMusic(nullptr, static_cast<size_t>(until - music_frames_));
  music_frames_ = until;
}

int64_t HeadlessHost::LocalTimeOffsetSeconds() { return ZoneOffsetAt(UniversalNowMilliseconds()); }

uint32_t HeadlessHost::MillisecondCounter() {
  // The cast keeps the low 32 bits, so the counter wraps to 0 after about 49.7 days of virtual
  // time.
  return static_cast<uint32_t>(ElapsedUnits(virtual_ticks_, 1000));
}

std::optional<int64_t> HeadlessHost::PerformanceFrequency() { return kVirtualCounterFrequency; }

std::optional<int64_t> HeadlessHost::PerformanceCounter() {
  // Read from the same tick count as the other clocks: after one tick it stands at 549254 while
  // the millisecond counter shows 54.
  return static_cast<int64_t>(ElapsedUnits(virtual_ticks_, kVirtualCounterFrequency));
}

// ---- standard streams ----

void HeadlessHost::SetStandardStreams(int input_fd, int output_fd, int error_fd) {
  input_fd_ = input_fd;
  output_fd_ = output_fd;
  error_fd_ = error_fd;
}

namespace {

// Reading the descriptor's flags has no side effect and fails for a closed one, so nothing is read
// or written to find out.
bool IsOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0) {
      // A signal that interrupts the write is no failure; the same bytes are tried again. A short
      // write goes on with the part that is left.
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool HeadlessHost::HasStandardStreams() {
  return IsOpen(input_fd_) && IsOpen(output_fd_) && IsOpen(error_fd_);
}

bool HeadlessHost::WriteStandardOutput(std::string_view bytes) {
  // Whatever went through stdio (the message box) comes out first.
  std::fflush(nullptr);
  return WriteAll(output_fd_, bytes);
}

bool HeadlessHost::WriteStandardError(std::string_view bytes) {
  // write goes past the stdio buffers, so they are emptied first to keep the output in order.
  std::fflush(nullptr);
  return WriteAll(error_fd_, bytes);
}

std::string HeadlessHost::ReadStandardInput(size_t max_bytes) {
  std::string bytes(max_bytes, '\0');
  for (;;) {
    // A single read, so fewer bytes than asked for may come back, as from a pipe. End of input and
    // a read error both give an empty string.
    const ssize_t count = read(input_fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return bytes;
  }
}

// ---- processes and directories ----

std::optional<uint32_t> HeadlessHost::StartProcess(const std::vector<std::string>& arguments,
                                                   bool wait) {
  return spawner_.Start(arguments, wait);
}

bool HeadlessHost::SetCurrentDirectory(std::string_view path) {
  // A string_view need not end in a zero, which the system call requires, hence the copy.
  const std::string text(path);
  return chdir(text.c_str()) == 0;
}

bool HeadlessHost::CreateDirectory(std::string_view path) {
  const std::string text(path);
  // The process's umask may take permissions away from 0777. A path that already exists gives
  // false, even if it is a directory.
  return mkdir(text.c_str(), 0777) == 0;
}

bool HeadlessHost::IsDirectory(std::string_view path) {
  const std::string text(path);
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as one. A path that cannot be
  // looked up gives false.
  return stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void HeadlessHost::BlitFrame(const FrameBlit& blit) {
  // An empty blit leaves the last frame, the count and the observer untouched.
  if (blit.frame == nullptr || blit.frame_width <= 0 || blit.frame_height <= 0) return;
  const size_t count =
      static_cast<size_t>(blit.frame_width) * static_cast<size_t>(blit.frame_height);
  latest_frame_.width = blit.frame_width;
  latest_frame_.height = blit.frame_height;
  // Pixels and palette are copied, so the caller may reuse its buffers once this returns. The
  // sizes are widened before they are multiplied above, so a large frame does not overflow 32
  // bits.
  latest_frame_.pixels.assign(blit.frame, blit.frame + count);
  if (blit.palette != nullptr) {
    latest_frame_.palette.assign(blit.palette, blit.palette + 256 * 4);
  } else {
    // Without a palette the entries are zeroed, so that colours from an earlier frame do not
    // linger.
    latest_frame_.palette.assign(256 * 4, 0);
  }
  latest_frame_.changed_x0 = blit.changed_x0;
  latest_frame_.changed_y0 = blit.changed_y0;
  latest_frame_.changed_x1 = blit.changed_x1;
  latest_frame_.changed_y1 = blit.changed_y1;
  latest_frame_.tick = FrameTick();
  ++blit_count_;
  // Called last, when the frame is complete and the count already includes it. The observer gets a
  // reference to the kept frame, which the next blit overwrites, so it must copy what it wants to
  // keep.
  if (frame_observer_) frame_observer_(latest_frame_);
}

// ---- scripted keyboard and mouse ----

ScriptedInput StartInputScript(const std::string& path, MessageQueue& queue) {
  ScriptedInput input = ScriptedInput::FromFileOrExit(path);
  // AdvanceClock raises the tick before it delivers, so its first delivery is for tick 1; events
  // of tick 0 have to be posted here.
  input.Deliver(0, queue);
  return input;
}

bool HeadlessHost::IsKeyDown(uint32_t virtual_key) { return input_.IsKeyDown(virtual_key); }

bool HeadlessHost::IsKeyToggled(uint32_t virtual_key) {
  return input_.IsKeyToggled(virtual_key);
}

void HeadlessHost::SetKeyToggled(uint32_t virtual_key, bool on) {
  input_.SetKeyToggled(virtual_key, on);
}

ClientPoint HeadlessHost::CursorPosition() { return input_.CursorPosition(); }

bool HeadlessHost::JoystickCapabilities(int index, JoystickCaps* caps) {
  // The index is checked before the script is asked, so only 0 to 3 reach it. On false the
  // caller's structure is left as it was.
  if (index < 0 || index > 3 || !input_.Joystick(index).plugged) return false;
  *caps = JoystickCaps{0, 65535, 0, 65535, 0, 65535};
  return true;
}

bool HeadlessHost::JoystickPosition(int index, JoystickReading* reading) {
  if (index < 0 || index > 3 || !input_.Joystick(index).plugged) return false;
  const ScriptedJoystick& stick = input_.Joystick(index);
  *reading = JoystickReading{stick.axis[0], stick.axis[1], stick.axis[2], stick.buttons};
  return true;
}

void HeadlessHost::SetCursorPosition(ClientPoint position) { input_.SetCursorPosition(position); }

CursorHandle HeadlessHost::CreateCursor(const uint8_t* /*and_plane*/,
                                        const uint8_t* /*xor_plane*/, int32_t /*hot_x*/,
                                        int32_t /*hot_y*/) {
  // The image and hot spot are not kept; even identical cursors get different handles.
  return next_cursor_++;
}

void HeadlessHost::SetCursor(CursorHandle cursor) { current_cursor_ = cursor; }

}  // namespace kolvo
