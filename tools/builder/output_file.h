#pragma once
// Writes a file whole or not at all: into a temporary file beside the target,
// renamed over it once complete.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kolvo::builder {

// False with `error` set; no file is left behind then.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode,
                         std::string* error);

}  // namespace kolvo::builder
