// A coded stream fed in the engine's chunks decodes to the same samples as
// the whole stream at once, whatever the chunks cut.
#include "host/coded_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/sound_decoder.h"
#include "tests/support/wave_fixtures.h"

namespace kolvo {
namespace {

TEST(CodedChunks, ChunksDecodeLikeTheWholeStream) {
  struct Case {
    const char* fixture;
    size_t chunk;
  };
  // GSM blocks are 65 bytes and ADPCM ones 256: chunks that cut blocks
  // carry the rest to the next one.
  const Case cases[] = {{"gsm-full-rate", 1000}, {"gsm-full-rate", 65}, {"gsm-long", 1000},
                        {"gsm-long", 16384 % 1000 + 65 * 3}, {"ima-adpcm", 300}, {"mp3", 5000},
                        {"mp3", 700},
                        {"ms2", 777},            {"a-law", 99},         {"u-law", 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const test::WaveParts wave = test::WaveFixture(c.fixture);
    ASSERT_FALSE(wave.data.empty());
    std::vector<uint8_t> whole;
    int32_t rate = 0;
    ASSERT_TRUE(DecodeCodedSound(wave.header.data(), wave.header.size(), wave.data.data(),
                                 wave.data.size(), 2, 16, 1 << 30, &whole, &rate));
    CodedChunks chunks;
    ASSERT_TRUE(chunks.Start(wave.header.data(), wave.header.size()));
    EXPECT_EQ(chunks.samples_per_second(), static_cast<uint32_t>(rate));
    std::vector<uint8_t> pieces;
    for (size_t at = 0; at < wave.data.size(); at += c.chunk) {
      const size_t n = std::min(c.chunk, wave.data.size() - at);
      const std::vector<uint8_t> out = chunks.Decode(wave.data.data() + at, n);
      pieces.insert(pieces.end(), out.begin(), out.end());
    }
    EXPECT_EQ(pieces.size(), whole.size());
    EXPECT_TRUE(pieces == whole);
  }
}

// A looped sound sends its stream again from the first byte: each pass
// decodes as the stream does alone.
TEST(CodedChunks, ALoopStartsANewPass) {
  for (const char* fixture : {"mp3", "gsm-long", "ima-adpcm"}) {
    SCOPED_TRACE(fixture);
    const test::WaveParts wave = test::WaveFixture(fixture);
    std::vector<uint8_t> whole;
    int32_t rate = 0;
    ASSERT_TRUE(DecodeCodedSound(wave.header.data(), wave.header.size(), wave.data.data(),
                                 wave.data.size(), 2, 16, 1 << 30, &whole, &rate));
    CodedChunks chunks;
    ASSERT_TRUE(chunks.Start(wave.header.data(), wave.header.size()));
    std::vector<uint8_t> passes;
    for (int pass = 0; pass < 3; ++pass) {
      const std::vector<uint8_t> out = chunks.Decode(wave.data.data(), wave.data.size());
      passes.insert(passes.end(), out.begin(), out.end());
    }
    std::vector<uint8_t> expected;
    for (int pass = 0; pass < 3; ++pass) expected.insert(expected.end(), whole.begin(), whole.end());
    EXPECT_EQ(passes.size(), expected.size());
    EXPECT_TRUE(passes == expected);
  }
}

TEST(CodedChunks, FormatsThatCannotBeDecodedDoNotStart) {
  // An unknown tag, and PCM (which needs no decoding).
  const uint8_t unknown[18] = {0x34, 0x12, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0};
  const uint8_t pcm[18] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 0, 0};
  CodedChunks chunks;
  EXPECT_FALSE(chunks.Start(unknown, sizeof unknown));
  EXPECT_FALSE(chunks.Start(pcm, sizeof pcm));
}

}  // namespace
}  // namespace kolvo
