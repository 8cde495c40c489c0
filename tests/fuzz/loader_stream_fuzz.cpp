// Decompresses arbitrary colour table streams into exactly sized buffers, and
// checks the build tool's compressor round trip on the same bytes.
// Input: output size (16-bit LE), then the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/loader_stream.h"
#include "tools/loader_gen/loader_compress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
  if (n < 2) return 0;
  const size_t out_size = data[0] | data[1] << 8;
  const size_t stream_size = n - 2;
  auto stream = std::make_unique<uint8_t[]>(stream_size);
  if (stream_size > 0) std::memcpy(stream.get(), data + 2, stream_size);
  auto out = std::make_unique<uint8_t[]>(out_size);
  kolvo::DecompressLoaderStream(stream.get(), stream_size, out.get(), out_size);

  const std::vector<uint8_t> packed = kolvo::CompressLoaderStream(stream.get(), stream_size);
  auto exact = std::make_unique<uint8_t[]>(packed.size());
  if (!packed.empty()) std::memcpy(exact.get(), packed.data(), packed.size());
  auto back = std::make_unique<uint8_t[]>(stream_size);
  if (!kolvo::DecompressLoaderStream(exact.get(), packed.size(), back.get(), stream_size)) __builtin_trap();
  if (stream_size > 0 && std::memcmp(back.get(), stream.get(), stream_size) != 0) __builtin_trap();
  return 0;
}
