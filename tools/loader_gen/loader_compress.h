#pragma once
// Compressor for the colour lookup table stream that the runtime's
// DecompressLoaderStream expands: an optimally parsed LZ77 over that
// stream's literal and copy codes, finished with the end mark.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kolvo {

std::vector<uint8_t> CompressLoaderStream(const uint8_t* data, size_t n);

}  // namespace kolvo
