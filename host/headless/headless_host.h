#pragma once
// The host without any GUI library: what CI and the end-to-end tests run on,
// and for now the only host. Display facts are fixed so that runs repeat.
#include <utility>

#include "host/host.h"

namespace kolvo {

constexpr int32_t kHeadlessScreenWidth = 1024;
constexpr int32_t kHeadlessScreenHeight = 768;
constexpr int32_t kHeadlessBitsPerPixel = 32;

// An NT-family system (5.1, build 2600), so every version-dependent rule
// takes its NT branch.
constexpr uint32_t kHeadlessMajorVersion = 5;
constexpr uint32_t kHeadlessMinorVersion = 1;
constexpr uint32_t kHeadlessBuildNumber = 2600;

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
  LocalTime LocalTimeNow() override;
  std::string ExecutablePath() override;
  DisplayMetrics Display() override;
  WindowHandle ForegroundWindow() override;
  void SetForegroundWindow(WindowHandle window) override;
  int MessageBox(std::string_view caption, std::string_view text, uint32_t code_page,
                 uint32_t style) override;
  [[noreturn]] void ExitProcess(int code) override;

 private:
  RunOptions options_;
  WindowHandle foreground_ = kNoWindow;
};

}  // namespace kolvo
