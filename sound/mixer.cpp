#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Steps to the next frame; at the end of the data the sound starts again, or
// stops (false) keeping its last position when no loop is left.
inline bool StepOn(SoundChannel& c, int64_t length, double step, double* position,
                   int64_t* index) {
  *position += step;
  *index = Round(*position);
  if (*index < length) return true;
  if (--c.loops < 1) {
    c.position = *position;
    return false;
  }
  *position = 0;
  *index = 0;
  return true;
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
    if (!StepOn(c, length, step, &position, &index)) return false;
  }
  c.position = position;
  return true;
}

// Adds one frame's rounded, gained samples into the block, each sum clipped.
inline void AddFrame(int16_t* out, int32_t left, int32_t right, double left_gain,
                     double right_gain) {
#if defined(__SSE2__)
  // Both sides at once; the same products and the same rounding as below.
  const __m128d gains = _mm_set_pd(right_gain, left_gain);
  const __m128d samples = _mm_set_pd(right, left);
  const __m128i rounded = _mm_cvtpd_epi32(_mm_mul_pd(samples, gains));
  int32_t mixed;
  std::memcpy(&mixed, out, 4);
  const __m128i pair = _mm_cvtsi32_si128(mixed);
  const __m128i widened = _mm_srai_epi32(_mm_unpacklo_epi16(pair, pair), 16);
  const __m128i sum = _mm_add_epi32(widened, rounded);
  // Saturation to -32768..32767, then the floor of -32767.
  const __m128i clipped = _mm_max_epi16(_mm_packs_epi32(sum, sum), _mm_set1_epi16(-32767));
  mixed = _mm_cvtsi128_si32(clipped);
  std::memcpy(out, &mixed, 4);
#else
  out[0] = AddClipped(out[0], Round(left_gain * left));
  out[1] = AddClipped(out[1], Round(right_gain * right));
#endif
}

#if defined(__SSE2__)
// A little-endian 16-bit stereo frame straight from the data.
inline void AddStereoFrame(int16_t* out, const uint8_t* frame, __m128d gains) {
  int32_t raw;
  std::memcpy(&raw, frame, 4);
  int32_t mixed;
  std::memcpy(&mixed, out, 4);
  const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(raw), _mm_cvtsi32_si128(mixed));
  // Lanes 0, 1: the frame's sides; lanes 2, 3: what the block holds.
  const __m128i widened = _mm_srai_epi32(_mm_unpacklo_epi16(both, both), 16);
  const __m128i rounded = _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(widened), gains));
  const __m128i sum = _mm_add_epi32(_mm_shuffle_epi32(widened, _MM_SHUFFLE(3, 2, 3, 2)), rounded);
  const __m128i clipped = _mm_max_epi16(_mm_packs_epi32(sum, sum), _mm_set1_epi16(-32767));
  mixed = _mm_cvtsi128_si32(clipped);
  std::memcpy(out, &mixed, 4);
}
#endif

// 16-bit data of whole frames (the common case): every index below the
// length reads the whole frame, so the loop only watches for the end.
template <bool kStereo>
bool MixWhole16(SoundChannel& c, int16_t* block, int32_t frames) {
  const int64_t length = c.length;
  const uint8_t* data = c.data;
  const double left_gain = c.left_gain;
  const double right_gain = c.right_gain;
  const double step = c.step;
  double position = c.position;
  int64_t index = Round(position);
#if defined(__SSE2__)
  const __m128d gains = _mm_set_pd(right_gain, left_gain);
#endif
  if (index >= length) {
    return MixChecked<kStereo ? Layout::kStereo16 : Layout::kMono16>(c, block, frames);
  }
  for (int32_t j = 0; j < frames; ++j) {
    if (kStereo) {
      const uint8_t* at = data + (index & ~int64_t{3});
#if defined(__SSE2__)
      AddStereoFrame(block + 2 * j, at, gains);
#else
      AddFrame(block + 2 * j, Sample16(at), Sample16(at + 2), left_gain, right_gain);
#endif
    } else {
      const int32_t v = Sample16(data + (index & ~int64_t{1}));
      AddFrame(block + 2 * j, v, v, left_gain, right_gain);
    }
    if (!StepOn(c, length, step, &position, &index)) return false;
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
    if (channel.length % 4 == 0) return MixWhole16<true>(channel, block, frames);
    return MixChecked<Layout::kStereo16>(channel, block, frames);
  }
  if (stereo) return MixChecked<Layout::kStereo8>(channel, block, frames);
  if (sixteen) {
    if (channel.length % 2 == 0) return MixWhole16<false>(channel, block, frames);
    return MixChecked<Layout::kMono16>(channel, block, frames);
  }
  return MixChecked<Layout::kMono8>(channel, block, frames);
}

}  // namespace kolvo
