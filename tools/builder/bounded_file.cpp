/*
 * Checks and reads files under a size cap, reporting failure through a bool and an error text. The
 * read runs the check first, so a pipe, whose opening could block, is turned away before fopen.
 */
#include "tools/builder/bounded_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kolvo::builder {

bool CheckRegularFile(const std::string& path, uint64_t cap, const char* what, std::string* error) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (stat(path.c_str(), &info) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    *error = "is a directory, not a file";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *error = "is not a regular file (a device, a pipe or a socket)";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > cap) {
    *error = "is larger than the " + std::to_string(cap / kMiB) + " MiB limit for " + what;
    return false;
  }
  return true;
}

bool ReadRegularFile(const std::string& path, uint64_t cap, const char* what, std::vector<uint8_t>* bytes,
                     std::string* error) {
  if (!CheckRegularFile(path, cap, what, error)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  bytes->clear();
  // The file may grow between the check and the read: never past the cap.
  uint8_t buffer[65536];
  while (true) {
    size_t n = std::fread(buffer, 1, sizeof buffer, file);
    if (n == 0) break;
    // Tested before the append, so bytes never exceeds the cap; a file of exactly the cap still
    // passes.
    if (bytes->size() + n > cap) {
      std::fclose(file);
      *error = "is larger than the " + std::to_string(cap / kMiB) + " MiB limit for " + what;
      return false;
    }
    bytes->insert(bytes->end(), buffer, buffer + n);
  }
  // fread returns 0 at the end and on an error alike, so ferror tells them apart, and must be
  // asked before fclose.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *error = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace kolvo::builder
