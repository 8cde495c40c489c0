/*
 * Puts a program container into a copy of the runtime, all in memory. The runtime is read whole
 * and handed with the container to MakeExecutable; writing the result to disk is left to the
 * caller.
 */
#include "tools/builder/executable_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/executable_image.h"
#include "tools/builder/bounded_file.h"

namespace kolvo::builder {

std::string DefaultRuntimePath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "kolvo";
  // readlink adds no terminating NUL, so the count bounds the string. "/usr/bin/kolvo-build" has
  // its last slash at 8; the first 9 characters are kept, giving "/usr/bin/kolvo".
  std::string path(self, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "kolvo";
}

bool BuildExecutable(const std::string& runtime_path, const std::vector<uint8_t>& container,
                     std::vector<uint8_t>* executable, std::string* error) {
  std::vector<uint8_t> runtime;
  std::string reason;
  if (!ReadRegularFile(runtime_path, kRuntimeSizeCap, "runtimes", &runtime, &reason)) {
    *error = "cannot read the runtime '" + runtime_path + "': " + reason + " (give its path with --runtime)";
    return false;
  }
  if (!MakeExecutable(runtime.data(), runtime.size(), container.data(), container.size(), executable)) {
    *error = "'" + runtime_path + "' is not a Kolvo runtime (it has no container descriptor)";
    return false;
  }
  return true;
}

}  // namespace kolvo::builder
