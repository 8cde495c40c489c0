/*
 * Runs sound conversions on small hand-made sounds and compares the complete result: format,
 * header size and samples. Pcm builds an uncompressed sound from integers and SamplesOf reads one
 * back, so most tests are tables of input, conversion and expected output checked by ExpectSound.
 * Coded wraps fixture bytes in a static body, which the conversions must decode first and may not
 * write to. Besides the arithmetic, the tests fix when a sound keeps its body: when it already has
 * the wanted property, or when it cannot be decoded.
 */
#include "values/sound_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/sound_decoder.h"
#include "tests/support/value_environments.h"
#include "tests/support/wave_fixtures.h"

namespace kolvo {
namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A PCM sound of the given layout; samples are bytes for 8 bits and 16-bit
// values otherwise.
SoundValue Pcm(int bits, int channels, int rate, const std::vector<int>& samples) {
  const int width = bits == 8 ? 1 : 2;
  SoundValue sound;
  // The list holds the values of all channels interleaved, so the byte size is count times width:
  // three 16-bit values make 6 bytes, whatever the channel count.
  sound.Create(static_cast<int32_t>(samples.size()) * width);
  SoundBody& body = sound.MutableBody();
  body.bits_per_sample = static_cast<int16_t>(bits);
  body.channels = static_cast<int16_t>(channels);
  body.samples_per_second = rate;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (width == 1) {
      body.data[i] = static_cast<uint8_t>(samples[i]);
    } else {
      // Low byte first: -129 (0xFF7F) is stored as 7F FF.
      body.data[2 * i] = static_cast<uint8_t>(samples[i]);
      body.data[2 * i + 1] = static_cast<uint8_t>(samples[i] >> 8);
    }
  }
  return sound;
}

std::vector<int> SamplesOf(const SoundValue& sound) {
  std::vector<int> samples;
  const uint8_t* d = sound.Data();
  if (sound.bits_per_sample() == 8) {
    for (int32_t i = 0; i < sound.size(); ++i) samples.push_back(d[i]);
  } else {
    // Stops before a lone last byte: 5 bytes give two 16-bit samples. Tests about an odd byte
    // therefore look at the raw bytes or the size.
    for (int32_t i = 0; i + 1 < sound.size(); i += 2) {
      // The cast restores the sign: 7F FF combines to 65407, which becomes -129.
      samples.push_back(static_cast<int16_t>(d[i] | (d[i + 1] << 8)));
    }
  }
  return samples;
}

struct Layout {
  int bits;
  int channels;
  int rate;
};

void ExpectSound(const SoundValue& sound, Layout layout, const std::vector<int>& samples,
                 const std::string& what) {
  EXPECT_TRUE(sound.IsPcm()) << what;
  EXPECT_EQ(sound.bits_per_sample(), layout.bits) << what;
  EXPECT_EQ(sound.channels(), layout.channels) << what;
  EXPECT_EQ(sound.samples_per_second(), layout.rate) << what;
  // A size of 0 shows that a decoded sound no longer carries the format header it was loaded with.
  EXPECT_EQ(sound.header_size(), 0) << what;
  EXPECT_EQ(SamplesOf(sound), samples) << what;
}

// A coded sound as the loader makes it: a static body over bytes that stay
// put (here: kept by the test for the whole run).
SoundValue Coded(const test::WaveParts& wave) {
  // When the outer vector grows, the inner vectors are moved and their heap buffers stay where
  // they are, so the pointers held by earlier bodies remain valid.
  static std::vector<std::vector<uint8_t>> kept;
  std::vector<uint8_t> bytes = wave.header;
  bytes.insert(bytes.end(), wave.data.begin(), wave.data.end());
  kept.push_back(bytes);
  const std::vector<uint8_t>& data = kept.back();
  return SoundValue(SoundValue::NewStaticBody(
      static_cast<int32_t>(data.size()), static_cast<int32_t>(wave.rate()), wave.format_tag(),
      wave.channels(), wave.bits(), static_cast<int32_t>(wave.header.size()), data.data()));
}

TEST(SoundConversion, SampleSizesAndChannels) {
  struct Case {
    const char* what;
    void (*convert)(SoundValue&);
    Layout from;
    std::vector<int> in;
    Layout to;
    std::vector<int> out;
  };
  // The 8-bit results fit rounding to the nearest 256 with ties upward, plus 128, capped at 255:
  // -128 gives 128, -129 gives 127, and 32767 gives 255 rather than 256. To 16 bits is (b - 128) *
  // 256, so 255 gives 32512. In 8-bit mono the rounding depends on the output position: the pair
  // 10, 11 gives 10 as output 0 and 11 as output 1.
  const Case cases[] = {
      {"to 8 bits", ConvertSoundTo8Bits, {16, 1, 22050}, {0, -32768, 32767, -128, -129, 127, 128, 32639},
       {8, 1, 22050}, {128, 0, 255, 128, 127, 128, 129, 255}},
      {"stereo to 8 bits", ConvertSoundTo8Bits, {16, 2, 11025}, {256, -256}, {8, 2, 11025}, {129, 127}},
      {"to 16 bits", ConvertSoundTo16Bits, {8, 1, 22050}, {128, 255, 0, 1}, {16, 1, 22050},
       {0, 32512, -32768, -32512}},
      {"8-bit to stereo", ConvertSoundToStereo, {8, 1, 8000}, {1, 2, 3}, {8, 2, 8000}, {1, 1, 2, 2, 3, 3}},
      {"16-bit to stereo", ConvertSoundToStereo, {16, 1, 8000}, {-5, 7}, {16, 2, 8000}, {-5, -5, 7, 7}},
      // 16 bits: the mean toward zero.
      {"16-bit to mono", ConvertSoundToMono, {16, 2, 22050},
       {3, 4, -3, -4, -32768, -32768, 32767, 32767, 1, -2},
       {16, 1, 22050}, {3, -3, -32768, 32767, 0}},
      // 8 bits: odd output samples round up.
      {"8-bit to mono", ConvertSoundToMono, {8, 2, 22050}, {10, 11, 10, 11, 0, 1, 0, 1, 255, 254},
       {8, 1, 22050}, {10, 11, 0, 1, 254}},
  };
  for (const Case& c : cases) {
    SoundValue sound = Pcm(c.from.bits, c.from.channels, c.from.rate, c.in);
    c.convert(sound);
    ExpectSound(sound, c.to, c.out, c.what);
  }
}

TEST(SoundConversion, PartialSamplesAndFramesAreDropped) {
  SoundValue sound = Pcm(16, 1, 22050, {1000});
  sound.MutableBody().size = 1;  // half a 16-bit sample
  ConvertSoundTo8Bits(sound);
  EXPECT_EQ(sound.size(), 0);

  // The first frame gives (10 + 20) / 2 = 15; the 30 has no partner for the second channel.
  SoundValue stereo = Pcm(16, 2, 22050, {10, 20, 30});  // a frame and a half
  ConvertSoundToMono(stereo);
  ExpectSound(stereo, {16, 1, 22050}, {15}, "mono of a frame and a half");
}

TEST(SoundConversion, ASoundThatHasThePropertyKeepsItsBody) {
  struct Case {
    const char* what;
    void (*convert)(SoundValue&);
    Layout layout;
  };
  // Each layout already has what its conversion asks for. The lambdas capture nothing, so they
  // convert to the same plain function pointer type as the one-argument conversions.
  const Case cases[] = {
      {"8 bits", ConvertSoundTo8Bits, {8, 1, 22050}},
      {"16 bits", ConvertSoundTo16Bits, {16, 2, 22050}},
      {"stereo", ConvertSoundToStereo, {16, 2, 22050}},
      {"mono", ConvertSoundToMono, {8, 1, 22050}},
      {"PCM", ConvertSoundToPcm, {16, 1, 11025}},
      {"11025", [](SoundValue& s) { ResampleSoundTo(s, 11025); }, {16, 1, 11025}},
      {"speed 1", [](SoundValue& s) { ChangeSoundSpeed(s, 1); }, {8, 2, 44100}},
  };
  for (const Case& c : cases) {
    SoundValue sound = Pcm(c.layout.bits, c.layout.channels, c.layout.rate, {1, 2, 3, 4});
    // Copying the handle shares the body, so a conversion that needlessly rebuilt the sound would
    // part the two.
    const SoundValue before = sound;
    c.convert(sound);
    EXPECT_TRUE(sound.SameBody(before)) << c.what;
  }
}

TEST(SoundConversion, SpeedInterpolatesBetweenFrames) {
  struct Case {
    const char* what;
    Layout layout;
    std::vector<int> in;
    double factor;
    std::vector<int> out;
  };
  // Output frame i is taken at input position i * factor, and there are round(n / factor) frames:
  // at 0.5, three frames become six at positions 0, 0.5 up to 2.5. Ties fit rounding the step from
  // the left frame: from -1 to -4 half the step is -1.5, to even -2, which gives -3. A negative
  // factor first reverses the single samples, not the frames, which is why stereo channels swap.
  const Case cases[] = {
      {"speed 2 halves the size", {16, 1, 22050}, {0, 10, 20, 30, 40, 50}, 2, {0, 20, 40}},
      {"speed 0.5 interpolates; the last frame holds", {16, 1, 22050}, {0, 10, 20}, 0.5,
       {0, 5, 10, 15, 20, 20}},
      // Half-way values round to even.
      {"8-bit halves to even", {8, 1, 22050}, {0, 1}, 0.5, {0, 0, 1, 1}},
      {"8-bit halves to even, upwards", {8, 1, 22050}, {0, 3}, 0.5, {0, 2, 3, 3}},
      {"8-bit falling", {8, 1, 22050}, {200, 100}, 0.5, {200, 150, 100, 100}},
      {"16-bit halves to even", {16, 1, 22050}, {-1, -4}, 0.5, {-1, -3, -4, -4}},
      {"stereo keeps the channels apart", {16, 2, 22050}, {0, 100, 10, 200}, 0.5,
       {0, 100, 5, 150, 10, 200, 10, 200}},
      // round(7 / 3) = 2 frames, taken from frames 0 and 3.
      {"speed 3: the size rounds to whole frames", {8, 1, 22050}, {1, 2, 3, 4, 5, 6, 7}, 3, {1, 4}},
      {"speed -1 reverses", {8, 1, 22050}, {1, 2, 3}, -1, {3, 2, 1}},
      {"reversing swaps the channels", {16, 2, 22050}, {1, 2, 3, 4}, -1, {4, 3, 2, 1}},
      {"speed -2 reverses, then halves", {16, 1, 22050}, {0, 10, 20, 30}, -2, {30, 10}},
      {"not a number only reverses", {8, 1, 22050}, {1, 2, 3}, kNaN, {3, 2, 1}},
      {"a huge factor leaves nothing", {16, 1, 22050}, {7, 8, 9}, 1e12, {}},
  };
  for (const Case& c : cases) {
    SoundValue sound = Pcm(c.layout.bits, c.layout.channels, c.layout.rate, c.in);
    ChangeSoundSpeed(sound, c.factor);
    ExpectSound(sound, c.layout, c.out, c.what);
  }
}

TEST(SoundConversion, SpeedClampsTheFactorAndSizes) {
  // The factor is at least 0.00001: 4 bytes become 400000.
  SoundValue slow = Pcm(16, 1, 22050, {100, 200});
  ChangeSoundSpeed(slow, 1e-9);
  EXPECT_EQ(slow.size(), 400000);
  // Sample 50000 lies at input position 50000 * 0.00001 = 0.5.
  EXPECT_EQ(SamplesOf(slow)[50000], 150);  // half-way between the two frames
  // A size beyond the 32-bit range gives an empty sound of the same layout.
  SoundValue huge = Pcm(16, 2, 44100, std::vector<int>(50000, 1));
  // 50000 values are 100000 bytes; divided by 0.00001 that is 10^10, more than a signed 32-bit
  // size can hold.
  ChangeSoundSpeed(huge, 0.00001);
  ExpectSound(huge, {16, 2, 44100}, {}, "overflowing size");
  // An odd byte of a 16-bit sound stays at the end when reversed.
  SoundValue odd = Pcm(8, 1, 22050, {0x01, 0x02, 0x03, 0x04, 0x05});
  // Relabelling 5 single bytes as 16-bit gives two samples and a spare byte. The samples change
  // places but keep their inner byte order.
  odd.MutableBody().bits_per_sample = 16;
  ChangeSoundSpeed(odd, -1);
  EXPECT_EQ(std::vector<uint8_t>(odd.Data(), odd.Data() + 5),
            (std::vector<uint8_t>{0x03, 0x04, 0x01, 0x02, 0x05}));
  // Nothing to resample: the empty sound and a sound without a whole frame.
  SoundValue empty;
  ChangeSoundSpeed(empty, 2);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(SoundConversion, ResamplingKeepsTheDuration) {
  struct Case {
    Layout from;
    std::vector<int> in;
    int32_t rate;
    Layout to;
    std::vector<int> out;
  };
  // The speed factor is old rate / new rate. From 8000 to 11025, output frame 1 lies at 0.7256 and
  // gives 726, frame 4 at 2.9025 and gives 2902. In the last case the wanted 5 is raised to 10, so
  // the factor is 2 and two bytes become one.
  const Case cases[] = {
      {{16, 1, 44100}, {0, 100, 200, 300}, 22050, {16, 1, 22050}, {0, 200}},
      {{16, 1, 22050}, {0, 100}, 44100, {16, 1, 44100}, {0, 50, 100, 100}},
      {{8, 2, 22050}, {10, 20, 30, 40, 50, 60, 70, 80}, 11025, {8, 2, 11025}, {10, 20, 50, 60}},
      // 8000 to 11025: factor 0.7256..., 8 bytes become round(11.025) = 11, rounded down
      // to 5 frames.
      {{16, 1, 8000}, {0, 1000, 2000, 3000}, 11025, {16, 1, 11025}, {0, 726, 1451, 2177, 2902}},
      // The rate is limited to 10..1000000.
      {{8, 1, 20}, {0, 100}, 5, {8, 1, 10}, {0}},
  };
  for (const Case& c : cases) {
    SoundValue sound = Pcm(c.from.bits, c.from.channels, c.from.rate, c.in);
    ResampleSoundTo(sound, c.rate);
    ExpectSound(sound, c.to, c.out, std::to_string(c.from.rate) + " to " + std::to_string(c.rate));
  }
  // An empty sound takes the rate.
  SoundValue empty;
  // There is nothing to resample, but the rate still has to be stored, and in a body of its own,
  // since empty sounds share one.
  ResampleSoundTo(empty, 11025);
  EXPECT_EQ(empty.samples_per_second(), 11025);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(SoundValue().samples_per_second(), 22050);  // the shared empty body is untouched
}

TEST(SoundConversion, JoinBringsBothToOneFormat) {
  struct Case {
    const char* what;
    Layout a;
    std::vector<int> a_samples;
    Layout b;
    std::vector<int> b_samples;
    Layout joined;
    std::vector<int> out;
  };
  // The higher of the two rates picks the joint rate. In the mixed case 128, 255 first become 0,
  // 32512 and only then four frames 0, 16256, 32512, 32512; interpolating the 8-bit values first
  // would not give 16256. From 22101 to 44100 the second frame lies at 0.501, just past the tie,
  // so it reads 2 and not 1.
  const Case cases[] = {
      {"same format", {16, 1, 22050}, {1, 2}, {16, 1, 22050}, {3}, {16, 1, 22050}, {1, 2, 3}},
      // 8-bit mono at 22050 becomes 16-bit stereo, then 44100.
      {"8-bit mono 22050 and 16-bit stereo 44100", {8, 1, 22050}, {128, 255}, {16, 2, 44100}, {1, 2},
       {16, 2, 44100}, {0, 0, 16256, 16256, 32512, 32512, 32512, 32512, 1, 2}},
      {"the second operand is converted", {16, 2, 22050}, {5, 6}, {8, 1, 22050}, {129},
       {16, 2, 22050}, {5, 6, 256, 256}},
      {"up to 11050: 11025", {8, 1, 11050}, {1, 2}, {8, 1, 8000}, {9}, {8, 1, 11025},
       {1, 2, 9}},
      {"below 22101: 22050", {8, 1, 22100}, {1, 2}, {8, 1, 11025}, {9}, {8, 1, 22050},
       {1, 2, 9, 9}},
      {"22101 and more: 44100", {8, 1, 22101}, {1, 2}, {8, 1, 44100}, {9}, {8, 1, 44100},
       {1, 2, 2, 2, 9}},
  };
  for (const Case& c : cases) {
    SoundValue a = Pcm(c.a.bits, c.a.channels, c.a.rate, c.a_samples);
    SoundValue b = Pcm(c.b.bits, c.b.channels, c.b.rate, c.b_samples);
    AppendSound(a, b);
    ExpectSound(a, c.joined, c.out, c.what);
  }
  // The first sound is cut to whole frames before the second is appended.
  SoundValue three_bytes = Pcm(8, 1, 22050, {1, 2, 3});
  // The bytes 01 02 form 0x0201 and 03 is left over; if it were kept, it would shift the appended
  // sample by one byte.
  three_bytes.MutableBody().bits_per_sample = 16;
  SoundValue next = Pcm(16, 1, 22050, {-1});
  AppendSound(three_bytes, next);
  ExpectSound(three_bytes, {16, 1, 22050}, {0x0201, -1}, "cut to a whole frame");
}

TEST(SoundConversion, ToneSamples) {
  struct Case {
    double frequency;
    double seconds;
    int32_t samples;
  };
  // The duration becomes whole periods, round(frequency * seconds) with ties to even and at least
  // 1. The sample count is round(periods * 22050 / frequency), with the frequency limited to
  // 1..11025. So 2 Hz for 1.75 s is 3.5, hence 4 periods or 44100 samples, and 440 Hz without a
  // duration is round(50.11) = 50.
  const Case cases[] = {
      {1000, 1, 22050},    // 1000 whole periods
      {1000, -1, 22},      // at least one period: round(22.05)
      {-1000, 1, 22050},   // the frequency's magnitude
      {0, 1, 22050},       // frequencies below 1 give 1
      {0.4, 2, 44100},
      {20000, 1, 22050},   // at most 11025
      {2, 0.75, 22050},    // round(1.5) = 2 periods
      {2, 1.25, 22050},    // round(2.5) = 2 periods
      {2, 1.75, 44100},    // round(3.5) = 4 periods
      {3, 1, 22050},
      {7, 0.1, 3150},      // round(0.7) = 1 period
      {kNaN, 1, 0},        // no frequency, no sound
      {440, kNaN, 50},     // no duration: one period
  };
  for (const Case& c : cases) {
    SoundValue tone;
    MakeTone(tone, c.frequency, c.seconds);
    const std::string what = std::to_string(c.frequency) + " Hz, " + std::to_string(c.seconds) + " s";
    EXPECT_TRUE(tone.IsPcm()) << what;
    EXPECT_EQ(tone.bits_per_sample(), 16) << what;
    EXPECT_EQ(tone.channels(), 1) << what;
    EXPECT_EQ(tone.samples_per_second(), 22050) << what;
    EXPECT_EQ(tone.size(), c.samples * 2) << what;
  }
  // A quarter of the rate: the sine at quarter turns, counted down from n.
  SoundValue tone;
  // 22050 / 5512.5 is 4 samples a period, and the duration is 4 periods, hence 16 samples. Sample
  // 1 is the sine at 15 quarter turns, which is -1.
  MakeTone(tone, 5512.5, 4 / 5512.5);
  ExpectSound(tone, {16, 1, 22050},
              {0, -32767, 0, 32767, 0, -32767, 0, 32767, 0, -32767, 0, 32767, 0, -32767, 0, 32767},
              "5512.5 Hz");
  // 1000 Hz: sample i is round(32767 sin(2 pi 1000 (22050 - i) / 22050)).
  MakeTone(tone, 1000, 1);
  const std::vector<int> samples = SamplesOf(tone);
  // Samples 1 and 22049 lie one step on either side of a whole period, so they differ only in
  // sign.
  const struct {
    int index;
    int value;
  } known[] = {{0, 0}, {1, -9211}, {5, -32418}, {11, -233}, {22049, 9211}};
  for (const auto& k : known) EXPECT_EQ(samples[k.index], k.value) << "sample " << k.index;
}

TEST(SoundConversion, DurationFollowsTheFormat) {
  struct Case {
    const char* what;
    int32_t size;
    int32_t rate;
    int32_t tag;
    int32_t channels;
    int32_t bits;
    int32_t header;
    int32_t average_bytes;  // written at offset 8 of the header
    double seconds;
  };
  // The bytes after the header are divided by bytes per second. With no sample size, half a byte a
  // sample is assumed: 4000 bytes are 8000 samples, 4000 for each of two channels, so 0.5 s at
  // 8000. Tags 80 and 85 use the header's byte rate instead. Where the byte rate comes out as 0 or
  // negative, the expected 100 s for 100 bytes correspond to a rate of 1.
  const Case cases[] = {
      {"16-bit stereo", 176400, 44100, 1, 2, 16, 0, 0, 1},
      {"8-bit mono", 5512, 11024, 1, 1, 8, 0, 0, 0.5},
      {"4-bit coded: half a byte a sample", 20 + 2000, 8000, 0x11, 1, 4, 20, 0, 0.5},
      {"no sample size: the same", 20 + 4000, 8000, 0x31, 2, 0, 20, 0, 0.5},
      {"MPEG: the header's bytes per second", 30 + 16000, 44100, 85, 2, 0, 30, 32000, 0.5},
      {"MPEG without bytes per second", 30 + 100, 44100, 85, 2, 0, 30, 0, 100},
      {"tag 80 is MPEG too", 30 + 100, 44100, 80, 2, 0, 30, 200, 0.5},
      {"tag 96 is not", 30 + 22050, 44100, 96, 1, 0, 30, 200, 1},
      {"a negative sample size", 100, 8000, 1, 1, -8, 0, 0, 100},
  };
  for (const Case& c : cases) {
    static std::vector<std::vector<uint8_t>> kept;
    kept.emplace_back(static_cast<size_t>(c.size), 0);
    std::vector<uint8_t>* data = &kept.back();
    // Only a header of at least 12 bytes has room for the 4-byte field at offset 8.
    if (c.header >= 12) {
      for (int k = 0; k < 4; ++k) (*data)[8 + k] = static_cast<uint8_t>(c.average_bytes >> (8 * k));
    }
    SoundValue sound(SoundValue::NewStaticBody(c.size, c.rate, c.tag, c.channels, c.bits, c.header,
                                               data->data()));
    EXPECT_DOUBLE_EQ(SoundDuration(sound), c.seconds) << c.what;
  }
  EXPECT_EQ(SoundDuration(SoundValue()), 0);
}

TEST(SoundConversion, CodedSoundsDecodeToPcm) {
  struct Case {
    const char* name;
    int32_t channels;
    int32_t rate;
  };
  const Case cases[] = {{"ima-adpcm", 1, 8000}, {"ms-adpcm", 1, 8000}, {"a-law", 1, 8000},
                        {"u-law", 1, 8000},     {"gsm-full-rate", 1, 8000}, {"ima2", 2, 11025},
                        {"ms2", 2, 11025}};
  for (const Case& c : cases) {
    const test::WaveParts wave = test::WaveFixture(c.name);
    const std::vector<int16_t> expected = test::SoxSamples(c.name);
    SoundValue sound = Coded(wave);
    ASSERT_FALSE(sound.IsPcm()) << c.name;
    const std::vector<uint8_t> stored(sound.Data(), sound.Data() + sound.size());
    ConvertSoundToPcm(sound);
    ExpectSound(sound, {16, c.channels, c.rate}, std::vector<int>(expected.begin(), expected.end()),
                c.name);
    // Every conversion decodes first: to 8 bits goes through the same samples.
    SoundValue eight = Coded(wave);
    ConvertSoundTo8Bits(eight);
    std::vector<int> bytes;
    for (int16_t s : expected) bytes.push_back(SampleTo8Bits(s));
    ExpectSound(eight, {8, c.channels, c.rate}, bytes, std::string(c.name) + " to 8 bits");
    // The container's bytes are never written.
    SoundValue reversed = Coded(wave);
    // Taken before the change: afterwards the handle has another body, but the old bytes stay
    // readable because Coded keeps them for the whole run.
    const uint8_t* before = reversed.Data();
    ChangeSoundSpeed(reversed, -1);
    EXPECT_EQ(std::vector<uint8_t>(before, before + stored.size()), stored) << c.name;
  }
}

TEST(SoundConversion, UndecodableSoundsStayAsTheyAre) {
  const test::WaveParts ima = test::WaveFixture("ima-adpcm");
  test::WaveParts unknown = ima;
  // 34 12, low byte first, makes the format tag 0x1234, while the rest of the header stays valid.
  unknown.header[0] = 0x34;
  unknown.header[1] = 0x12;
  test::WaveParts short_header = ima;
  short_header.header.resize(16);
  for (const test::WaveParts* wave : {&unknown, &short_header}) {
    const SoundValue original = Coded(*wave);
    for (void (*convert)(SoundValue&) :
         {ConvertSoundToPcm, ConvertSoundTo8Bits, ConvertSoundTo16Bits, ConvertSoundToStereo,
          ConvertSoundToMono}) {
      SoundValue sound = original;
      convert(sound);
      EXPECT_TRUE(sound.SameBody(original));
    }
    SoundValue sound = original;
    // Both calls run on the same handle. When the data cannot be decoded, neither the rate nor the
    // speed may be applied, not even the reversal that -2 asks for.
    ResampleSoundTo(sound, 44100);
    ChangeSoundSpeed(sound, -2);
    EXPECT_TRUE(sound.SameBody(original));
    // Joined with it, a sound gains nothing, but is decoded itself.
    SoundValue first = Coded(ima);
    SoundValue second = original;
    AppendSound(first, second);
    EXPECT_TRUE(first.IsPcm());
    EXPECT_EQ(first.size(), 505 * 2);
  }
}

}  // namespace
}  // namespace kolvo
