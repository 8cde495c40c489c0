// The runtime's entry: an executable that carries its program runs it; any
// other copy is the launcher `kolvo [OPTIONS] PROGRAM [ARGS...]`.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/launch_checks.h"
#include "app/launcher_options.h"
#include "app/screen_files.h"
#include "app/trace_file.h"
#include "base/exit_routine.h"
#include "base/executable_image.h"
#include "program/startup.h"
#include "host/desktop_module.h"
#include "host/headless/headless_host.h"
#include "host/quit_signal.h"
#include "kolvo_version.h"

namespace {

using kolvo::ContainerLocation;
using kolvo::ContainerSource;
using kolvo::LaunchRequest;
using kolvo::MappedFile;

[[noreturn]] void Fail(int code, const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "kolvo: %s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(code);
}

// Without its desktop module the runtime cannot open its window: the run
// ends at the main window with 252, as it would without a display, and
// says what to do.
class WindowlessHost : public kolvo::HeadlessHost {
 public:
  WindowlessHost(kolvo::RunOptions options, std::string problem)
      : HeadlessHost(std::move(options)), problem_(std::move(problem)) {}
  kolvo::WindowHandle CreateMainWindow(std::string_view, uint32_t, uint32_t,
                                       const kolvo::WindowRect&) override {
    std::fprintf(stderr, "kolvo: %s\n", problem_.c_str());
    return kolvo::kNoWindow;
  }

 private:
  std::string problem_;
};

}  // namespace

int main(int argc, char** argv) {
  kolvo::InstallOutOfMemoryHandlers();
  const std::vector<std::string> words(argv, argv + argc);
  const kolvo::EmbeddedDescriptor own = kolvo::OwnDescriptor();
  const bool embedded = own.container_size != 0;

  LaunchRequest request;
  if (embedded) {
    // The command line belongs to the program; options come from the environment.
    const char* options = std::getenv("KOLVO_OPTIONS");
    request = kolvo::ParseOptionsText(options != nullptr ? options : "");
    request.program_words = words;
  } else {
    request = kolvo::ParseLauncherArguments(
        std::vector<std::string>(words.begin() + (words.empty() ? 0 : 1), words.end()));
  }
  if (!request.error.empty()) Fail(kolvo::kExitUsage, request.error + " (kolvo --help lists the options)");
  if (request.help) {
    std::fputs(kolvo::UsageText().c_str(), stdout);
    Fail(0, "");
  }
  if (request.version) {
    std::printf("kolvo %s\n", KOLVO_VERSION);
    Fail(0, "");
  }
  if (!embedded && request.program.empty()) {
    std::fputs(kolvo::UsageText().c_str(), stderr);
    Fail(kolvo::kExitBadContainer, "");
  }
  if (!request.trace_path.empty() && !kolvo::OpenTrace(request.trace_path)) {
    Fail(kolvo::kExitUsage, "cannot write the trace file '" + request.trace_path + "'");
  }

  // The desktop host is the default; --headless runs without a display.
  std::unique_ptr<kolvo::Host> chosen_host;
  if (request.options.headless) {
    chosen_host = std::make_unique<kolvo::HeadlessHost>(request.options);
  } else {
    kolvo::DesktopModuleLoad desktop = kolvo::LoadDesktopHost(request.options);
    chosen_host = desktop.host != nullptr
                      ? std::move(desktop.host)
                      : std::make_unique<WindowlessHost>(request.options, desktop.problem);
  }
  kolvo::Host& host = *chosen_host;
  kolvo::SetCurrentHost(&host);
  kolvo::InstallQuitSignals();

  // The mapping stays for the whole run: values point into it.
  static MappedFile mapping;
  kolvo::StartupInputs inputs;
  bool opened = false;
  if (embedded) {
    if (mapping.OpenRange("/proc/self/exe", own.container_offset, own.container_size)) {
      inputs.container = mapping.data();
      inputs.container_size = mapping.size();
    }
  } else if ((opened = mapping.Open(request.program))) {
    const ContainerLocation location = kolvo::LocateContainerInFile(mapping.data(), mapping.size());
    if (location.source != ContainerSource::kNone) {
      inputs.container = mapping.data() + location.offset;
      inputs.container_size = location.size;
    }
  }
  const std::string command_line = kolvo::JoinCommandLine(request.program_words);
  inputs.command_line = command_line;
  // Output files that cannot be written end the run before it starts.
  const std::string output_problem = kolvo::CheckOutputPaths(request.options);
  if (!output_problem.empty()) Fail(kolvo::kExitUsage, output_problem);
  // Why the file is not a program, said only if start-up ends with 251 for it.
  const std::string program_problem =
      embedded ? std::string()
               : kolvo::DiagnoseProgramFile(request.program, opened, mapping.data(), mapping.size(),
                                            inputs.container ? static_cast<uint64_t>(inputs.container - mapping.data()) : 0,
                                            inputs.container_size);
  kolvo::InstallFrameFiles(host, request.options);
  const int code = kolvo::StartUp(host, inputs);
  if (code == kolvo::kExitBadContainer && !program_problem.empty()) {
    std::fprintf(stderr, "kolvo: %s\n", program_problem.c_str());
  }
  if (!kolvo::WriteScreenshot(request.options)) {
    std::fprintf(stderr, "kolvo: --screenshot: '%s' could not be written\n", request.options.screenshot_path.c_str());
  }
  kolvo::ExitRoutine(code);
}
