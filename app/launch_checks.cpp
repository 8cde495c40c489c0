#include "app/launch_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/container.h"
#include "base/little_endian.h"

namespace kolvo {
namespace {

std::string FolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// Empty when a file can be created at `path`.
std::string WritableFilePlace(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "'" + path + "' is a folder";
  const std::string folder = FolderOf(path);
  if (stat(folder.c_str(), &info) != 0) return "the folder '" + folder + "' does not exist";
  if (!S_ISDIR(info.st_mode)) return "'" + folder + "' is not a folder";
  if (access(folder.c_str(), W_OK) != 0) return "the folder '" + folder + "' cannot be written";
  return "";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A text source rather than a container: printable bytes at the start.
bool LooksLikeText(const uint8_t* data, uint64_t size) {
  if (data == nullptr || size == 0) return false;
  const uint64_t n = size < 512 ? size : 512;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t c = data[i];
    if (c < 0x09 || (c > 0x0D && c < 0x20) || c == 0x7F) return false;
  }
  return true;
}

// Which of the bounds checks of a container fails, in the order start-up
// makes them.
std::string OutOfBoundsReason(const uint8_t* base, uint64_t size) {
  const std::string length = std::to_string(size) + " bytes";
  if (size < kDirectoryEnd) {
    return "its section directory needs " + std::to_string(kDirectoryEnd) + " bytes, the file holds " + length;
  }
  uint64_t offset = ReadU32(base + 8);
  if (offset > size) return "the header's first section offset " + std::to_string(offset) + " lies past its " + length;
  for (int n = 0; n < kSectionCount; ++n) {
    offset += ReadU32(base + kHeaderSize + static_cast<uint32_t>(n) * kDirectoryEntrySize);
    if (offset > size) {
      std::string name = kSectionNames[n];
      while (!name.empty() && name.back() == ' ') name.pop_back();
      return "section " + std::to_string(n) + " (" + name + ") ends at byte " + std::to_string(offset) +
             ", past its " + length;
    }
  }
  return "a section runs past its end";
}

}  // namespace

std::string CheckOutputPaths(const RunOptions& options) {
  if (!options.screenshot_path.empty()) {
    const std::string reason = WritableFilePlace(options.screenshot_path);
    if (!reason.empty()) return "--screenshot: " + reason;
  }
  if (!options.audio_out_path.empty()) {
    const std::string reason = WritableFilePlace(options.audio_out_path);
    if (!reason.empty()) return "--audio-out: " + reason;
  }
  if (!options.frames_directory.empty()) {
    const std::string& folder = options.frames_directory;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return "--frames: the folder '" + folder + "' cannot be made" + (error ? ": " + error.message() : "");
    }
    if (access(folder.c_str(), W_OK) != 0) return "--frames: the folder '" + folder + "' cannot be written";
  }
  return "";
}

std::string DiagnoseProgramFile(const std::string& path, bool mapped, const uint8_t* data, uint64_t size,
                                uint64_t offset, uint64_t length) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "'" + path + "': " + std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "'" + path + "' is a folder, not a program";
  if (!S_ISREG(info.st_mode)) return "'" + path + "' is not a regular file (a device, a pipe or a socket)";
  if (!mapped) return "'" + path + "' cannot be read: " + std::strerror(errno);
  ContainerView view;
  const ContainerStatus status =
      length == 0 ? ContainerStatus::kMissing : CheckContainer(data + offset, length, &view);
  if (status == ContainerStatus::kValid) return "";
  if (EndsWith(path, ".kls")) {
    return "'" + path + "' is a program source; build it first: kolvo-build " + path + " -o PROGRAM";
  }
  if (LooksLikeText(data, size)) {
    return "'" + path + "' is a text file, not a Kolvo container or executable (a .kls source is built with kolvo-build)";
  }
  if (length == 0) {
    if (size >= 4 && std::memcmp(data, "\x7F" "ELF", 4) == 0) {
      return "'" + path + "' is an executable without a Kolvo program in it";
    }
    return "'" + path + "' is not a Kolvo container or executable";
  }
  switch (status) {
    case ContainerStatus::kValid:
      return "";
    case ContainerStatus::kMissing:
      return "'" + path + "' is empty, not a Kolvo container";
    case ContainerStatus::kTooSmall:
      return "'" + path + "' is not a Kolvo container: " + std::to_string(length) +
             " bytes, fewer than a container's 500";
    case ContainerStatus::kBadMagic: {
      char magic[16];
      const uint8_t* m = data + offset;
      std::snprintf(magic, sizeof magic, "%02X %02X %02X %02X", m[0], m[1], m[2], m[3]);
      return "'" + path + "' is not a Kolvo container: its magic is " + magic + ", not KLV 01 or REL 01";
    }
    case ContainerStatus::kOutOfBounds:
      return "'" + path + "' is a damaged container: " + OutOfBoundsReason(data + offset, length);
  }
  return "";
}

}  // namespace kolvo
