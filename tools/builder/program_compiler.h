#pragma once
// The whole way from a source text to the container bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/builder/build_error.h"

namespace kolvo::builder {

// `file_name` names the source in messages; assets are found relative to `base_dir`.
std::vector<uint8_t> CompileSource(std::string_view source, const std::string& file_name,
                                   const std::string& base_dir);

// Reads the file; assets are relative to its folder. Throws BuildError.
std::vector<uint8_t> CompileSourceFile(const std::string& path);

}  // namespace kolvo::builder
