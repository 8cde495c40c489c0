#pragma once
// Run and row-reference coder for 8-bit palette images (icons, pictures,
// sprite phases). The width lets it copy from the row above.
#include <cstddef>
#include <cstdint>

namespace kolvo {

// Worst-case size of Compress's output for `size` pixels.
constexpr int64_t CompressBound(int64_t size) { return size * 3 / 2 + 16; }

// Writes the stream (without the leading byte count) to `dst`, which holds at
// least CompressBound(size) bytes; returns the number of bytes written, 0 for
// size < 1.
int64_t Compress(uint8_t* dst, const uint8_t* src, int64_t size, int64_t width);

// Expands `stream_size` bytes of stream into exactly `size` bytes at `dst`.
// Damaged data never writes outside dst nor reads outside the stream: a count
// running past `size` is cut there; a reference before the start or a stream
// that ends early stops decoding, and the bytes not decoded are set to 0.
// Returns true when the stream was sound (bytes after the image are ignored).
bool Expand(uint8_t* dst, int64_t size, const uint8_t* stream, int64_t stream_size, int64_t width);

}  // namespace kolvo
