// The runtime's entry: an executable that carries its program runs it; any
// other copy is the launcher `kolvo [OPTIONS] PROGRAM [ARGS...]`.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/launcher_options.h"
#include "core/exit_routine.h"
#include "core/executable_image.h"
#include "core/startup.h"
#include "host/headless/headless_host.h"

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

}  // namespace

int main(int argc, char** argv) {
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
  if (!request.error.empty()) Fail(kolvo::kExitUsage, request.error + "\n" + kolvo::UsageText());
  if (request.help) {
    std::fputs(kolvo::UsageText().c_str(), stdout);
    Fail(0, "");
  }
  if (!embedded && request.program.empty()) {
    std::fputs(kolvo::UsageText().c_str(), stderr);
    Fail(kolvo::kExitBadContainer, "");
  }

  // Until the desktop host exists every run is headless.
  kolvo::HeadlessHost host(request.options);
  kolvo::SetCurrentHost(&host);

  // The mapping stays for the whole run: values point into it.
  static MappedFile mapping;
  kolvo::StartupInputs inputs;
  if (embedded) {
    if (mapping.OpenRange("/proc/self/exe", own.container_offset, own.container_size)) {
      inputs.container = mapping.data();
      inputs.container_size = mapping.size();
    }
  } else if (mapping.Open(request.program)) {
    const ContainerLocation location = kolvo::LocateContainerInFile(mapping.data(), mapping.size());
    if (location.source != ContainerSource::kNone) {
      inputs.container = mapping.data() + location.offset;
      inputs.container_size = location.size;
    }
  }
  const std::string command_line = kolvo::JoinCommandLine(request.program_words);
  inputs.command_line = command_line;
  kolvo::RunStartup(host, inputs);
}
