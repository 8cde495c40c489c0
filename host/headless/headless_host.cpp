#include "host/headless/headless_host.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "host/code_page.h"
#include "host/locale_language.h"

namespace kolvo {

VersionInfo HeadlessHost::Version() {
  VersionInfo info;
  info.platform_id = VER_PLATFORM_WIN32_NT;
  info.build_number = kHeadlessBuildNumber;
  info.raw_version = (kHeadlessBuildNumber << 16) | (kHeadlessMinorVersion << 8) |
                     kHeadlessMajorVersion;
  return info;
}

uint32_t HeadlessHost::AnsiCodePage() {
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

LocalTime HeadlessHost::LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  localtime_r(&now.tv_sec, &parts);
  LocalTime time;
  time.year = static_cast<uint16_t>(parts.tm_year + 1900);
  time.month = static_cast<uint16_t>(parts.tm_mon + 1);
  time.day_of_week = static_cast<uint16_t>(parts.tm_wday);
  time.day = static_cast<uint16_t>(parts.tm_mday);
  time.hour = static_cast<uint16_t>(parts.tm_hour);
  time.minute = static_cast<uint16_t>(parts.tm_min);
  // A leap second reads as the last ordinary one.
  time.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  time.millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000);
  return time;
}

std::string HeadlessHost::ExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

DisplayMetrics HeadlessHost::Display() {
  DisplayMetrics metrics;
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

void HeadlessHost::ExitProcess(int code) {
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace kolvo
