// Arbitrary bytes as a program container, taken through the whole run:
// checked, loaded, compiled and run headless until the quit message of a
// bounded number of ticks. Whatever the bytes, the run must end (251 for a
// container refused, else the program's code) without reading or writing
// outside any buffer. Seeded with the containers of the end-to-end programs
// and the examples (scripts/fuzz.sh builds them).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/exit_routine.h"
#include "base/memory_manager.h"
#include "base/startup_state.h"
#include "display/main_window.h"
#include "display/sprite_motion.h"
#include "host/headless/headless_host.h"
#include "input/keyboard.h"
#include "input/message_loop.h"
#include "input/mouse.h"
#include "program/compiler.h"
#include "program/function_calls.h"
#include "program/startup.h"
#include "system/console.h"
#include "values/program_stacks.h"

namespace {

// Ticks of virtual time a run gets before the quit message.
constexpr uint64_t kTicks = 30;

// The headless host without the parts that reach outside the process: no
// programs are started and no directories made or entered.
class FuzzHost : public kolvo::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  std::optional<uint32_t> StartProcess(const std::vector<std::string>&, bool) override {
    return std::nullopt;
  }
  bool SetCurrentDirectory(std::string_view) override { return false; }
  bool CreateDirectory(std::string_view) override { return false; }
};

int NullDevice(int flags) {
  static const int read_fd = open("/dev/null", O_RDONLY);
  static const int write_fd = open("/dev/null", O_WRONLY);
  return flags == O_RDONLY ? read_fd : write_fd;
}

// What a previous run left in the process-wide state.
void ResetRunState() {
  kolvo::ClearProgramStacks();
  kolvo::ResetCompiler();
  kolvo::ResetMessageLoop();
  kolvo::ResetConsole();
  kolvo::ResetKeyboard();
  kolvo::ResetMouse();
  kolvo::ResetSpriteMotion();
  kolvo::ResetMainWindow();
  kolvo::StopFlags = 0;
  kolvo::CallDepth = kolvo::kCallDepthLimit;
  kolvo::Startup.return_code = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    kolvo::InstallOutOfMemoryHandlers();
    return kolvo::memory::Initialise();
  }();
  if (!ready) return 0;
  ResetRunState();
  kolvo::RunOptions options;
  options.headless = true;
  options.ticks = kTicks;
  FuzzHost host(options);
  host.SetStandardStreams(NullDevice(O_RDONLY), NullDevice(O_WRONLY), NullDevice(O_WRONLY));
  kolvo::SetCurrentHost(&host);
  // The container is read where it lies, as the runtime reads its mapping.
  std::vector<uint8_t> bytes(data, data + size);
  kolvo::StartupInputs inputs;
  inputs.command_line = "fuzz.klv";
  inputs.container = bytes.empty() ? nullptr : bytes.data();
  inputs.container_size = bytes.size();
  kolvo::StartUp(host, inputs);
  // Values may point into the container: they go before its bytes do.
  ResetRunState();
  kolvo::SetCurrentHost(nullptr);
  return 0;
}
