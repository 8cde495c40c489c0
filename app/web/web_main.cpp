// The runtime in a web page: the page writes the program to /program.klv
// and passes the launcher's options (the test hook's --input and --ticks);
// the run goes on the web host, with ICU's data from the page's files.
#include <unicode/putil.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/launcher_options.h"
#include "base/executable_image.h"
#include "base/exit_routine.h"
#include "host/web/web_host.h"
#include "program/startup.h"

int main(int argc, char** argv) {
  kolvo::InstallOutOfMemoryHandlers();
  u_setDataDirectory("/icu");
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  kolvo::LaunchRequest request = kolvo::ParseLauncherArguments(words);
  if (!request.error.empty()) {
    std::fprintf(stderr, "kolvo: %s\n", request.error.c_str());
    kolvo::ExitRoutine(kolvo::kExitUsage);
  }
  kolvo::WebHost host(request.options);
  kolvo::SetCurrentHost(&host);

  static kolvo::MappedFile mapping;
  kolvo::StartupInputs inputs;
  if (mapping.Open(request.program)) {
    const kolvo::ContainerLocation location = kolvo::LocateContainerInFile(mapping.data(), mapping.size());
    if (location.source != kolvo::ContainerSource::kNone) {
      inputs.container = mapping.data() + location.offset;
      inputs.container_size = location.size;
    }
  }
  const std::string command_line = kolvo::JoinCommandLine(request.program_words);
  inputs.command_line = command_line;
  kolvo::ExitRoutine(kolvo::StartUp(host, inputs));
}
