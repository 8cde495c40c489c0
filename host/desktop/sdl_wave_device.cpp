/*
 * Plays wave blocks through an SDL audio queue and works out from byte counts which blocks have
 * finished. Writing a block decodes it if the format is coded, may mix in an extra source, queues
 * the bytes and records the running total at the block's end. What the device has taken is that
 * total less what SDL still holds; both the done state and the position rest on it. An open must
 * come before writes, and a close leaves SDL's audio subsystem running for the next open.
 */
#include "host/desktop/sdl_wave_device.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "host/timeline_wave_device.h"

namespace kolvo {

SdlWaveDevice::~SdlWaveDevice() {
  Close();
  if (sdl_ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlWaveDevice::Open(const uint8_t* format, size_t format_size) {
  // A second open without a close is refused and leaves the running device as it is.
  if (device_ != 0) return false;
  WaveFormatFacts facts;
  if (!ReadPlayableFormat(format, format_size, &chunks_, &facts, &coded_)) return false;
  if (!sdl_ready_) {
    if (sdl_failed_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      sdl_failed_ = true;
      return false;
    }
    sdl_ready_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(facts.samples_per_second);
  want.format = facts.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(facts.channels);
  want.samples = 1024;
  want.callback = nullptr;  // the queue: SDL's thread reads it, nothing of ours runs there
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  // Bytes for one sample of every channel: 16-bit stereo gives 2 * 16 / 8 = 4.
  frame_bytes_ = facts.channels * facts.bits_per_sample / 8;
  mixer_format_ = facts.bits_per_sample == 16 && facts.channels == 2 &&
                  facts.samples_per_second == kWaveOutputRate;
  queued_ = 0;
  reset_at_ = 0;
  std::fill(std::begin(done_), std::end(done_), true);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

uint64_t SdlWaveDevice::Consumed() const {
  if (device_ == 0) return queued_;
  // The min keeps the unsigned difference from going below zero.
  return queued_ - std::min<uint64_t>(queued_, SDL_GetQueuedAudioSize(device_));
}

bool SdlWaveDevice::Write(int slot, const uint8_t* data, size_t size) {
  if (device_ == 0 || slot < 0 || slot >= kWaveSlots) return false;
  std::vector<uint8_t> bytes;
  if (coded_) {
    bytes = chunks_.Decode(data, size);
  } else {
    bytes.assign(data, data + size);
  }
  // A partial frame at the end is dropped, as it would shift the channels of all that follows:
  // with 4-byte frames, 1023 bytes become 1020.
  bytes.resize(bytes.size() - bytes.size() % frame_bytes_);
  // The extra source is mixed only into 16-bit stereo at the output rate, which is why the fixed 4
  // bytes a frame hold in this branch.
  if (extra_ != nullptr && mixer_format_ && !bytes.empty()) {
    const size_t frames = bytes.size() / 4;
    std::vector<int32_t> mix(frames * 2);
    for (size_t i = 0; i < frames * 2; ++i) {
      // Low byte first; the cast restores the sign, so 0xFF 0xFF gives 65535 and then -1.
      mix[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    // The last argument is the frame, counted from the open, at which this block will start.
    extra_(mix.data(), frames, queued_ / 4);
    for (size_t i = 0; i < frames * 2; ++i) {
      const int32_t v = std::clamp(mix[i], -32767, 32767);
      bytes[2 * i] = static_cast<uint8_t>(v);
      bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
    }
  }
  if (!bytes.empty() && SDL_QueueAudio(device_, bytes.data(), static_cast<Uint32>(bytes.size())) != 0) {
    return false;
  }
  queued_ += bytes.size();
  slot_end_[slot] = queued_;
  // An empty block has nothing to wait for and is done at once.
  done_[slot] = bytes.empty();
  return true;
}

bool SdlWaveDevice::Done(int slot) {
  if (slot < 0 || slot >= kWaveSlots) return true;
  // With two blocks of 4000 bytes the ends are 4000 and 8000, so the first is done once 4000 bytes
  // are taken. The result is kept, so a done slot stays done until its next write.
  if (!done_[slot] && Consumed() >= slot_end_[slot]) done_[slot] = true;
  return done_[slot];
}

void SdlWaveDevice::Reset() {
  if (device_ != 0) SDL_ClearQueuedAudio(device_);
  chunks_.Clear();
  // What was queued and not played is gone: the queue now counts from here.
  queued_ = Consumed();
  // SDL's queue is empty after the clear, so Position starts again from 0 frames while the byte
  // counts keep growing.
  reset_at_ = queued_;
  std::fill(std::begin(done_), std::end(done_), true);
}

void SdlWaveDevice::Pause() {
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void SdlWaveDevice::Restart() {
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

uint64_t SdlWaveDevice::Position() {
  if (device_ == 0) return 0;
  return (Consumed() - reset_at_) / frame_bytes_;
}

void SdlWaveDevice::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  std::fill(std::begin(done_), std::end(done_), true);
}

}  // namespace kolvo
