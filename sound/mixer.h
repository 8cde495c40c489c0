#pragma once
// The software mixer: channels of PCM samples added into 22050 Hz 16-bit
// stereo blocks, each sum clipped to -32767..32767 as it is made.
#include <cstdint>

#include "values/sound_value.h"

namespace kolvo {

// One of the engine's channel records. A channel with length 0 is inactive.
struct SoundChannel {
  int32_t length = 0;              // bytes of sample data
  const uint8_t* data = nullptr;   // the first sample byte
  double left_gain = 0;
  double right_gain = 0;
  double position = 0;             // read position in bytes
  double step = 0;                 // bytes of source per output frame
  int32_t loops = 0;               // plays left; kEndlessLoops never runs out
  SoundValue sound;                // keeps the samples alive while in use
  int32_t frequency = 0;           // playback rate asked for, 100..100000
  int16_t tag = 0;                 // the channel tag when it was started
};

// Plays left that stand for "for ever".
constexpr int32_t kEndlessLoops = 1073741824;

// Rounds to nearest, ties to even, as the mixer does everywhere.
int64_t RoundToNearest(double value);

// Adds `frames` frames of the channel into `block` (left, right pairs),
// moving its position and counting its loops. False when the channel has
// played its last loop (the caller makes it inactive); the frames after
// its end stay as they were.
bool MixChannel(SoundChannel& channel, int16_t* block, int32_t frames);

}  // namespace kolvo
