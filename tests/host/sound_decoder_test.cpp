/*
 * Decodes coded WAVE sounds to PCM and holds the result against samples that sox made of the same
 * fixtures. DecodeCodedSound takes a format header and its data apart and fills a byte vector in
 * the layout asked for, while SoundDecoder opens a whole file and is read and rewound by frames.
 * Lossless comparisons are exact, wide samples may differ by one step, and MPEG layer 3 is judged
 * by loudness and pitch. The remaining tests cover layout conversion, the byte limit, refused
 * headers and data cut short.
 */
#include "host/sound_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/wave_fixtures.h"

namespace kolvo {
namespace {

using test::Samples16;
using test::SoxSamples;
using test::WaveFixture;
using test::WaveParts;

// Passes a fixture's two parts on to DecodeCodedSound. The default limit of 1 << 30 bytes is far
// above what the fixtures need, so only a test that gives its own limit meets it.
bool Decode(const WaveParts& wave, int32_t channels, int32_t bits, std::vector<uint8_t>* pcm,
            int32_t* rate, size_t max_bytes = 1 << 30) {
  return DecodeCodedSound(wave.header.data(), wave.header.size(), wave.data.data(),
                          wave.data.size(), channels, bits, max_bytes, pcm, rate);
}

// Each coded format decodes to exactly the samples another decoder (sox)
// makes of it, at the file's own rate and channels.
TEST(SoundDecoder, CodedFormatsDecodeToTheSamplesOfAnotherDecoder) {
  struct Case {
    const char* name;
    uint16_t tag;
    int32_t channels;
    int32_t rate;
  };
  const Case cases[] = {
      {"ima-adpcm", 0x11, 1, 8000}, {"ms-adpcm", 2, 1, 8000},  {"a-law", 6, 1, 8000},
      {"u-law", 7, 1, 8000},        {"gsm-full-rate", 0x31, 1, 8000},
      {"ima2", 0x11, 2, 11025},     {"ms2", 2, 2, 11025},
  };
  for (const Case& c : cases) {
    const WaveParts wave = WaveFixture(c.name);
    // Guards the fixture itself: a file stored in another format would otherwise pass without
    // testing the decoder named here.
    ASSERT_EQ(wave.format_tag(), c.tag) << c.name;
    std::vector<uint8_t> pcm;
    int32_t rate = 0;
    ASSERT_TRUE(Decode(wave, c.channels, 16, &pcm, &rate)) << c.name;
    EXPECT_EQ(rate, c.rate) << c.name;
    // The output layout matches the source's channels, so no mixing step stands between the
    // decoder and the comparison.
    EXPECT_EQ(Samples16(pcm), SoxSamples(c.name)) << c.name;
  }
}

// MPEG layer 3 in WAVE (written by libsndfile's encoder, half a second of a
// 441 Hz sine at amplitude 10000): lossy, so its loudness and pitch are
// checked, not its samples.
TEST(SoundDecoder, MpegLayer3InWaveDecodes) {
  const WaveParts wave = WaveFixture("mp3");
  ASSERT_EQ(wave.format_tag(), 0x55);
  std::vector<uint8_t> pcm;
  int32_t rate = 0;
  ASSERT_TRUE(Decode(wave, 1, 16, &pcm, &rate));
  EXPECT_EQ(rate, 22050);
  const std::vector<int16_t> samples = Samples16(pcm);
  // Layer 3 is coded in whole frames, so the length may differ from the source's 11025 samples.
  // The lower bound, 9873, also keeps the loop below in range: it reads up to samples[8268].
  ASSERT_GE(samples.size(), 11025u - 1152u);
  ASSERT_LE(samples.size(), 11025u + 2304u);
  // The middle quarter second: 110 periods, an RMS of 10000 / sqrt(2).
  double squares = 0;
  int crossings = 0;
  const size_t from = 2756, to = 2756 + 5512;
  for (size_t i = from; i < to; ++i) {
    squares += static_cast<double>(samples[i]) * samples[i];
    // Counts sign changes between neighbours. A sine has two in a period, so 441 Hz over a quarter
    // second gives about 2 * 110 = 220.
    if ((samples[i] < 0) != (samples[i + 1] < 0)) ++crossings;
  }
  const double rms = std::sqrt(squares / static_cast<double>(to - from));
  // A tolerance of about 10 percent leaves room for the lossy coding.
  EXPECT_NEAR(rms, 7071, 700);
  EXPECT_NEAR(crossings, 220, 6);
}

// Programs may carry PCM in an extensible header or floating-point samples
// as coded data: they decode like any other format.
TEST(SoundDecoder, ExtensibleAndFloatingPointDataDecodeToo) {
  for (const char* name : {"p24", "fl"}) {
    const WaveParts wave = WaveFixture(name);
    // Tag 1 is plain PCM, which DecodeCodedSound refuses, so the fixtures must carry another tag.
    ASSERT_NE(wave.format_tag(), 1) << name;
    std::vector<uint8_t> pcm;
    int32_t rate = 0;
    ASSERT_TRUE(Decode(wave, wave.channels(), 16, &pcm, &rate)) << name;
    EXPECT_EQ(rate, 8000) << name;
    const std::vector<int16_t> got = Samples16(pcm);
    const std::vector<int16_t> expected = SoxSamples(name);
    // Has to stop the test on a mismatch, since the loop indexes both vectors by the size of one.
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_LE(std::abs(got[i] - expected[i]), 1) << name << " sample " << i;
    }
  }
}

TEST(SoundDecoder, LayoutsOtherThanTheSourcesAreDerivedFromItsSamples) {
  const std::vector<int16_t> stereo = SoxSamples("ima2");
  const std::vector<int16_t> mono = SoxSamples("ima-adpcm");
  std::vector<uint8_t> pcm;
  int32_t rate = 0;

  // Stereo to mono: the mean of the two sides, truncated toward zero.
  ASSERT_TRUE(Decode(WaveFixture("ima2"), 1, 16, &pcm, &rate));
  const std::vector<int16_t> mixed = Samples16(pcm);
  ASSERT_EQ(mixed.size() * 2, stereo.size());
  for (size_t i = 0; i < mixed.size(); ++i) {
    // The sum is computed as int and cannot overflow 16 bits. Division truncates: sides of -1 and
    // -2 give -3 / 2 = -1, where a shift would give -2.
    ASSERT_EQ(mixed[i], (stereo[2 * i] + stereo[2 * i + 1]) / 2) << i;
  }
  // Mono to stereo: each sample on both sides.
  ASSERT_TRUE(Decode(WaveFixture("ima-adpcm"), 2, 16, &pcm, &rate));
  const std::vector<int16_t> doubled = Samples16(pcm);
  ASSERT_EQ(doubled.size(), mono.size() * 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    ASSERT_EQ(doubled[2 * i], mono[i]) << i;
    ASSERT_EQ(doubled[2 * i + 1], mono[i]) << i;
  }
  // 8 bits: each 16-bit sample through the byte rule.
  ASSERT_TRUE(Decode(WaveFixture("ima-adpcm"), 1, 8, &pcm, &rate));
  ASSERT_EQ(pcm.size(), mono.size());
  // The output is one byte a sample here, so pcm is compared directly and not through Samples16.
  for (size_t i = 0; i < mono.size(); ++i) ASSERT_EQ(pcm[i], SampleTo8Bits(mono[i])) << i;
}

// The cases fit (sample + 32768 + 128) / 256, rounded down and capped at 255. For -128 that is
// 32768 / 256 = 128, and for -129 it is 32767 / 256, so 127. From 32640 on the quotient reaches
// 256 and the cap is needed.
TEST(SoundDecoder, ByteRuleRoundsHalvesUpAndLimitsTo255) {
  const struct {
    int32_t sample;
    uint8_t byte;
  } cases[] = {{0, 128}, {-32768, 0}, {32767, 255}, {-128, 128}, {-129, 127},
               {127, 128}, {128, 129}, {32640, 255}, {32639, 255}, {32511, 255}, {32383, 254}};
  for (const auto& c : cases) EXPECT_EQ(SampleTo8Bits(c.sample), c.byte) << c.sample;
}

TEST(SoundDecoder, OutputStopsAtTheByteLimit) {
  std::vector<uint8_t> pcm;
  int32_t rate = 0;
  // A stereo frame of 16-bit samples takes 4 bytes, so a limit of 101 leaves room for 25 frames:
  // 100 bytes or 50 samples.
  ASSERT_TRUE(Decode(WaveFixture("ms2"), 2, 16, &pcm, &rate, 101));
  EXPECT_EQ(pcm.size(), 100u);  // whole frames only
  const std::vector<int16_t> all = SoxSamples("ms2");
  EXPECT_EQ(Samples16(pcm), std::vector<int16_t>(all.begin(), all.begin() + 50));
}

TEST(SoundDecoder, RefusesWhatItCannotDecode) {
  const WaveParts ima = WaveFixture("ima-adpcm");
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
    int32_t channels;
    int32_t bits;
  };
  std::vector<uint8_t> unknown_tag = ima.header;
  // The tag is stored low byte first, so these two bytes make 0x1234.
  unknown_tag[0] = 0x34;
  unknown_tag[1] = 0x12;
  std::vector<uint8_t> pcm_tag = ima.header;
  pcm_tag[0] = 1;
  pcm_tag[1] = 0;
  std::vector<uint8_t> short_extra = ima.header;
  // The fixed part of the header is 18 bytes, so 19 leaves one extra byte where two are announced.
  short_extra.resize(19);  // its extra-bytes count claims 2
  const Case cases[] = {
      {"an unknown format tag", unknown_tag, 1, 16},
      {"plain PCM", pcm_tag, 1, 16},
      {"a header shorter than its extra bytes", short_extra, 1, 16},
      {"a header of 17 bytes", std::vector<uint8_t>(ima.header.begin(), ima.header.begin() + 17), 1, 16},
      {"three output channels", ima.header, 3, 16},
      {"12 output bits", ima.header, 1, 12},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so the check for an empty vector proves that a refused call clears old
    // output.
    std::vector<uint8_t> pcm = {1, 2, 3};
    int32_t rate = -1;
    EXPECT_FALSE(DecodeCodedSound(c.header.data(), c.header.size(), ima.data.data(),
                                  ima.data.size(), c.channels, c.bits, 1 << 20, &pcm, &rate))
        << c.what;
    EXPECT_TRUE(pcm.empty()) << c.what;
  }
}

TEST(SoundDecoder, StreamsCutShortDecodeAsFarAsTheyGo) {
  // Two blocks of 505 stereo frames; a block cut short is left out, and an
  // empty stream decodes to nothing.
  const WaveParts ima = WaveFixture("ima2");
  const std::vector<int16_t> all = SoxSamples("ima2");
  ASSERT_EQ(ima.data.size(), 1024u);
  // Each block is 512 bytes. Its two 4-byte channel headers hold the first frame and the other 504
  // bytes hold 1008 four-bit samples, 504 frames, which makes 505. With 1023 bytes the second
  // block lacks one byte and is dropped whole.
  const struct {
    size_t keep;
    size_t min_frames;
    size_t max_frames;
  } cases[] = {{0, 0, 0}, {512, 505, 505}, {612, 505, 505}, {1023, 505, 505}, {1024, 1010, 1010}};
  for (const auto& c : cases) {
    std::vector<uint8_t> pcm;
    int32_t rate = 0;
    ASSERT_TRUE(DecodeCodedSound(ima.header.data(), ima.header.size(), ima.data.data(), c.keep, 2,
                                 16, 1 << 20, &pcm, &rate))
        << c.keep;
    const std::vector<int16_t> got = Samples16(pcm);
    EXPECT_GE(got.size(), 2 * c.min_frames) << c.keep;
    // Has to stop the test when it fails: the next line forms an iterator got.size() samples into
    // all, which must not pass its end.
    ASSERT_LE(got.size(), 2 * c.max_frames) << c.keep;
    EXPECT_EQ(got, std::vector<int16_t>(all.begin(), all.begin() + got.size())) << c.keep;
  }
}

TEST(SoundDecoder, WholeFilesOpenInAnyFormatTheLibraryReads) {
  struct Case {
    const char* name;
    int32_t channels;
    int32_t bits;
    int tolerance;  // sox and the library scale wide samples a little differently
  };
  // Floating-point data reports 0 source bits. A-law reports 8 but is not 8-bit PCM, so the flag
  // checked below must stay false for it as well.
  const Case cases[] = {{"p24", 1, 24, 1}, {"fl", 2, 0, 1}, {"a-law", 1, 8, 0}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = test::ReadBytes(test::SoundFixturePath(std::string(c.name) + ".wav"));
    auto decoder = SoundDecoder::OpenFile(file.data(), file.size());
    ASSERT_NE(decoder, nullptr) << c.name;
    EXPECT_EQ(decoder->channels(), c.channels) << c.name;
    EXPECT_EQ(decoder->source_bits(), c.bits) << c.name;
    EXPECT_FALSE(decoder->source_is_8_bit_pcm()) << c.name;
    const std::vector<int16_t> expected = SoxSamples(c.name);
    ASSERT_EQ(decoder->frames() * c.channels, static_cast<int64_t>(expected.size())) << c.name;
    std::vector<uint8_t> pcm(expected.size() * 2);
    // Read counts in frames, not bytes or samples; the buffer holds two bytes for each sample of
    // each channel.
    ASSERT_EQ(decoder->Read(c.channels, 16, pcm.data(), decoder->frames()), decoder->frames());
    const std::vector<int16_t> got = Samples16(pcm);
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_LE(std::abs(got[i] - expected[i]), c.tolerance) << c.name << " sample " << i;
    }
    // Back to the start: the same samples again.
    ASSERT_TRUE(decoder->Seek(0));
    // A fresh buffer of zeros, so a Read that delivered nothing after the seek could not pass as a
    // repeat.
    std::vector<uint8_t> again(pcm.size());
    decoder->Read(c.channels, 16, again.data(), decoder->frames());
    EXPECT_EQ(again, pcm) << c.name;
  }
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
  EXPECT_EQ(SoundDecoder::OpenFile(text.data(), text.size()), nullptr);
}

}  // namespace
}  // namespace kolvo
