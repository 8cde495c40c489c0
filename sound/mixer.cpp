#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvo {
namespace {

inline int64_t Round(double value) {
#if defined(__SSE2__) && defined(__x86_64__)
  // The current rounding mode, which is to nearest with ties to even.
  return _mm_cvtsd_si64(_mm_set_sd(value));
#else
  return std::llrint(value);
#endif
}

inline int32_t Sample16(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}
inline int32_t Sample8(const uint8_t* at) { return (at[0] - 128) * 256; }

inline int16_t AddClipped(int16_t mixed, int64_t add) {
  const int64_t sum = mixed + add;
  return static_cast<int16_t>(std::clamp<int64_t>(sum, -32767, 32767));
}

enum class Layout { kMono8, kMono16, kStereo8, kStereo16 };

// Reads the frame under byte position `index`: false when neither side is
// inside the data; a side outside the data adds nothing.
template <Layout kLayout>
inline bool ReadFrame(const uint8_t* data, int64_t length, int64_t index, int32_t* left,
                      int32_t* right, bool* has_left, bool* has_right) {
  switch (kLayout) {
    case Layout::kMono8:
      if (index >= length) return false;
      *left = *right = Sample8(data + index);
      *has_left = *has_right = true;
      return true;
    case Layout::kMono16: {
      const int64_t at = index & ~int64_t{1};
      if (at >= length - 1) return false;
      *left = *right = Sample16(data + at);
      *has_left = *has_right = true;
      return true;
    }
    case Layout::kStereo8: {
      const int64_t at_left = index & ~int64_t{1};
      const int64_t at_right = index | 1;
      *has_left = at_left < length;
      *has_right = at_right < length;
      if (*has_left) *left = Sample8(data + at_left);
      if (*has_right) *right = Sample8(data + at_right);
      return *has_left || *has_right;
    }
    case Layout::kStereo16: {
      const int64_t at = index & ~int64_t{3};
      *has_left = at < length - 1;
      *has_right = at + 2 < length - 1;
      if (*has_left) *left = Sample16(data + at);
      if (*has_right) *right = Sample16(data + at + 2);
      return *has_left || *has_right;
    }
  }
  return false;
}

// The general loop: every frame is checked against the end of the data.
template <Layout kLayout>
bool MixChecked(SoundChannel& c, int16_t* block, int32_t frames) {
  const int64_t length = c.length;
  const uint8_t* data = c.data;
  const double left_gain = c.left_gain;
  const double right_gain = c.right_gain;
  const double step = c.step;
  double position = c.position;
  int64_t index = Round(position);
  for (int32_t j = 0; j < frames;) {
    int32_t left = 0, right = 0;
    bool has_left = false, has_right = false;
    if (!ReadFrame<kLayout>(data, length, index, &left, &right, &has_left, &has_right)) {
      // Nothing left to read counts as the end of the sound; a sound with
      // no whole frame at all ends at once rather than looping on nothing.
      if (index == 0 || --c.loops < 1) {
        c.position = position;
        return false;
      }
      position = 0;
      index = 0;
      continue;
    }
    if (has_left) block[2 * j] = AddClipped(block[2 * j], Round(left_gain * left));
    if (has_right) block[2 * j + 1] = AddClipped(block[2 * j + 1], Round(right_gain * right));
    ++j;
    position += step;
    index = Round(position);
    if (index >= length) {
      if (--c.loops < 1) {
        c.position = position;
        return false;
      }
      position = 0;
      index = 0;
    }
  }
  c.position = position;
  return true;
}

// 16-bit stereo data of whole frames (the common case): every index below
// the length reads both sides, so the loop only watches for the end.
bool MixStereo16Whole(SoundChannel& c, int16_t* block, int32_t frames) {
  const int64_t length = c.length;
  const uint8_t* data = c.data;
  const double left_gain = c.left_gain;
  const double right_gain = c.right_gain;
  const double step = c.step;
  double position = c.position;
  int64_t index = Round(position);
  if (index >= length) return MixChecked<Layout::kStereo16>(c, block, frames);
  for (int32_t j = 0; j < frames; ++j) {
    const uint8_t* at = data + (index & ~int64_t{3});
    block[2 * j] = AddClipped(block[2 * j], Round(left_gain * Sample16(at)));
    block[2 * j + 1] = AddClipped(block[2 * j + 1], Round(right_gain * Sample16(at + 2)));
    position += step;
    index = Round(position);
    if (index >= length) {
      if (--c.loops < 1) {
        c.position = position;
        return false;
      }
      position = 0;
      index = 0;
    }
  }
  c.position = position;
  return true;
}

}  // namespace

int64_t RoundToNearest(double value) { return Round(value); }

bool MixChannel(SoundChannel& channel, int16_t* block, int32_t frames) {
  if (channel.length <= 0) return false;
  const bool stereo = channel.sound.channels() == 2;
  const bool sixteen = channel.sound.bits_per_sample() == 16;
  if (stereo && sixteen) {
    if (channel.length % 4 == 0) return MixStereo16Whole(channel, block, frames);
    return MixChecked<Layout::kStereo16>(channel, block, frames);
  }
  if (stereo) return MixChecked<Layout::kStereo8>(channel, block, frames);
  if (sixteen) return MixChecked<Layout::kMono16>(channel, block, frames);
  return MixChecked<Layout::kMono8>(channel, block, frames);
}

}  // namespace kolvo
