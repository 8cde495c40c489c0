/*
 * Finds the shared module that holds the desktop host, loads it and has it make the host. A list
 * of candidate paths is built from the executable's own location, the directories set at build
 * time or an override from the environment. The loader goes through them in order, checks that
 * each module matches this runtime and returns the first host made. Each failure is noted with its
 * path, so that the final message can tell the user what was tried.
 */
#include "host/desktop_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>


#ifndef KOLVO_DESKTOP_MODULE_INSTALL_DIR
#define KOLVO_DESKTOP_MODULE_INSTALL_DIR ""
#endif
#ifndef KOLVO_DESKTOP_MODULE_BUILD_DIR
#define KOLVO_DESKTOP_MODULE_BUILD_DIR ""
#endif

namespace kolvo {
namespace {

std::string OwnExecutablePath() {
  char path[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. On
  // failure the path is empty, and the candidates beside the executable are left out.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, static_cast<size_t>(n));
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A path without a slash lies in the working directory, and a slash at the very start must stay
  // as the root.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Paths are compared as text, so equal install and build directories are tried, and reported,
// once; two spellings of one file both stay.
void AddUnique(std::vector<std::string>& list, std::string path) {
  for (const std::string& seen : list) {
    if (seen == path) return;
  }
  list.push_back(std::move(path));
}

}  // namespace

std::vector<std::string> DesktopModuleCandidates(const std::string& executable_path,
                                                 const char* override_path) {
  std::vector<std::string> list;
  // A set override ends the search even if its file turns out to be unusable: no other candidate
  // is added.
  if (override_path != nullptr) {
    if (*override_path != '\0') list.emplace_back(override_path);
    return list;
  }
  if (!executable_path.empty()) {
    const std::string directory = DirectoryOf(executable_path);
    AddUnique(list, directory + "/" + kDesktopModuleName);
    AddUnique(list, directory + "/../lib/kolvo/" + kDesktopModuleName);
  }
  for (const char* directory : {KOLVO_DESKTOP_MODULE_INSTALL_DIR, KOLVO_DESKTOP_MODULE_BUILD_DIR}) {
    if (*directory != '\0') AddUnique(list, std::string(directory) + "/" + kDesktopModuleName);
  }
  return list;
}

DesktopModuleLoad LoadDesktopHost(const RunOptions& options) {
  DesktopModuleLoad load;
#if defined(__EMSCRIPTEN__)
  // The browser build has its own host and loads no modules.
  (void)options;
  load.problem = "this build has no desktop window; run it with --headless or in a web page";
  return load;
#endif
  const std::vector<std::string> candidates =
      DesktopModuleCandidates(OwnExecutablePath(), std::getenv("KOLVO_DESKTOP_MODULE"));
  std::string tried;
  for (const std::string& path : candidates) {
    // Tested before dlopen so that a plain missing file gets a short note instead of the loader's
    // message.
    if (access(path.c_str(), F_OK) != 0) {
      tried += "\n  " + path + ": not there";
      continue;
    }
    // RTLD_NOW resolves the module's functions here, so a missing one fails this candidate rather
    // than a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = dlerror();
      tried += "\n  " + path + ": " + (why != nullptr ? why : "cannot be loaded");
      continue;
    }
    const auto check = reinterpret_cast<DesktopModuleCheck>(dlsym(module, kDesktopModuleCheckSymbol));
    const auto make = reinterpret_cast<DesktopModuleMake>(dlsym(module, kDesktopModuleMakeSymbol));
    // The check word is compared before `make` is called, because that call passes RunOptions and
    // returns a Host whose layouts both sides must share.
    if (check == nullptr || make == nullptr || check() != DesktopModuleCheckWord()) {
      tried += "\n  " + path + ": made for another build of the runtime";
      continue;
    }
    // Never unloaded: the host's code runs until the process ends.
    load.host.reset(make(options));
    if (load.host != nullptr) return load;
    tried += "\n  " + path + ": made no host";
  }
  load.problem = std::string("this runtime cannot open a window: its desktop host ") +
                 kDesktopModuleName + " was not found or not loaded" +
                 (tried.empty() ? std::string(" (KOLVO_DESKTOP_MODULE is empty)") : tried) +
                 "\nput " + kDesktopModuleName +
                 " beside the program or in ../lib/kolvo/ next to it, or name it with "
                 "KOLVO_DESKTOP_MODULE; --headless (KOLVO_OPTIONS=--headless for a program "
                 "that carries its container) runs without a window";
  return load;
}

}  // namespace kolvo
