#pragma once
// The desktop host lives in a shared module of its own, so that a run
// without a window never loads Qt: the launcher loads it only when a window
// is asked for. The module is looked for beside the runtime, in the
// runtime's ../lib/kolvo, then where this build installs and builds it;
// KOLVO_DESKTOP_MODULE names the one file to use instead.
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/host.h"

namespace kolvo {

constexpr const char* kDesktopModuleName = "libkolvo_desktop.so";

// What the module exports: a check word that says it was built against this
// runtime's host interface, and the maker of the host.
constexpr const char* kDesktopModuleCheckSymbol = "kolvo_desktop_module_check";
constexpr const char* kDesktopModuleMakeSymbol = "kolvo_desktop_module_make_host";
using DesktopModuleCheck = unsigned long (*)();
using DesktopModuleMake = Host* (*)(const RunOptions& options);

// Changes whenever the host interface's layout does; the module and the
// runtime must agree on it. Inline, so that each side computes it from the
// headers it was built with.
constexpr unsigned long DesktopModuleCheckWord() {
  // The interface's version, and the sizes that a mismatched build would
  // most likely change.
  constexpr unsigned long kInterfaceVersion = 1;
  return kInterfaceVersion | (sizeof(RunOptions) << 8) | (sizeof(HeadlessHost) << 20);
}

// The files to try, in order, for a runtime at `executable_path`; `override`
// is the value of KOLVO_DESKTOP_MODULE (nullptr when unset), which replaces
// the search (an empty value: no module at all).
std::vector<std::string> DesktopModuleCandidates(const std::string& executable_path,
                                                 const char* override_path);

struct DesktopModuleLoad {
  std::unique_ptr<Host> host;  // null when no module could be used
  std::string problem;         // then: what went wrong and what to do
};

// Loads the first candidate that opens and makes the desktop host. The
// module stays loaded for the rest of the process.
DesktopModuleLoad LoadDesktopHost(const RunOptions& options);

}  // namespace kolvo
