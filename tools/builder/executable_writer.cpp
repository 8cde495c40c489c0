#include "tools/builder/executable_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/executable_image.h"

namespace kolvo::builder {

std::string DefaultRuntimePath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "kolvo";
  std::string path(self, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "kolvo";
}

bool BuildExecutable(const std::string& runtime_path, const std::vector<uint8_t>& container,
                     std::vector<uint8_t>* executable, std::string* error) {
  std::ifstream in(runtime_path, std::ios::binary);
  if (!in) {
    *error = "cannot read the runtime '" + runtime_path + "': " + std::strerror(errno) +
             " (give its path with --runtime)";
    return false;
  }
  std::vector<uint8_t> runtime((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!MakeExecutable(runtime.data(), runtime.size(), container.data(), container.size(), executable)) {
    *error = "'" + runtime_path + "' is not a Kolvo runtime (it has no container descriptor)";
    return false;
  }
  return true;
}

}  // namespace kolvo::builder
