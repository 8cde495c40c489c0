#include "app/screen_files.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "display/frame_buffer.h"
#include "values/palette.h"
#include "host/png_writer.h"
#include "host/headless/headless_host.h"

namespace kolvo {

void InstallFrameFiles(Host& host, const RunOptions& options) {
  if (options.frames_directory.empty()) return;
  auto* keeper = dynamic_cast<HeadlessHost*>(&host);
  if (keeper == nullptr) return;
  std::error_code ignored;
  std::filesystem::create_directories(options.frames_directory, ignored);
  const std::string directory = options.frames_directory;
  keeper->SetFrameObserver([directory](const HeadlessHost::CapturedFrame& frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(frame.tick));
    WriteFramePng(directory + name, frame.pixels.data(), frame.width, frame.height,
                  frame.palette.data());
  });
}

bool WriteScreenshot(const RunOptions& options) {
  if (options.screenshot_path.empty()) return true;
  return WriteFramePng(options.screenshot_path, Screen.frame, Screen.width, Screen.height,
                       reinterpret_cast<const uint8_t*>(StdPalette.colours));
}

}  // namespace kolvo
