// Arbitrary bytes as a program container, taken through the whole run:
// checked, loaded, compiled and run headless until the quit message of a
// bounded number of ticks. Whatever the bytes, the run must end (251 for a
// container refused, else the program's code) without reading or writing
// outside any buffer. Seeded with the containers of the end-to-end programs
// and the examples (scripts/fuzz.sh builds them).
//
// A program can create, move and delete files: every drive, the current
// directory and the temporary folder lie in a sandbox folder of its own,
// emptied after each run, and no program is started.
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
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
#include "host/file_names.h"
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

// The headless host without the parts that reach outside the sandbox: no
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

std::string& Sandbox() {
  static std::string path;
  return path;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW* walk) {
  if (walk->level > 0) remove(path);
  return 0;
}

// Everything the runs may touch, under one new folder: drive C: (the user's
// folder), drive Z: (once the root), the current directory, the temporary
// folder. False when the folder cannot be made.
bool EnterSandbox() {
  char pattern[] = "/tmp/kolvo_fuzz_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  Sandbox() = pattern;
  const std::string z = Sandbox() + "/z";
  const std::string tmp = z + "/tmp";
  if (mkdir(z.c_str(), 0700) != 0 || mkdir(tmp.c_str(), 0700) != 0) return false;
  setenv("XDG_DATA_HOME", (z + "/data").c_str(), 1);
  setenv("KOLVO_DRIVES", ("Z=" + z).c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  setenv("HOME", z.c_str(), 1);
  if (chdir(z.c_str()) != 0) return false;
  kolvo::ReloadDriveTable();
  // Every letter of the table must lie in the sandbox.
  for (const kolvo::DriveEntry& drive : kolvo::DriveTable()) {
    if (drive.folder.rfind(Sandbox(), 0) != 0) return false;
  }
  return true;
}

void RemoveSandbox() {
  if (Sandbox().empty()) return;
  if (chdir("/") != 0) return;
  nftw(Sandbox().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  rmdir(Sandbox().c_str());
}

// Back to an empty drive Z: with its temporary folder.
void EmptySandbox() {
  const std::string z = Sandbox() + "/z";
  if (chdir(z.c_str()) != 0) __builtin_trap();
  nftw(z.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  mkdir((z + "/tmp").c_str(), 0700);
}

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
    // Without its sandbox the target must not run programs at all.
    if (!EnterSandbox()) __builtin_trap();
    std::atexit(RemoveSandbox);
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
  EmptySandbox();
  return 0;
}
