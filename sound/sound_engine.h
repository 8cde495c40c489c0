#pragma once
// The sound output engine: up to 1024 channels of PCM sounds mixed into a
// queue of three 16384-byte blocks on the wave device, or one compressed
// sound sent in its own format to the device (the direct path). Everything
// runs on the program's thread: the commands below start, change and stop
// sounds, and ServiceSound, called on every tick, keeps the device fed and
// retires what has finished.
#include <cstdint>

#include "host/host.h"
#include "sound/mixer.h"
#include "values/sound_value.h"

namespace kolvo {

constexpr int32_t kSoundChannelCount = 1024;
constexpr int32_t kMixBlockBytes = 16384;
constexpr int32_t kMixBlockFrames = kMixBlockBytes / 4;
constexpr int32_t kSoundBlockCount = 3;
constexpr int32_t kOutputBytesPerSecond = 88200;
// Service calls before a failed device open is tried again.
constexpr int32_t kReopenDelay = 36;
constexpr int32_t kMaxCountedLoops = 100000;

struct SoundEngineState {
  bool mixer_mode = false;
  SoundValue current;          // the sound last started
  int16_t channel_tag = 0;
  SoundChannel* channels = nullptr;  // kSoundChannelCount records
  int32_t active_channels = 0;
  WaveDevice* device = nullptr;      // while the device is open
  int32_t reopen_delay = 0;
  bool block_done[kSoundBlockCount] = {true, true, true};
  int16_t* blocks[kSoundBlockCount] = {};  // kMixBlockFrames stereo frames each
  bool paused = false;
  // The direct path.
  int32_t direct_loops = 0;
  int32_t direct_block = 1024;
  int32_t direct_rate = 22050;
  int32_t direct_chunk = 16384;
  const uint8_t* direct_next = nullptr;
  int32_t direct_left = 0;
  double direct_offset = 0;
};
extern SoundEngineState SoundEngine;

// Start-up: the channel records and the blocks (made on first use otherwise).
void CreateSoundChannels();
// The device that opens are tried on; the host's by default.
using WaveDeviceProvider = WaveDevice* (*)();
void SetWaveDeviceProvider(WaveDeviceProvider provider);

// Plays `sound`; loops outside 1..100000 play for ever.
void PlaySound(const SoundValue& sound, double volume, double balance, double speed,
               int32_t loops, bool restart);
// Stops the channel that plays `sound` with the current tag (the direct
// path: everything, when it is the current sound).
void StopSound(const SoundValue& sound);
// Stops everything and closes the device.
void StopAllSound();
// Whether `sound` plays with the current tag; null: whether anything plays.
bool SoundPlaying(const SoundValue* sound);
// Seconds into the current sound, and moving there.
double CurrentSoundPosition();
void SetCurrentSoundPosition(double seconds);
// Pause and resume of the device (only while it is open).
void SetSoundPaused(bool paused);
bool SoundPaused();
void SetChannelTag(int32_t tag);

// The per-tick work.
void ServiceSound();

// Hooks the engine into the run step (channels, shutdown) and the tick.
void InstallSoundEngine();

// The bytes per second of a sound by the duration rule: PCM from its
// layout; a compressed sound by its channels and rate, or its header's
// average rate for the MPEG tags; at least 1.
int32_t SoundBytesPerSecond(const SoundValue& sound);

}  // namespace kolvo
