#include "host/coded_chunks.h"

#include <algorithm>

#include "host/little_endian.h"
#include "host/sound_decoder.h"

namespace kolvo {
namespace {

// Larger than any chunk decodes to: 16384 coded bytes of the densest
// format (4-bit ADPCM at 8 : 1 against 16-bit stereo) and some.
constexpr size_t kMaxDecodedBytes = 16u << 20;
// Streams whose frames depend on the ones before (GSM, MPEG) are decoded
// again from the start of the pass, up to this much of it (20 seconds of
// GSM, 2 of 128 kbit/s MPEG); past that from the last of it, which primes
// the decoder.
constexpr size_t kMaxHistoryBytes = 32u << 10;
constexpr uint16_t kTagGsm610 = 0x31;


bool IsMpeg(uint16_t tag) { return tag >= 80 && tag <= 95; }

// The 16-bit stereo bytes of `size` coded bytes, empty when they do not decode.
std::vector<uint8_t> DecodeBytes(const std::vector<uint8_t>& header, const uint8_t* stream,
                                 size_t size) {
  std::vector<uint8_t> pcm;
  int32_t rate = 0;
  static const uint8_t kNothing = 0;
  DecodeCodedSound(header.data(), header.size(), size > 0 ? stream : &kNothing, size, 2, 16,
                   kMaxDecodedBytes, &pcm, &rate);
  return pcm;
}

}  // namespace

bool CodedChunks::Start(const uint8_t* header, size_t header_size) {
  Clear();
  if (header_size < kWaveFormatHeaderSize) return false;
  header_.assign(header, header + header_size);
  const uint16_t tag = ReadU16(header);
  mpeg_ = IsMpeg(tag);
  if (mpeg_) {
    // An MPEG decoder needs frames to open on: the stream's rate is the
    // header's, and a stream that then does not decode plays silence.
    rate_ = ReadU32(header + 4);
    if (rate_ == 0) return false;
  } else {
    std::vector<uint8_t> pcm;
    int32_t rate = 0;
    static const uint8_t kNothing = 0;
    if (!DecodeCodedSound(header, header_size, &kNothing, 0, 2, 16, kMaxDecodedBytes, &pcm,
                          &rate) ||
        rate <= 0) {
      return false;
    }
    rate_ = static_cast<uint32_t>(rate);
  }
  const size_t align = ReadU16(header + 12);
  block_ = align > 1 && !mpeg_ ? align : 1;
  stateful_ = tag == kTagGsm610 || mpeg_;
  // Block formats say how many frames a block holds (the first extra word);
  // a decoder handed a short stream may pad past them.
  const size_t extra = ReadU16(header + 16);
  frames_per_block_ = block_ > 1 && extra >= 2 && header_size >= 20 ? ReadU16(header + 18) : 0;
  return true;
}

std::vector<uint8_t> CodedChunks::Decode(const uint8_t* data, size_t size) {
  if (stateful_ && size > 0) {
    // A chunk that begins as the stream began is its next pass (a loop):
    // it is decoded afresh, since a decoder reads a stream that starts over
    // as one that has ended.
    const size_t head = std::min<size_t>(size, 64);
    if (pass_start_.empty()) {
      pass_start_.assign(data, data + head);
    } else if (head == pass_start_.size() && std::equal(data, data + head, pass_start_.begin()) &&
               carry_.empty()) {
      history_.clear();
    }
  }
  carry_.insert(carry_.end(), data, data + size);
  const size_t whole = carry_.size() - carry_.size() % block_;
  std::vector<uint8_t> pcm;
  if (whole == 0) return pcm;
  if (!stateful_) {
    pcm = DecodeBytes(header_, carry_.data(), whole);
    if (frames_per_block_ > 0) pcm.resize(std::min(pcm.size(), whole / block_ * frames_per_block_ * 4));
  } else {
    // The pass so far is decoded again with the new bytes behind it, and
    // what the bytes before gave (decoded the same way) is dropped.
    std::vector<uint8_t> input(history_);
    input.insert(input.end(), carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(whole));
    pcm = DecodeBytes(header_, input.data(), input.size());
    size_t before = 0;
    size_t wanted = pcm.size();
    if (frames_per_block_ > 0) {
      before = history_.size() / block_ * frames_per_block_ * 4;
      wanted = whole / block_ * frames_per_block_ * 4;
    } else if (!history_.empty()) {
      before = DecodeBytes(header_, history_.data(), history_.size()).size();
    }
    const size_t from = std::min(before, pcm.size());
    const size_t to = std::min(pcm.size(), from + wanted);
    pcm = std::vector<uint8_t>(pcm.begin() + static_cast<std::ptrdiff_t>(from),
                               pcm.begin() + static_cast<std::ptrdiff_t>(to));
    history_.swap(input);
    const size_t keep = std::min(history_.size(), kMaxHistoryBytes / block_ * block_);
    history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(keep));
  }
  carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(whole));
  return pcm;
}

}  // namespace kolvo
