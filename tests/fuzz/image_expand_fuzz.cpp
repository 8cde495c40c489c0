// Expands arbitrary streams for arbitrary widths and sizes into exactly sized
// buffers, then checks that compressing what came out expands back to it.
// Input: width (signed 16-bit LE), size (16-bit LE), then the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "values/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
  if (n < 4) return 0;
  const int64_t width = static_cast<int16_t>(data[0] | data[1] << 8);
  const int64_t size = data[2] | data[3] << 8;
  const size_t stream_size = n - 4;
  auto stream = std::make_unique<uint8_t[]>(stream_size);
  if (stream_size > 0) std::memcpy(stream.get(), data + 4, stream_size);

  auto image = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
  kolvo::Expand(image.get(), size, stream.get(), static_cast<int64_t>(stream_size), width);

  const int64_t bound = kolvo::CompressBound(size);
  auto packed = std::make_unique<uint8_t[]>(static_cast<size_t>(bound));
  const int64_t packed_size = kolvo::Compress(packed.get(), image.get(), size, width);
  if (packed_size < 0 || packed_size > bound) __builtin_trap();
  auto back = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
  if (!kolvo::Expand(back.get(), size, packed.get(), packed_size, width)) __builtin_trap();
  if (size > 0 && std::memcmp(back.get(), image.get(), static_cast<size_t>(size)) != 0) __builtin_trap();
  return 0;
}
