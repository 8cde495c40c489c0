#pragma once
// The desktop host's wave device on the sound card, through SDL's audio
// queue: blocks are queued as they are written, and a block is done once
// the device has taken all the bytes up to its end. No callback of ours
// runs on SDL's audio thread. Where SDL has no device (no sound card, no
// driver), opens fail and the runtime goes on silently.
#include <cstdint>

#include "host/coded_chunks.h"
#include "host/host.h"

namespace kolvo {

class SdlWaveDevice : public WaveDevice {
 public:
  SdlWaveDevice() = default;
  ~SdlWaveDevice() override;

  bool Open(const uint8_t* format, size_t format_size) override;
  bool IsOpen() const override { return device_ != 0; }
  bool Write(int slot, const uint8_t* data, size_t size) override;
  bool Done(int slot) override;
  void Reset() override;
  void Pause() override;
  void Restart() override;
  uint64_t Position() override;
  void Close() override;
  void SetExtraSource(ExtraAudioSource source) override { extra_ = source; }

 private:
  uint64_t Consumed() const;

  bool sdl_ready_ = false;
  bool sdl_failed_ = false;
  uint32_t device_ = 0;
  bool coded_ = false;
  CodedChunks chunks_;
  uint32_t frame_bytes_ = 4;
  bool mixer_format_ = false;  // 16-bit stereo at the output rate
  uint64_t queued_ = 0;        // bytes queued since the open
  uint64_t reset_at_ = 0;      // bytes consumed at the last reset
  uint64_t slot_end_[kWaveSlots] = {};
  bool done_[kWaveSlots] = {true, true, true};
  ExtraAudioSource extra_ = nullptr;
};

}  // namespace kolvo
