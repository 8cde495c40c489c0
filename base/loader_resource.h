#pragma once
// The colour lookup table resource, generated at build time: a 6-byte header
// (1B 58 43 44 00 00, not checked) followed by the compressed stream.
#include <cstddef>

namespace kolvo {

constexpr size_t kLoaderHeaderSize = 6;

extern const unsigned char kLoaderResource[];
extern const size_t kLoaderResourceSize;

}  // namespace kolvo
