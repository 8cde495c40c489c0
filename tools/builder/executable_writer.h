#pragma once
// A Kolvo executable: a copy of the runtime with the container embedded.
#include <cstdint>
#include <string>
#include <vector>

namespace kolvo::builder {

// The runtime beside this program (kolvo next to kolvo-build).
std::string DefaultRuntimePath();

// False with `error` set when the runtime cannot be read or has no descriptor.
bool BuildExecutable(const std::string& runtime_path, const std::vector<uint8_t>& container,
                     std::vector<uint8_t>* executable, std::string* error);

}  // namespace kolvo::builder
