/*
 * Converts sounds between sample layouts, resamples, reverses and joins them, makes tones and
 * works out playing times. Layout changes, resampling and joining decode a coded sound first and
 * give up if it stays coded. They then fill a new body from the old samples and attach it to the
 * handle as the last step, while reversal and the final rate change work through the handle's
 * mutable access. Joining chains the other conversions until both sounds share one layout.
 */
#include "values/sound_conversion.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "base/little_endian.h"
#include "base/memory_manager.h"
#include "base/number_conversion.h"
#include "host/sound_decoder.h"

namespace kolvo {
namespace {

// The largest multiple of 4 that fits an int32_t. Frames are 1, 2 or 4 bytes long, so a size
// capped here never ends inside a frame.
constexpr int32_t kMaxSoundBytes = 0x7FFFFFFC;  // whole frames of every layout
constexpr int32_t kToneRate = 22050;
constexpr int64_t kTrustedFrames = 1 << 20;

// A depth other than 8 counts as two bytes here, and below a channel count other than 2 counts as
// one channel, so a frame size is never 0 and can be divided by.
int32_t SampleBytes(const SoundValue& sound) { return sound.bits_per_sample() == 8 ? 1 : 2; }
int32_t ChannelCount(const SoundValue& sound) { return sound.channels() == 2 ? 2 : 1; }
int32_t FrameBytes(const SoundValue& sound) { return SampleBytes(sound) * ChannelCount(sound); }

// A PCM body of `size` bytes (negative gives 0) with the given layout.
SoundBody* NewPcmBody(int32_t size, int32_t rate, int32_t channels, int32_t bits) {
  SoundBody* body = SoundValue::NewBody(size);
  body->samples_per_second = rate;
  body->format_tag = kSoundFormatPcm;
  body->channels = static_cast<int16_t>(channels);
  body->bits_per_sample = static_cast<int16_t>(bits);
  body->header_size = 0;
  return body;
}

// The same layout as `sound`, another size.
SoundBody* NewBodyLike(const SoundValue& sound, int32_t size) {
  return NewPcmBody(size, sound.samples_per_second(), sound.channels(), sound.bits_per_sample());
}

int16_t Sample16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
void PutSample16(uint8_t* p, int32_t value) { WriteU16(p, static_cast<uint16_t>(value)); }

// Decoded as a PCM sound that is still coded; false when it stays coded.
bool ReadyAsPcm(SoundValue& sound) {
  ConvertSoundToPcm(sound);
  return sound.IsPcm();
}

// Round to nearest, ties to even, for the small products of interpolation
// (|x| below 2^31), as NumberToInt does, but inline in the sample loop.
inline int32_t RoundSmall(double x) {
  // The cast cuts toward zero, so the fraction has the sign of x. 2.5 gives 2, 3.5 gives 4 and
  // -1.5 gives -2.
  int32_t whole = static_cast<int32_t>(x);
  const double fraction = x - whole;
  if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0)) return whole + 1;
  if (fraction < -0.5 || (fraction == -0.5 && (whole & 1) != 0)) return whole - 1;
  return whole;
}

// Products of the format fields wrap as 32-bit values do.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

void ResampleByFactor(SoundValue& sound, double d) {
  if (!(d >= 0)) {  // negative, or not a number
    ReverseSound(sound);
    d = -d;
  }
  if (d == 1 || std::isnan(d)) return;
  // A factor of 0 is raised to this floor, which keeps the division of the size below defined.
  if (d < 0.00001) d = 0.00001;
  if (d > 100000) d = 100000;
  const int32_t size = sound.size();
  if (size <= 0) return;
  const int32_t frame = FrameBytes(sound);
  const int32_t source_frames = size / frame;
  if (source_frames < 1) return;  // not one whole frame to read from
  // A size beyond the 32-bit range rounds to the out-of-range value, which
  // is negative: the result is then empty.
  int32_t new_size = NumberToInt(static_cast<double>(size) / d);
  // Cuts a partial frame: with 4-byte frames, 1003 bytes become 1000.
  new_size -= new_size % frame;
  SoundBody* body = NewBodyLike(sound, new_size);
  const int32_t frames = body->size / frame;
  const int32_t last = source_frames - 1;
  const int32_t channels = ChannelCount(sound);
  const uint8_t* in = sound.Data();
  uint8_t* out = body->data;
  const bool eight = SampleBytes(sound) == 1;
  for (int32_t i = 0; i < frames; ++i) {
    const double position = d * static_cast<double>(i);
    const double whole = std::floor(position);
    // Near the end both k and k1 stop at the last frame. With 4 source frames and d = 0.5, output
    // frame 7 is at position 3.5, so a and b are both taken from frame 3. Their difference is 0
    // and the frame is repeated, whatever the fraction is.
    const int32_t k = whole >= last ? last : static_cast<int32_t>(whole);
    const int32_t k1 = k + 1 > last ? last : k + 1;
    const double fraction = position - k;
    for (int32_t c = 0; c < channels; ++c) {
      if (eight) {
        const int32_t a = in[k * channels + c];
        const int32_t b = in[k1 * channels + c];
        out[i * channels + c] = static_cast<uint8_t>(a + RoundSmall((b - a) * fraction));
      } else {
        const int32_t a = Sample16(in + 2 * (k * channels + c));
        const int32_t b = Sample16(in + 2 * (k1 * channels + c));
        PutSample16(out + 2 * (i * channels + c), a + RoundSmall((b - a) * fraction));
      }
    }
  }
  sound.Attach(body);
}

// The common rate of two sounds whose rates differ.
int32_t JoinRate(int32_t a, int32_t b) {
  // The higher rate decides: 8000 with 11025 gives 11025, 11025 with 22050 gives 22050, and 44100
  // with 48000 gives 44100. Both sounds may therefore need resampling.
  const int32_t higher = a > b ? a : b;
  if (higher <= 11050) return 11025;
  if (higher < 22101) return 22050;
  return 44100;
}

}  // namespace

// Reports no failure itself: a sound that cannot be opened stays coded, and callers test IsPcm
// afterwards. A decoded sound has 16 bits and one or two channels.
void ConvertSoundToPcm(SoundValue& sound) {
  if (sound.IsPcm()) return;
  const int32_t size = sound.size();
  const int32_t header = sound.header_size();
  // The upper bound also keeps size - header, the length of the coded stream, from going negative.
  if (header < static_cast<int32_t>(kWaveFormatHeaderSize) || header > size) return;
  const uint8_t* data = sound.Data();
  std::unique_ptr<SoundDecoder> decoder = SoundDecoder::OpenCoded(
      data, static_cast<size_t>(header), data + header, static_cast<size_t>(size - header));
  if (decoder == nullptr) return;
  const int32_t channels = decoder->channels() == 2 ? 2 : 1;
  constexpr int32_t kBits = 16;
  const int64_t frame = channels * (kBits / 8);
  // Bounds the loop below so that frames * frame always fits the 32-bit size field.
  const int64_t max_frames = kMaxSoundBytes / frame;
  // The header's frame count first, but no more than a million frames on
  // its word alone (a damaged header may claim anything); a stream that
  // decodes longer grows the buffer.
  int64_t capacity = decoder->frames();
  if (capacity < 1024) capacity = 1024;
  if (capacity > kTrustedFrames) capacity = kTrustedFrames;
  if (capacity > max_frames) capacity = max_frames;
  auto* pcm = static_cast<uint8_t*>(memory::Allocate(capacity * frame));
  int64_t frames = 0;
  while (frames < max_frames) {
    // Growing before the read means the decoder is always offered room for at least one frame. The
    // loop condition guarantees that a full buffer is still below max_frames here.
    if (frames == capacity) {
      capacity = capacity * 2 > max_frames ? max_frames : capacity * 2;
      pcm = static_cast<uint8_t*>(memory::Resize(pcm, capacity * frame));
    }
    const int64_t got = decoder->Read(channels, kBits, pcm + frames * frame, capacity - frames);
    if (got <= 0) break;
    frames += got;
  }
  // The body is made with size 0 just for its fields; its own buffer is then freed and replaced by
  // the decoded one, trimmed to the frames that arrived.
  SoundBody* body = NewPcmBody(0, decoder->samples_per_second(), channels, kBits);
  memory::Free(body->data);
  body->data = static_cast<uint8_t*>(memory::Resize(pcm, frames * frame));
  body->size = static_cast<int32_t>(frames * frame);
  sound.Attach(body);
}

void ConvertSoundTo8Bits(SoundValue& sound) {
  if (!ReadyAsPcm(sound) || sound.bits_per_sample() == 8) return;
  const int32_t n = sound.size() / 2;
  SoundBody* body = NewBodyLike(sound, n);
  // NewBodyLike copied the old depth of the sound, so the field has to be corrected before the
  // body is attached.
  body->bits_per_sample = 8;
  const uint8_t* in = sound.Data();
  for (int32_t i = 0; i < n; ++i) body->data[i] = SampleTo8Bits(Sample16(in + 2 * i));
  sound.Attach(body);
}

void ConvertSoundTo16Bits(SoundValue& sound) {
  if (!ReadyAsPcm(sound) || sound.bits_per_sample() == 16) return;
  // Each byte becomes two, so the input is cut where the doubled size would pass the limit.
  const int32_t n = sound.size() > kMaxSoundBytes / 2 ? kMaxSoundBytes / 2 : sound.size();
  SoundBody* body = NewBodyLike(sound, n * 2);
  body->bits_per_sample = 16;
  const uint8_t* in = sound.Data();
  // Eight-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
  // becomes 32512.
  for (int32_t i = 0; i < n; ++i) PutSample16(body->data + 2 * i, in[i] * 256 - 32768);
  sound.Attach(body);
}

void ConvertSoundToStereo(SoundValue& sound) {
  if (!ReadyAsPcm(sound) || sound.channels() == 2) return;
  const int32_t width = SampleBytes(sound);
  int32_t n = sound.size() / width;
  // Keeps n * 2 * width within the size limit; samples beyond it are dropped.
  if (n > kMaxSoundBytes / (2 * width)) n = kMaxSoundBytes / (2 * width);
  SoundBody* body = NewBodyLike(sound, n * 2 * width);
  body->channels = 2;
  const uint8_t* in = sound.Data();
  uint8_t* out = body->data;
  for (int32_t i = 0; i < n; ++i) {
    std::memcpy(out + (2 * i) * width, in + i * width, static_cast<size_t>(width));
    std::memcpy(out + (2 * i + 1) * width, in + i * width, static_cast<size_t>(width));
  }
  sound.Attach(body);
}

void ConvertSoundToMono(SoundValue& sound) {
  if (!ReadyAsPcm(sound) || sound.channels() != 2) return;
  const uint8_t* in = sound.Data();
  SoundBody* body;
  if (sound.bits_per_sample() == 8) {
    const int32_t n = sound.size() / 2;
    body = NewBodyLike(sound, n);
    for (int32_t i = 0; i < n; ++i) {
      // Adding i & 1 rounds halves down at even positions and up at odd ones, so the average does
      // not drift one way. A pair of 100 and 101 gives 100 at i = 0 and 101 at i = 1.
      body->data[i] = static_cast<uint8_t>((in[2 * i] + in[2 * i + 1] + (i & 1)) / 2);
    }
  } else {
    const int32_t n = sound.size() / 4;
    body = NewBodyLike(sound, n * 2);
    for (int32_t i = 0; i < n; ++i) {
      PutSample16(body->data + 2 * i, (Sample16(in + 4 * i) + Sample16(in + 4 * i + 2)) / 2);
    }
  }
  body->channels = 1;
  sound.Attach(body);
}

void ResampleSoundTo(SoundValue& sound, int32_t rate) {
  if (!ReadyAsPcm(sound)) return;
  if (rate < kMinResampleRate) rate = kMinResampleRate;
  if (rate > kMaxResampleRate) rate = kMaxResampleRate;
  const int32_t old_rate = sound.samples_per_second();
  if (old_rate == rate) return;
  // Going from 44100 to 22050 gives a factor of 2: half the frames at half the rate, so the
  // playing time stays about the same.
  ResampleByFactor(sound, static_cast<double>(old_rate) / rate);
  // The resampled body still carries the old rate. An empty sound comes back unresampled but takes
  // the new rate too.
  sound.MutableBody().samples_per_second = rate;
}

// The rate stays as it was, so the pitch moves with the speed: a factor of 2 plays in half the
// time, an octave higher.
void ChangeSoundSpeed(SoundValue& sound, double factor) {
  if (!ReadyAsPcm(sound)) return;
  ResampleByFactor(sound, factor);
}

void ReverseSound(SoundValue& sound) {
  const int32_t size = sound.size();
  if (size <= 1) return;
  uint8_t* data = sound.MutableData();
  // Two indices walk toward each other and swap whole samples; a middle sample stays in place.
  // Sixteen-bit samples move both bytes together to keep their byte order.
  if (SampleBytes(sound) == 1) {
    for (int32_t a = 0, b = size - 1; a < b; ++a, --b) std::swap(data[a], data[b]);
    return;
  }
  // A byte after the last whole 16-bit sample stays where it is.
  for (int32_t a = 0, b = size / 2 - 1; a < b; ++a, --b) {
    std::swap(data[2 * a], data[2 * b]);
    std::swap(data[2 * a + 1], data[2 * b + 1]);
  }
}

// Converts `next` as well as `sound`, and those conversions remain even when the join is given up
// further down.
void AppendSound(SoundValue& sound, SoundValue& next) {
  ConvertSoundToPcm(sound);
  ConvertSoundToPcm(next);
  if (!sound.IsPcm() || !next.IsPcm()) return;
  // The wider layout wins on each point, so neither sound loses depth or a channel. Once one call
  // has converted a sound, the matching call for the other finds nothing to do.
  if (sound.bits_per_sample() == 16) ConvertSoundTo16Bits(next);
  if (next.bits_per_sample() == 16) ConvertSoundTo16Bits(sound);
  if (sound.channels() == 2) ConvertSoundToStereo(next);
  if (next.channels() == 2) ConvertSoundToStereo(sound);
  if (sound.samples_per_second() != next.samples_per_second()) {
    const int32_t rate = JoinRate(sound.samples_per_second(), next.samples_per_second());
    ResampleSoundTo(sound, rate);
    ResampleSoundTo(next, rate);
  }
  // A partial frame at the end of `sound` is cut, otherwise every appended sample would start off
  // its frame boundary.
  const int32_t kept = sound.size() - sound.size() % FrameBytes(sound);
  const int32_t added = next.size();
  // Compared by subtraction because kept + added could overflow 32 bits.
  if (added > kMaxSoundBytes - kept) return;  // the joined sound would not fit in a size
  SoundBody* body = NewBodyLike(sound, kept + added);
  if (kept > 0) std::memcpy(body->data, sound.Data(), static_cast<size_t>(kept));
  if (added > 0) std::memcpy(body->data + kept, next.Data(), static_cast<size_t>(added));
  // Attached after both copies, so appending a sound to itself also works.
  sound.Attach(body);
}

void MakeTone(SoundValue& result, double frequency, double seconds) {
  double t = seconds;
  if (t < 0) t = 0;
  if (t > 3600) t = 3600;
  double f = std::fabs(frequency);
  if (f < 1) f = 1;
  if (f > 11025) f = 11025;
  // Rounding to whole periods lets the tone end close to where a wave begins. 440 Hz for 0.5
  // seconds gives 220 periods and 11025 samples.
  int32_t periods = NumberToInt(t * f);
  if (periods < 1) periods = 1;
  const int32_t n = NumberToInt(periods / f * kToneRate);
  SoundBody* body = NewPcmBody(n < 0 ? 0 : n * 2, kToneRate, 1, 16);
  const int32_t samples = body->size / 2;
  for (int32_t i = 0; i < samples; ++i) {
    // The phase counts down from the full length to a single step, so the first sample lies at or
    // near zero.
    const double angle = 2.0 * std::numbers::pi * f * (samples - i) / kToneRate;
    PutSample16(body->data + 2 * i, NumberToInt(32767.0 * std::sin(angle)));
  }
  result.Attach(body);
}

double SoundDuration(int32_t size, int32_t samples_per_second, int32_t format_tag,
                     int32_t channels, int32_t bits_per_sample, int32_t header_size,
                     const uint8_t* data) {
  // For 44100 Hz, two channels and 16 bits this is 176400 bytes a second. A depth below 8 bits
  // divides to 0 and takes the estimates below.
  int32_t per_second =
      Wrap(static_cast<int64_t>(samples_per_second) * channels * (bits_per_sample / 8));
  if (per_second == 0) {
    if (format_tag >= 80 && format_tag <= 95) {
      // The average bytes per second of the format header.
      per_second = header_size >= 12 ? ReadI32(data + 8) : 0;
    } else {
      // Reckons half a byte per sample: 22050 Hz mono counts as 11025 bytes a second.
      per_second = Wrap(static_cast<int64_t>(samples_per_second) * channels) / 2;
    }
  }
  // Prevents a division by zero or a negative rate; the result is then simply the number of bytes
  // after the header.
  if (per_second <= 0) per_second = 1;
  return static_cast<double>(static_cast<int64_t>(size) - header_size) / per_second;
}

double SoundDuration(const SoundValue& sound) {
  return SoundDuration(sound.size(), sound.samples_per_second(), sound.format_tag(),
                       sound.channels(), sound.bits_per_sample(), sound.header_size(),
                       sound.Data());
}

}  // namespace kolvo
