#pragma once
// The decompressor of the colour lookup table resource: an LZ77 stream of
// 16-bit control words (bits taken from the least significant upwards)
// interleaved with data bytes. Unrelated to the image codec.
#include <cstddef>
#include <cstdint>

namespace kolvo {

// Longest back distance and copy count the stream can express.
constexpr size_t kLoaderMaxDistance = 31 * 256 + 255;
constexpr size_t kLoaderMinCount = 2;
constexpr size_t kLoaderMaxCount = 254 + 25;
// Byte after a length code of 7 that ends the stream.
constexpr uint8_t kLoaderEndMark = 255;

// Expands `n` bytes at `in` into `out`. Never reads outside in[0..n) nor writes
// outside out[0..out_size), whatever the input. Decoding stops at the end mark,
// when the input runs out, or at a damaged copy (a distance of 0 or reaching
// before the start). True only when exactly out_size bytes came out.
bool DecompressLoaderStream(const uint8_t* in, size_t n, uint8_t* out, size_t out_size);

}  // namespace kolvo
