#pragma once
// Run and row-reference coder for 8-bit palette images (icons, pictures,
// sprite phases). The width lets it copy from the row above.
#include <cstddef>
#include <cstdint>

namespace kolvo {

// No code yields more than 22 bytes for its 6 bits of stream, so `stream_size`
// bytes never expand to 30 bytes a byte plus the 22 of a code cut at the end.
// A stored image whose size lies beyond that is damaged: no sound stream of
// that length fills it.
constexpr int64_t kMaxExpansionPerStreamByte = 30;
constexpr int64_t kMaxExpansionAtStreamEnd = 22;
constexpr bool StreamCanFill(int64_t pixels, uint64_t stream_size) {
  return stream_size >= static_cast<uint64_t>(INT64_MAX / kMaxExpansionPerStreamByte) ||
         pixels <= kMaxExpansionPerStreamByte * static_cast<int64_t>(stream_size) +
                       kMaxExpansionAtStreamEnd;
}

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
