#pragma once
// What the sound functions do to a SoundValue: decoding to PCM, sample size,
// channel and rate conversions, speed, joining, tones and the duration. The
// rules are integer rules that programs hear, kept exactly.
//
// Every conversion first decodes a coded sound to PCM and does nothing more
// when the sound is still coded (it cannot be decoded) or already has the
// wanted property. A changed sound gets a new body; the old one, which may
// be shared or lie in the program container, is never written.
//
// PCM bodies whose fields are outside the usual (a damaged container) go
// through the same rules on whole samples only: samples count as 16-bit
// unless the sample size is 8 (converting to 16 bits reads them as bytes),
// frames as mono unless there are 2 channels. No conversion reads past its
// data.
#include <cstdint>

#include "values/sound_value.h"

namespace kolvo {

constexpr int32_t kMinResampleRate = 10;
constexpr int32_t kMaxResampleRate = 1000000;

// Decodes a coded sound to PCM at the source's rate, 16 bits, with 2
// channels when the source has 2 and 1 otherwise. A sound that cannot be
// decoded stays as it is.
void ConvertSoundToPcm(SoundValue& sound);

// 16 to 8 bits: each byte is (sample + 32896) / 256 limited to 255.
void ConvertSoundTo8Bits(SoundValue& sound);
// 8 to 16 bits: each sample is byte x 256 - 32768.
void ConvertSoundTo16Bits(SoundValue& sound);
// Mono to stereo: every sample twice, left then right.
void ConvertSoundToStereo(SoundValue& sound);
// Stereo to mono: 16 bits (left + right) / 2 toward zero; 8 bits
// (left + right + (i mod 2)) / 2 for output sample i, so odd samples round up.
void ConvertSoundToMono(SoundValue& sound);

// To `rate` samples per second (clamped to 10..1000000), keeping the
// duration: resampled by old rate / rate.
void ResampleSoundTo(SoundValue& sound, int32_t rate);

// Plays `factor` times faster: a negative (or not-a-number) factor reverses
// the sound first; the factor is clamped to 0.00001..100000; each output
// frame interpolates linearly between two source frames. The rate is kept.
void ChangeSoundSpeed(SoundValue& sound, double factor);

// The samples in the opposite order (bytes of 8-bit sounds, 16-bit values
// otherwise), which also swaps the channels of a stereo sound.
void ReverseSound(SoundValue& sound);

// Appends `next` to `sound` after bringing both to one format: 16 bits when
// either has 16, stereo when either is stereo, and for different rates the
// common rate of 11025, 22050 or 44100. Nothing is appended when either is
// still coded. `next` may be converted too.
void AppendSound(SoundValue& sound, SoundValue& next);

// A sine tone: 16-bit mono at 22050 samples per second.
void MakeTone(SoundValue& result, double frequency, double seconds);

// Seconds of sound (the duration property): the data after the format
// header over the bytes per second of the format.
double SoundDuration(const SoundValue& sound);
// The same from the fields of a body or a SOUND record; `data` holds at
// least `header_size` bytes.
double SoundDuration(int32_t size, int32_t samples_per_second, int32_t format_tag,
                     int32_t channels, int32_t bits_per_sample, int32_t header_size,
                     const uint8_t* data);

}  // namespace kolvo
