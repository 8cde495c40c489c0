/*
 * Plays sounds in one of two modes, chosen by PlaySound from the sound's format. PCM sounds share
 * a set of channels that are mixed into blocks of one fixed output format; any other sound has the
 * device to itself, opened with the sound's own header and fed its data in chunks. ServiceSound
 * runs from the tick and refills the blocks the device has finished, so starting a sound writes
 * nothing by itself. StopAllSound ends either mode, and the SoundEngine state is shared by all of
 * it.
 */
#include "sound/sound_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/little_endian.h"
#include "base/memory_manager.h"
#include "base/run_hooks.h"
#include "input/message_loop.h"

namespace kolvo {

SoundEngineState SoundEngine;

namespace {

WaveDevice* HostWaveDevice() { return CurrentHost().WaveOut(); }
WaveDeviceProvider g_provider = HostWaveDevice;

// PCM, 2 channels, 22050 per second, 88200 bytes per second, block 4, 16 bits.
constexpr uint8_t kOutputFormat[18] = {
    1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 0x01, 0, 4, 0, 16, 0, 0, 0};


bool IsMpegTag(int32_t tag) { return tag >= 80 && tag <= 95; }

// NaN reads as 0 wherever a number sets a level or a speed.
double OrZero(double value) { return std::isnan(value) ? 0.0 : value; }

SoundEngineState& E() { return SoundEngine; }

// The count goes down only for a channel that was active, so a second call cannot upset it. The
// data pointer goes together with the sound that keeps its bytes alive.
void MakeInactive(SoundChannel& channel) {
  if (channel.length > 0) --E().active_channels;
  channel.length = 0;
  channel.data = nullptr;
  channel.sound.ResetToEmpty();
}

// The tag is part of the match: the same sound started under another tag is a different one here
// and gets its own channel.
bool Holds(const SoundChannel& channel, const SoundValue& sound) {
  return channel.length > 0 && channel.sound.SameBody(sound) && channel.tag == E().channel_tag;
}

SoundChannel* FindChannel(const SoundValue& sound) {
  SoundEngineState& e = E();
  if (e.channels == nullptr) return nullptr;
  for (int32_t i = 0; i < kSoundChannelCount; ++i) {
    if (Holds(e.channels[i], sound)) return &e.channels[i];
  }
  return nullptr;
}

// The done flags of the blocks as the device now reports them.
void PollBlocks() {
  // Flags only turn true here; WriteBlock makes them false again. Without a device every block
  // counts as done.
  SoundEngineState& e = E();
  for (int32_t h = 0; h < kSoundBlockCount; ++h) {
    if (!e.block_done[h] && (e.device == nullptr || e.device->Done(h))) e.block_done[h] = true;
  }
}

bool AllBlocksDone() {
  PollBlocks();
  for (bool done : E().block_done) {
    if (!done) return false;
  }
  return true;
}

void MarkBlocksDone() {
  for (bool& done : E().block_done) done = true;
}

// The engine's device is set only after a successful open, so a non-null device means an open one.
bool OpenDevice(const uint8_t* format, size_t size) {
  WaveDevice* device = g_provider();
  if (device == nullptr || device->IsOpen() || !device->Open(format, size)) return false;
  E().device = device;
  return true;
}

void CloseDevice() {
  SoundEngineState& e = E();
  if (e.device == nullptr) return;
  e.device->Reset();
  e.device->Close();
  e.device = nullptr;
}

// Writes one block; a block the device refuses is done at once.
void WriteBlock(int32_t h, const uint8_t* data, int32_t size) {
  SoundEngineState& e = E();
  e.block_done[h] = e.device == nullptr || !e.device->Write(h, data, static_cast<size_t>(size));
}

// The duration rule's seconds of data in a sound.
double Duration(const SoundValue& sound) {
  // SoundBytesPerSecond is at least 1, so the division holds for damaged sounds too. For 16-bit
  // mono at 22050 Hz, 88200 bytes of data give 2 seconds.
  return static_cast<double>(sound.size() - sound.header_size()) / SoundBytesPerSecond(sound);
}

int32_t FrameBytes(const SoundValue& sound) {
  return std::max(1, sound.bits_per_sample() / 8 * sound.channels());
}

void MixBlock(int32_t h) {
  SoundEngineState& e = E();
  int16_t* block = e.blocks[h];
  std::memset(block, 0, kMixBlockBytes);
  int32_t seen = 0;
  // The loop stops once every active channel has been seen, so seen must follow the count down
  // when a channel ends. With two active and the first ending, the count becomes 1 and seen goes
  // back to 0; left at 1, it would end the loop before the second was mixed.
  for (int32_t i = 0; i < kSoundChannelCount && seen < e.active_channels; ++i) {
    // The Pause key keeps the block silent and the sounds where they are.
    if (PauseFlag) break;
    SoundChannel& channel = e.channels[i];
    if (channel.length <= 0) continue;
    ++seen;
    if (!MixChannel(channel, block, kMixBlockFrames)) {
      MakeInactive(channel);
      --seen;
    }
  }
}

void PlayDirect(const SoundValue& sound, int32_t loops) {
  SoundEngineState& e = E();
  if (e.reopen_delay >= 1) return;
  e.mixer_mode = false;
  e.current = sound;
  const uint8_t* header = sound.Data();
  const int32_t header_size = sound.header_size();
  // A damaged sound may hold less than its header: only what is there is read.
  const int32_t readable = std::clamp(header_size, 0, sound.size());
  // Half a byte per sample is the estimate when the header gives no rate: 2 channels at 22050 give
  // 22050 bytes per second.
  int32_t rate = sound.channels() * sound.samples_per_second() / 2;
  int32_t block = 1024;
  if (IsMpegTag(sound.format_tag()) && readable >= 14) {
    rate = ReadI32(header + 8);
    block = ReadU16(header + 12);
  }
  e.direct_rate = std::max(rate, 2);
  e.direct_block = std::max(block, 2);
  // Rounds up to whole data blocks, so a chunk does not end inside one: with blocks of 1000, any
  // size from 4001 to 5000 becomes 5000.
  e.direct_chunk = (kMixBlockBytes + e.direct_block - 1) / e.direct_block * e.direct_block;
  if (!OpenDevice(header, static_cast<size_t>(readable))) {
    e.reopen_delay = kReopenDelay;
    return;
  }
  // Marked done so that the next ServiceDirect fills them all.
  MarkBlocksDone();
  e.direct_offset = 0;
  e.direct_loops = loops;
  e.direct_next = header + header_size;
  e.direct_left = sound.size() - header_size;
  // A sound shorter than its header has nothing to play; the next service finds no data left and
  // stops.
  if (e.direct_left < 0) {
    e.direct_left = 0;
    e.direct_loops = 0;
  }
}

void ServiceDirect() {
  SoundEngineState& e = E();
  PollBlocks();
  for (int32_t h = 0; h < kSoundBlockCount; ++h) {
    if (!e.block_done[h] || e.direct_left <= 0) continue;
    const int32_t size = std::min(e.direct_chunk, e.direct_left);
    WriteBlock(h, e.direct_next, size);
    e.direct_next += size;
    e.direct_left -= size;
    // The loops count whole plays: 2 drops to 1 at the first end and starts the data again, then
    // to 0 at the second and stays there. Starting again inside the loop lets the next free block
    // carry straight on.
    if (e.direct_left == 0 && --e.direct_loops >= 1) {
      e.direct_next = e.current.Data() + e.current.header_size();
      e.direct_left = e.current.size() - e.current.header_size();
      e.direct_offset = 0;
    }
  }
  // The device stays open until the last blocks written have been played.
  if (e.direct_left <= 0 && AllBlocksDone()) StopAllSound();
}

void SetDirectPosition(double seconds) {
  SoundEngineState& e = E();
  const SoundValue& sound = e.current;
  // For other formats a new position is ignored.
  if (sound.format_tag() != 2 && sound.format_tag() != 85) return;
  const int32_t data_size = std::max(0, sound.size() - sound.header_size());
  const double x = std::min(seconds, Duration(sound));
  // Half a block is added before cutting down to whole blocks, which picks the nearest one. At
  // 4000 bytes per second with blocks of 1000, 0.4 s gives 1600 + 500 = 2100, cut to 2000.
  int64_t offset = RoundToNearest(e.direct_rate * x + e.direct_block / 2);
  offset = offset / e.direct_block * e.direct_block;
  offset = std::clamp<int64_t>(offset, 0, data_size);
  const uint8_t* header = sound.Data();
  const size_t header_size = static_cast<size_t>(std::clamp(sound.header_size(), 0, sound.size()));
  e.device->Reset();
  MarkBlocksDone();
  WaveDevice* device = e.device;
  device->Close();
  if (!device->Open(header, header_size)) {
    // Cleared first, because the device is already closed and StopAllSound would close it again.
    // StopAllSound also empties the sound that header points into, so neither may be used after
    // it.
    e.device = nullptr;
    e.reopen_delay = kReopenDelay;
    StopAllSound();
    return;
  }
  e.direct_next = header + header_size + offset;
  e.direct_left = data_size - static_cast<int32_t>(offset);
  // CurrentSoundPosition adds this to the device's own position.
  e.direct_offset = static_cast<double>(offset) / e.direct_rate;
}

}  // namespace

// The result lies in 1..INT32_MAX, so callers may divide by it. Fewer than 8 bits per sample make
// the first product 0; the rate is then half a byte per sample, or the header's own for an MPEG
// tag with at least 12 bytes to read.
int32_t SoundBytesPerSecond(const SoundValue& sound) {
  int64_t rate = static_cast<int64_t>(sound.samples_per_second()) * sound.channels() *
                 (sound.bits_per_sample() / 8);
  if (rate == 0) {
    rate = static_cast<int64_t>(sound.samples_per_second()) * sound.channels() / 2;
    if (IsMpegTag(sound.format_tag()) && std::min(sound.header_size(), sound.size()) >= 12) {
      rate = ReadI32(sound.Data() + 8);
    }
  }
  if (rate <= 0 || rate > INT32_MAX) rate = rate <= 0 ? 1 : INT32_MAX;
  return static_cast<int32_t>(rate);
}

// Null goes back to the host's device.
void SetWaveDeviceProvider(WaveDeviceProvider provider) {
  g_provider = provider != nullptr ? provider : HostWaveDevice;
}

void CreateSoundChannels() {
  SoundEngineState& e = E();
  if (e.channels != nullptr) return;
  void* records = memory::Allocate(static_cast<int64_t>(sizeof(SoundChannel)) * kSoundChannelCount);
  e.channels = static_cast<SoundChannel*>(records);
  // The memory comes raw, and each record holds a SoundValue that must be constructed before it
  // can be assigned or reset.
  for (int32_t i = 0; i < kSoundChannelCount; ++i) new (&e.channels[i]) SoundChannel();
  for (int16_t*& block : e.blocks) {
    block = static_cast<int16_t*>(memory::Allocate(kMixBlockBytes));
    std::memset(block, 0, kMixBlockBytes);
  }
}

// The device is closed before the sounds are released, since in direct mode the blocks written to
// it point into the current sound's data. The mode and the reopen delay stay as they are.
void StopAllSound() {
  SoundEngineState& e = E();
  CloseDevice();
  MarkBlocksDone();
  if (e.channels != nullptr) {
    for (int32_t i = 0; i < kSoundChannelCount; ++i) {
      e.channels[i].length = 0;
      e.channels[i].data = nullptr;
      e.channels[i].sound.ResetToEmpty();
    }
  }
  e.current.ResetToEmpty();
  e.active_channels = 0;
  e.direct_left = 0;
  e.direct_loops = 0;
  e.paused = false;
}

void PlaySound(const SoundValue& sound, double volume, double balance, double speed,
               int32_t loops, bool restart) {
  SoundEngineState& e = E();
  CreateSoundChannels();
  if (sound.size() <= 0) return;
  // Any count outside 1..kMaxCountedLoops, 0 and negatives included, plays endlessly.
  if (loops < 1 || loops > kMaxCountedLoops) loops = kEndlessLoops;
  // The sound may be held only by what is about to be stopped.
  const SoundValue held = sound;
  // PCM sounds join those already mixing; a change of mode, or any sound that is not PCM, ends
  // everything first.
  if (!e.mixer_mode || !held.IsPcm()) StopAllSound();
  if (!held.IsPcm()) {
    PlayDirect(held, loops);
    return;
  }
  e.mixer_mode = true;
  e.current = held;
  if (e.paused) SetSoundPaused(false);

  const double b = std::clamp(OrZero(balance), -1.0, 1.0);
  const double v = std::min(std::fabs(OrZero(volume)), 1.0);
  // Balance only lowers the far side: volume 0.8 at balance 0.5 gives 0.4 left and 0.8 right.
  const double left_gain = b > 0 ? v * (1 - b) : v;
  const double right_gain = b > 0 ? v : v * (1 + b);
  const double magnitude = std::fabs(OrZero(speed));
  // Bytes of source per output frame: 16-bit stereo at 44100 Hz is 176400 bytes per second, so at
  // normal speed and an output rate of 22050 the step is 8. The cap at the sound's size keeps the
  // step finite even for an infinite speed.
  const double step =
      std::min(magnitude * SoundBytesPerSecond(held) / kWaveOutputRate, static_cast<double>(held.size()));
  const double wanted_frequency = std::round(magnitude * kWaveOutputRate);
  // Clamped while still a double, since converting a value out of range to an integer is
  // undefined.
  const int32_t frequency =
      static_cast<int32_t>(std::clamp(wanted_frequency, 100.0, 100000.0));

  // A sound already playing under this tag is adjusted in place, so it never takes a second
  // channel; unless restart is set it goes on from where it is.
  if (SoundChannel* channel = FindChannel(held)) {
    if (restart) channel->position = 0;
    channel->left_gain = left_gain;
    channel->right_gain = right_gain;
    channel->step = step;
    channel->loops = loops;
    channel->frequency = frequency;
    return;
  }

  SoundChannel* chosen = nullptr;
  for (int32_t i = 0; i < kSoundChannelCount && chosen == nullptr; ++i) {
    if (e.channels[i].length <= 0) chosen = &e.channels[i];
  }
  if (chosen == nullptr) {
    // With all channels busy, the one with the fewest bytes left in its present pass is taken
    // over, whatever loops it still has. It was already counted as active, so the count stays.
    int64_t fewest = INT64_MAX;
    for (int32_t i = 0; i < kSoundChannelCount; ++i) {
      SoundChannel& channel = e.channels[i];
      const int64_t left = channel.length - RoundToNearest(channel.position);
      if (left < fewest) {
        fewest = left;
        chosen = &channel;
      }
    }
  } else {
    ++e.active_channels;
  }
  chosen->length = held.size();
  chosen->data = held.Data();
  chosen->left_gain = left_gain;
  chosen->right_gain = right_gain;
  chosen->position = 0;
  chosen->step = step;
  chosen->loops = loops;
  chosen->sound = held;
  chosen->frequency = frequency;
  chosen->tag = e.channel_tag;

  // While the delay runs the channel is filled but no device is opened. Nothing reopens it by
  // itself later: that takes another PlaySound once the delay is below 1.
  if (e.device == nullptr && e.reopen_delay < 1) {
    MarkBlocksDone();
    if (!OpenDevice(kOutputFormat, sizeof kOutputFormat)) {
      // No channel is left counted, so none may stay filled either: a sound
      // started during an earlier delay would otherwise read as playing for
      // ever.
      for (int32_t i = 0; i < kSoundChannelCount; ++i) {
        e.channels[i].length = 0;
        e.channels[i].data = nullptr;
        e.channels[i].sound.ResetToEmpty();
      }
      e.active_channels = 0;
      e.reopen_delay = kReopenDelay;
    }
  }
}

void StopSound(const SoundValue& sound) {
  SoundEngineState& e = E();
  if (!e.mixer_mode) {
    if (sound.SameBody(e.current)) StopAllSound();
    return;
  }
  // Only the channel goes; the device is closed later by ServiceSound, when no channel is active
  // and the blocks are done.
  if (SoundChannel* channel = FindChannel(sound)) MakeInactive(*channel);
}

bool SoundPlaying(const SoundValue* sound) {
  SoundEngineState& e = E();
  // Null asks about any sound at all, and stays true while the device is still open.
  if (sound == nullptr) return e.device != nullptr || e.active_channels > 0;
  if (!e.mixer_mode) return e.device != nullptr && sound->SameBody(e.current);
  return FindChannel(*sound) != nullptr;
}

double CurrentSoundPosition() {
  SoundEngineState& e = E();
  if (!e.mixer_mode) {
    if (e.device == nullptr) return 0;
    const int32_t rate = std::max(1, e.current.samples_per_second());
    return static_cast<double>(e.device->Position()) / rate + e.direct_offset;
  }
  const SoundChannel* channel = FindChannel(e.current);
  if (channel == nullptr) return 0;
  // This is how far the mixer has read, which runs ahead of what is heard by the blocks still
  // queued.
  const int64_t at = std::clamp<int64_t>(RoundToNearest(channel->position), 0, channel->length);
  return static_cast<double>(at) / SoundBytesPerSecond(channel->sound);
}

void SetCurrentSoundPosition(double seconds) {
  SoundEngineState& e = E();
  if (e.paused) return;
  const double x = std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
  if (!e.mixer_mode) {
    if (e.device != nullptr) SetDirectPosition(x);
    return;
  }
  SoundChannel* channel = FindChannel(e.current);
  if (channel == nullptr) return;
  const SoundValue& sound = channel->sound;
  const double limited = std::min(x, Duration(sound));
  int64_t position = std::min<int64_t>(channel->length, RoundToNearest(SoundBytesPerSecond(sound) * limited));
  const int32_t frame = FrameBytes(sound);
  // Cut to a whole frame, so that reading does not start in the middle of a sample: with 4-byte
  // frames, 10 becomes 8.
  position = position / frame * frame;
  channel->position = static_cast<double>(position);
}

void SetSoundPaused(bool paused) {
  SoundEngineState& e = E();
  // Without a device there is nothing to pause, so paused is true only while one is open;
  // StopAllSound clears both.
  if (e.device == nullptr || paused == e.paused) return;
  if (paused) {
    e.device->Pause();
  } else {
    e.device->Restart();
  }
  e.paused = paused;
}

bool SoundPaused() { return E().paused; }

// Only the low 16 bits are kept, so 65537 becomes 1.
void SetChannelTag(int32_t tag) { E().channel_tag = static_cast<int16_t>(tag); }

void ServiceSound() {
  SoundEngineState& e = E();
  // Counts on below 0 for as long as a run lasts, without wrapping.
  if (e.reopen_delay > -kReopenDelay) --e.reopen_delay;
  // The delay above counts on during a pause, but no block is refilled.
  if (e.paused) return;
  if (e.mixer_mode) {
    if (e.active_channels > 0) {
      PollBlocks();
      for (int32_t h = 0; h < kSoundBlockCount; ++h) {
        if (!e.block_done[h]) continue;
        MixBlock(h);
        WriteBlock(h, reinterpret_cast<const uint8_t*>(e.blocks[h]), kMixBlockBytes);
      }
    } else if (AllBlocksDone()) {
      // Reached only when the last blocks have played out, so the end of a sound is not cut off.
      StopAllSound();
    }
    return;
  }
  if (e.device != nullptr) ServiceDirect();
}

void InstallSoundEngine() {
  RunHooks.create_sound_channels = CreateSoundChannels;
  RunHooks.stop_sound = StopAllSound;
  RegisterTickService(TickStage::kSound, ServiceSound);
}

}  // namespace kolvo
