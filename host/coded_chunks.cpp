#include "host/coded_chunks.h"

#include "host/sound_decoder.h"

namespace kolvo {
namespace {

// Larger than any chunk decodes to: 16384 coded bytes of the densest
// format (4-bit ADPCM at 8 : 1 against 16-bit stereo) and some.
constexpr size_t kMaxDecodedBytes = 16u << 20;

}  // namespace

bool CodedChunks::Start(const uint8_t* header, size_t header_size) {
  header_.assign(header, header + header_size);
  carry_.clear();
  std::vector<uint8_t> pcm;
  int32_t rate = 0;
  static const uint8_t kNothing = 0;
  if (!DecodeCodedSound(header, header_size, &kNothing, 0, 2, 16, kMaxDecodedBytes, &pcm, &rate) ||
      rate <= 0) {
    return false;
  }
  rate_ = static_cast<uint32_t>(rate);
  const size_t align = header_size >= 14 ? static_cast<size_t>(header[12] | header[13] << 8) : 1;
  block_ = align > 1 ? align : 1;
  return true;
}

std::vector<uint8_t> CodedChunks::Decode(const uint8_t* data, size_t size) {
  carry_.insert(carry_.end(), data, data + size);
  const size_t whole = carry_.size() - carry_.size() % block_;
  std::vector<uint8_t> pcm;
  if (whole == 0) return pcm;
  int32_t rate = 0;
  DecodeCodedSound(header_.data(), header_.size(), carry_.data(), whole, 2, 16, kMaxDecodedBytes,
                   &pcm, &rate);
  carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(whole));
  return pcm;
}

}  // namespace kolvo
