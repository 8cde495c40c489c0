// Sound conversions on a second of sound, and decoding coded WAVE data:
// the costs a program pays when it converts sounds before playing them.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/sound_decoder.h"
#include "tests/support/palette_setup.h"
#include "values/sound_conversion.h"
#include "values/sound_value.h"

namespace kolvo {
namespace {

// Times sound conversions, tone making, joining and ADPCM decoding on sounds that are built once
// and kept in function-local statics. Tone runs the setup through Ready before it makes its sound,
// and StereoTone and Ima start from Tone, so the first benchmark to need a sound sets off the
// whole chain. The shared sounds stay unchanged: the benchmarks work on copies or only read them.
bool Ready() {
  static const bool ready = test::SetUpPaletteAndValues();
  return ready;
}

// One second of a 1000 Hz tone at 22050, 16-bit mono, and its stereo form.
const SoundValue& Tone() {
  static const SoundValue tone = [] {
    Ready();
    SoundValue t;
    MakeTone(t, 1000, 1);
    return t;
  }();
  return tone;
}

const SoundValue& StereoTone() {
  static const SoundValue stereo = [] {
    // A copy, because the conversion changes its argument and Tone must stay mono.
    SoundValue s = Tone();
    ConvertSoundToStereo(s);
    return s;
  }();
  return stereo;
}

// The source is fetched before the loop, so making it is not timed.
void BM_Convert(benchmark::State& state, void (*convert)(SoundValue&),
                const SoundValue& (*source)()) {
  const SoundValue& from = source();
  for (auto _ : state) {
    // Each pass needs a fresh copy, since convert works in place; the copy is part of the measured
    // time.
    SoundValue sound = from;
    convert(sound);
    benchmark::DoNotOptimize(sound.Data());
  }
  // Counts the bytes that go in, not those that come out, whatever the conversion does to the
  // size.
  state.SetBytesProcessed(state.iterations() * from.size());
}

// These wrappers give each conversion the one signature BM_Convert takes and fix its second
// argument.
void ToMono(SoundValue& s) { ConvertSoundToMono(s); }
void To8Bits(SoundValue& s) { ConvertSoundTo8Bits(s); }
void ToStereo(SoundValue& s) { ConvertSoundToStereo(s); }
void To44100(SoundValue& s) { ResampleSoundTo(s, 44100); }
void To11025(SoundValue& s) { ResampleSoundTo(s, 11025); }
void Speed15(SoundValue& s) { ChangeSoundSpeed(s, 1.5); }
void Reverse(SoundValue& s) { ChangeSoundSpeed(s, -1); }

BENCHMARK_CAPTURE(BM_Convert, stereo_to_mono, ToMono, StereoTone);
BENCHMARK_CAPTURE(BM_Convert, to_8_bits, To8Bits, Tone);
BENCHMARK_CAPTURE(BM_Convert, to_stereo, ToStereo, Tone);
BENCHMARK_CAPTURE(BM_Convert, resample_22050_to_44100, To44100, Tone);
BENCHMARK_CAPTURE(BM_Convert, resample_22050_to_11025, To11025, Tone);
BENCHMARK_CAPTURE(BM_Convert, speed_1_5_stereo, Speed15, StereoTone);
BENCHMARK_CAPTURE(BM_Convert, reverse, Reverse, Tone);

void BM_Tone(benchmark::State& state) {
  // Needed here because this benchmark does not go through Tone, which would run the setup.
  Ready();
  for (auto _ : state) {
    SoundValue tone;
    MakeTone(tone, 440, 1);
    benchmark::DoNotOptimize(tone.Data());
  }
}
BENCHMARK(BM_Tone);

void BM_JoinTenSeconds(benchmark::State& state) {
  const SoundValue& part = Tone();
  for (auto _ : state) {
    // One mono second plus nine stereo ones make the ten; the first append meets two different
    // formats.
    SoundValue joined = part;
    for (int k = 0; k < 9; ++k) {
      SoundValue next = StereoTone();
      AppendSound(joined, next);
    }
    benchmark::DoNotOptimize(joined.Data());
  }
}
BENCHMARK(BM_JoinTenSeconds);

// A second of the tone as IMA ADPCM, decoded to PCM: the header and the
// stream are made here with the standard encoder steps.
struct ImaSound {
  std::vector<uint8_t> header;
  std::vector<uint8_t> stream;
};

const ImaSound& Ima() {
  static const ImaSound ima = [] {
    static const int kSteps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int kIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    ImaSound s;
    // The 4 bytes at the head of a block hold its first sample, and the other 508 hold two codes
    // each: 508 * 2 + 1 = 1017 samples.
    const int block = 512, per_block = (block - 4) * 2 + 1;
    s.header = {0x11, 0, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 2, 4, 0, 2, 0,
                static_cast<uint8_t>(per_block), static_cast<uint8_t>(per_block >> 8)};
    const uint8_t* pcm = Tone().Data();
    const int samples = Tone().size() / 2;
    // Only full blocks are coded: 22050 samples give 21 blocks, and the last 693 samples are left
    // out.
    for (int at = 0; at + per_block <= samples; at += per_block) {
      // The first sample is stored as it is, low byte first, and the step index starts at 0, so
      // each block can be decoded without the one before.
      int predictor = static_cast<int16_t>(pcm[2 * at] | (pcm[2 * at + 1] << 8));
      int index = 0;
      s.stream.push_back(static_cast<uint8_t>(predictor));
      s.stream.push_back(static_cast<uint8_t>(predictor >> 8));
      s.stream.push_back(0);
      s.stream.push_back(0);
      uint8_t pending = 0;
      for (int k = 1; k < per_block; ++k) {
        // The cast restores the sign: bytes FF FF make 65535, which becomes -1.
        const int sample = static_cast<int16_t>(pcm[2 * (at + k)] | (pcm[2 * (at + k) + 1] << 8));
        int step = kSteps[index], diff = sample - predictor, code = 0;
        if (diff < 0) {
          code = 8;
          diff = -diff;
        }
        // delta is the change a decoder will work out from the code. With step 7 and diff 10, bits
        // 4 and 2 are set, delta is 0 + 7 + 3 = 10 and the code is 6.
        int delta = step >> 3;
        if (diff >= step) { code |= 4; diff -= step; delta += step; }
        if (diff >= step >> 1) { code |= 2; diff -= step >> 1; delta += step >> 1; }
        if (diff >= step >> 2) { code |= 1; delta += step >> 2; }
        // The predictor follows the decoded value, not the true sample, so rounding errors do not
        // add up.
        predictor += code & 8 ? -delta : delta;
        predictor = predictor < -32768 ? -32768 : predictor > 32767 ? 32767 : predictor;
        index += kIndex[code & 7];
        // Keeps the index inside the 89 steps.
        index = index < 0 ? 0 : index > 88 ? 88 : index;
        // The odd k fills the low four bits and the even k the high ones; the last k is 1016, so a
        // block ends on a whole byte.
        if (k % 2 == 1) {
          pending = static_cast<uint8_t>(code);
        } else {
          s.stream.push_back(static_cast<uint8_t>(pending | (code << 4)));
        }
      }
    }
    return s;
  }();
  return ima;
}

void BM_DecodeImaAdpcm(benchmark::State& state) {
  const ImaSound& ima = Ima();
  std::vector<uint8_t> pcm;
  int32_t rate = 0;
  for (auto _ : state) {
    DecodeCodedSound(ima.header.data(), ima.header.size(), ima.stream.data(), ima.stream.size(), 1,
                     16, 1 << 24, &pcm, &rate);
    benchmark::DoNotOptimize(pcm.data());
  }
  // pcm still holds the last pass, so the rate is in decoded bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pcm.size()));
}
BENCHMARK(BM_DecodeImaAdpcm);

}  // namespace
}  // namespace kolvo
