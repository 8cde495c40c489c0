#pragma once
// The wave devices' pass-through of coded formats: a device opened with a
// coded format header is fed its stream in chunks and plays it decoded.
// Whole blocks of the format are decoded as they arrive; a block cut by a
// chunk's end waits for the next chunk. GSM and MPEG, whose frames depend
// on the ones before, are decoded from the start of the pass each time (up
// to 32 KB back), and the frames already given are dropped; a chunk that
// starts as the stream started begins a new pass.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kolvo {

class CodedChunks {
 public:
  // False when the format cannot be decoded.
  bool Start(const uint8_t* header, size_t header_size);
  // The source's rate; the decoded frames are 16-bit stereo.
  uint32_t samples_per_second() const { return rate_; }
  // Appends the chunk and returns the 16-bit stereo bytes of the whole
  // blocks that are complete now.
  std::vector<uint8_t> Decode(const uint8_t* data, size_t size);
  void Clear() {
    carry_.clear();
    history_.clear();
    pass_start_.clear();
  }

 private:
  std::vector<uint8_t> header_;
  std::vector<uint8_t> carry_;
  std::vector<uint8_t> history_;     // the pass so far (its last 32 KB)
  std::vector<uint8_t> pass_start_;  // the first bytes of the stream
  size_t block_ = 1;
  size_t frames_per_block_ = 0;  // 0: not known
  bool stateful_ = false;  // frames depend on the ones before
  bool mpeg_ = false;
  uint32_t rate_ = 0;
};

}  // namespace kolvo
