/*
 * Renders the playing song ahead of time into an SDL audio queue. Each pump measures what is still
 * queued, renders the shortfall in slices through the host, clamps the 32-bit mix to 16 bits and
 * queues it. The device is opened by the first pump that finds music playing, and a failed open is
 * remembered and not retried.
 */
#include "host/desktop/sdl_music_output.h"

#include <SDL.h>

#include <algorithm>

#include "host/host.h"
#include "host/midi_sequencer.h"

namespace kolvo {

namespace {
constexpr uint32_t kQueuedFrames = kMusicSampleRate / 4;
constexpr size_t kSliceFrames = 1024;
// Two channels of 16-bit samples.
constexpr uint32_t kFrameBytes = 4;
}  // namespace

SdlMusicOutput::~SdlMusicOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlMusicOutput::Open() {
  if (device_ != 0) return true;
  // Without a sound card the music stays silent; its position still moves.
  if (failed_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failed_ = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kMusicSampleRate);
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec have{};
  // With no format changes allowed, SDL converts to whatever the card uses, so `have` needs no
  // look.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    // The destructor quits the subsystem only when a device is open, so a failed open must undo
    // its own start here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    failed_ = true;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlMusicOutput::Clear() {
  if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

uint32_t SdlMusicOutput::QueuedMilliseconds() const {
  if (device_ == 0) return 0;
  return static_cast<uint32_t>(uint64_t{SDL_GetQueuedAudioSize(device_)} / kFrameBytes * 1000 /
                               kMusicSampleRate);
}

void SdlMusicOutput::Pump(Host& host) {
  if (!host.MusicPlaying()) return;
  const bool audible = Open();
  const uint32_t queued = audible ? SDL_GetQueuedAudioSize(device_) / kFrameBytes : 0;
  if (queued >= kQueuedFrames) return;
  size_t frames = kQueuedFrames - queued;
  // Asked again before each slice, so a song that stops midway ends the top-up.
  while (frames > 0 && host.MusicPlaying()) {
    const size_t slice = std::min(frames, kSliceFrames);
    mix_.assign(2 * slice, 0);
    host.RenderMusic(mix_.data(), slice);
    samples_.resize(2 * slice);
    for (size_t i = 0; i < 2 * slice; ++i) {
      // Clamped, since a plain cast would wrap: 40000 becomes 32767, not -25536.
      samples_[i] = static_cast<int16_t>(std::clamp(mix_[i], -32767, 32767));
    }
    if (audible) {
      SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(slice * kFrameBytes));
    }
    frames -= slice;
  }
}

}  // namespace kolvo
