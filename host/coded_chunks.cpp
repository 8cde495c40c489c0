#include "host/coded_chunks.h"

#include "host/sound_decoder.h"

#include <algorithm>

namespace kolvo {
namespace {

// Larger than any chunk decodes to: 16384 coded bytes of the densest
// format (4-bit ADPCM at 8 : 1 against 16-bit stereo) and some.
constexpr size_t kMaxDecodedBytes = 16u << 20;
// GSM frames depend on the ones before: its stream is decoded again from
// the start of the pass, up to this much (20 seconds at 1625 bytes a
// second); past that from the last of it, which primes the decoder.
constexpr size_t kMaxHistoryBytes = 32u << 10;
constexpr uint16_t kTagGsm610 = 0x31;

}  // namespace

bool CodedChunks::Start(const uint8_t* header, size_t header_size) {
  header_.assign(header, header + header_size);
  Clear();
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
  stateful_ = (header[0] | header[1] << 8) == kTagGsm610;
  // Block formats say how many frames a block holds (the first extra word);
  // a decoder handed a short stream may pad past them.
  const size_t extra = header_size >= 18 ? static_cast<size_t>(header[16] | header[17] << 8) : 0;
  frames_per_block_ =
      block_ > 1 && extra >= 2 && header_size >= 20 ? static_cast<size_t>(header[18] | header[19] << 8) : 0;
  return true;
}

std::vector<uint8_t> CodedChunks::Decode(const uint8_t* data, size_t size) {
  carry_.insert(carry_.end(), data, data + size);
  const size_t whole = carry_.size() - carry_.size() % block_;
  std::vector<uint8_t> pcm;
  if (whole == 0) return pcm;
  // A codec that carries state from block to block (GSM) decodes the pass
  // so far again, and the frames already played are dropped.
  std::vector<uint8_t> input(history_);
  input.insert(input.end(), carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(whole));
  int32_t rate = 0;
  DecodeCodedSound(header_.data(), header_.size(), input.data(), input.size(), 2, 16,
                   kMaxDecodedBytes, &pcm, &rate);
  if (frames_per_block_ > 0 && stateful_) {
    const size_t primed = history_.size() / block_ * frames_per_block_ * 4;
    const size_t wanted = whole / block_ * frames_per_block_ * 4;
    const size_t from = std::min(primed, pcm.size());
    std::vector<uint8_t> fresh(pcm.begin() + static_cast<std::ptrdiff_t>(from),
                               pcm.begin() + static_cast<std::ptrdiff_t>(std::min(pcm.size(), from + wanted)));
    pcm.swap(fresh);
    history_ = input;
    const size_t keep = std::min(history_.size(), kMaxHistoryBytes / block_ * block_);
    history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(keep));
  }
  carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(whole));
  return pcm;
}

}  // namespace kolvo
