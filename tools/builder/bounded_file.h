#pragma once
// Reads a whole input file of the builder: only a regular file, and only up to
// a size cap far above real use, so that a device, a pipe or a huge file gives
// a clear message instead of a read without end.
#include <cstdint>
#include <string>
#include <vector>

namespace kolvo::builder {

constexpr uint64_t kMiB = 1024 * 1024;
// Sources, assets (PNG, WAV, MIDI), runtimes and files to dump.
constexpr uint64_t kSourceSizeCap = 64 * kMiB;
constexpr uint64_t kAssetSizeCap = 512 * kMiB;
constexpr uint64_t kRuntimeSizeCap = 512 * kMiB;
constexpr uint64_t kDumpSizeCap = 1024 * kMiB;

// False with a one-line reason in `error` ("is a directory", "is larger than
// the 64 MiB limit for sources", the system's message).
bool ReadRegularFile(const std::string& path, uint64_t cap, const char* what, std::vector<uint8_t>* bytes,
                     std::string* error);
// Checks only: a regular file within the cap (for readers that open the file themselves).
bool CheckRegularFile(const std::string& path, uint64_t cap, const char* what, std::string* error);

}  // namespace kolvo::builder
