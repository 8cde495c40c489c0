// The engine against a device that records what it is given and whose
// blocks finish when the test says so.
#include "sound/sound_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "input/message_loop.h"

namespace kolvo {
namespace {

class RecordingDevice : public WaveDevice {
 public:
  bool Open(const uint8_t* format, size_t size) override {
    ++opens;
    if (refuse) return false;
    open = true;
    this->format.assign(format, format + size);
    for (bool& d : done) d = true;
    return true;
  }
  bool IsOpen() const override { return open; }
  bool Write(int slot, const uint8_t* data, size_t size) override {
    if (!open) return false;
    done[slot] = false;
    writes.push_back({slot, std::vector<uint8_t>(data, data + size)});
    return true;
  }
  bool Done(int slot) override { return done[slot]; }
  void Reset() override {
    for (bool& d : done) d = true;
  }
  void Pause() override { paused = true; }
  void Restart() override { paused = false; }
  uint64_t Position() override { return position; }
  void Close() override { open = false; }

  // The frames of write `k` as left, right pairs.
  std::vector<int16_t> Frames(size_t k) const {
    std::vector<int16_t> frames(writes[k].bytes.size() / 2);
    std::memcpy(frames.data(), writes[k].bytes.data(), writes[k].bytes.size());
    return frames;
  }
  void FinishAll() {
    for (bool& d : done) d = true;
  }

  struct Write_ {
    int slot;
    std::vector<uint8_t> bytes;
  };
  std::vector<Write_> writes;
  std::vector<uint8_t> format;
  bool done[kWaveSlots] = {true, true, true};
  bool open = false;
  bool refuse = false;
  bool paused = false;
  int opens = 0;
  uint64_t position = 0;
};

RecordingDevice* g_device = nullptr;
WaveDevice* TestDevice() { return g_device; }

// A PCM sound made from sample values (bytes for 8 bits).
SoundValue Pcm(int rate, int channels, int bits, const std::vector<int>& samples) {
  const int size = static_cast<int>(samples.size()) * bits / 8;
  SoundBody* body = SoundValue::NewBody(size);
  body->samples_per_second = rate;
  body->channels = static_cast<int16_t>(channels);
  body->bits_per_sample = static_cast<int16_t>(bits);
  for (size_t i = 0; i < samples.size(); ++i) {
    if (bits == 8) {
      body->data[i] = static_cast<uint8_t>(samples[i]);
    } else {
      const uint16_t v = static_cast<uint16_t>(samples[i]);
      body->data[2 * i] = static_cast<uint8_t>(v);
      body->data[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
  SoundValue sound;
  sound.Attach(body);
  return sound;
}

// A compressed sound: a format header with tag `tag`, then `data_bytes` bytes.
SoundValue Compressed(int tag, int data_bytes) {
  const int header = 18;
  SoundBody* body = SoundValue::NewBody(header + data_bytes);
  std::memset(body->data, 0, static_cast<size_t>(header + data_bytes));
  body->data[0] = static_cast<uint8_t>(tag);
  body->data[2] = 1;
  body->format_tag = tag;
  body->samples_per_second = 22050;
  body->channels = 1;
  body->bits_per_sample = 4;
  body->header_size = header;
  SoundValue sound;
  sound.Attach(body);
  return sound;
}

class SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(memory::Initialise());
    device_ = RecordingDevice();
    g_device = &device_;
    SetWaveDeviceProvider(TestDevice);
    CreateSoundChannels();
    StopAllSound();
    SoundEngine.mixer_mode = false;
    SoundEngine.reopen_delay = 0;
    SoundEngine.channel_tag = 0;
    PauseFlag = false;
  }
  void TearDown() override {
    StopAllSound();
    SetWaveDeviceProvider(nullptr);
  }

  // The frames of the first block the next service mixes.
  std::vector<int16_t> MixOnce() {
    const size_t before = device_.writes.size();
    ServiceSound();
    EXPECT_GT(device_.writes.size(), before);
    return device_.writes.size() > before ? device_.Frames(before) : std::vector<int16_t>{};
  }

  RecordingDevice device_;
};

struct Play {
  SoundValue sound;
  double volume = 1;
  double balance = 0;
  double speed = 1;
};

struct MixCase {
  const char* name;
  std::vector<Play> plays;
  std::vector<int16_t> expected;  // the first frames, left and right
};

TEST_F(SoundEngineTest, MixesSoundsWithGainsBalanceAndSpeed) {
  const SoundValue mono16 = Pcm(22050, 1, 16, {1000, -2000, 3001, 5});
  const SoundValue other16 = Pcm(22050, 1, 16, {100, 100, 100, 100});
  const SoundValue loud_a = Pcm(22050, 1, 16, {30000, -30000, 20000});
  const SoundValue loud_b = Pcm(22050, 1, 16, {10000, -10000, 20000});
  const SoundValue stereo16 = Pcm(22050, 2, 16, {1000, -1000, 2000, -2000});
  const SoundValue mono8 = Pcm(22050, 1, 8, {0, 128, 255, 129});
  const SoundValue stereo8 = Pcm(22050, 2, 8, {255, 0, 130, 126});
  const SoundValue fast16 = Pcm(44100, 1, 16, {1, 2, 3, 4, 5, 6, 7, 8});
  const std::vector<MixCase> cases = {
      {"full volume mono feeds both sides",
       {{mono16}},
       {1000, 1000, -2000, -2000, 3001, 3001, 5, 5, 0, 0}},
      // 0.5 x 3001 = 1500.5 and 0.5 x 5 = 2.5 round to even.
      {"half volume rounds to even",
       {{mono16, 0.5}},
       {500, 500, -1000, -1000, 1500, 1500, 2, 2, 0, 0}},
      {"balance right halves the left side",
       {{mono16, 1, 0.5}},
       {500, 1000, -1000, -2000, 1500, 3001, 2, 5}},
      {"balance -1 silences the right side, volume 2 acts as 1",
       {{mono16, 2, -1}},
       {1000, 0, -2000, 0, 3001, 0, 5, 0}},
      {"balance 1 silences the left side",
       {{mono16, -1, 1}},
       {0, 1000, 0, -2000, 0, 3001, 0, 5}},
      {"two sounds add",
       {{mono16, 1, 0.5}, {other16, 0.5, -0.5}},
       {550, 1025, -950, -1975, 1550, 3026, 52, 30, 0, 0}},
      {"sums clip at 32767 and -32767",
       {{loud_a}, {loud_b}},
       {32767, 32767, -32767, -32767, 32767, 32767, 0, 0}},
      {"16-bit stereo keeps its sides",
       {{stereo16, 1, 0.5}},
       {500, -1000, 1000, -2000, 0, 0}},
      {"8-bit samples centre on 128",
       {{mono8}},
       {-32768 + 1, -32768 + 1, 0, 0, 32512, 32512, 256, 256, 0, 0}},
      {"8-bit stereo",
       {{stereo8}},
       {32512, -32767, 512, -512, 0, 0}},
      // Two bytes of a 44100 Hz source per output frame: every other sample.
      {"a 44100 Hz source skips every other sample",
       {{fast16}},
       {1, 1, 3, 3, 5, 5, 7, 7, 0, 0}},
      // Step 0.685 samples: positions 0, 1.37, 2.74, 4.11, 5.48 bytes.
      {"speed 1.37 on a 22050 Hz source",
       {{Pcm(22050, 1, 16, {10, 20, 30, 40}), 1, 0, 0.685}},
       {10, 10, 10, 10, 20, 20, 30, 30, 30, 30}},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    StopAllSound();
    device_ = RecordingDevice();
    for (const Play& p : c.plays) PlaySound(p.sound, p.volume, p.balance, p.speed, 1, true);
    const std::vector<int16_t> block = MixOnce();
    ASSERT_EQ(block.size(), static_cast<size_t>(kMixBlockFrames * 2));
    const std::vector<int16_t> head(block.begin(), block.begin() + c.expected.size());
    EXPECT_EQ(head, c.expected);
  }
}

TEST_F(SoundEngineTest, OutputFormatIsPcmStereo22050) {
  PlaySound(Pcm(22050, 1, 16, {1, 2}), 1, 0, 1, 1, true);
  const std::vector<uint8_t> expected = {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58,
                                         1, 0, 4, 0, 16,   0,    0, 0};
  EXPECT_EQ(device_.format, expected);
  // All three blocks are written on the first service.
  ServiceSound();
  ASSERT_EQ(device_.writes.size(), 3u);
  for (int h = 0; h < 3; ++h) {
    EXPECT_EQ(device_.writes[h].slot, h);
    EXPECT_EQ(device_.writes[h].bytes.size(), static_cast<size_t>(kMixBlockBytes));
  }
}

struct LoopCase {
  const char* name;
  int32_t loops;
  int plays_heard;  // in the first block; -1: the whole block and still active
};

TEST_F(SoundEngineTest, LoopsCountAndOutOfRangeLoopsPlayForEver) {
  const std::vector<LoopCase> cases = {
      {"one loop", 1, 1},
      {"three loops", 3, 3},
      {"100000 is still counted", 100000, -1},
      {"0 plays for ever", 0, -1},
      {"negative plays for ever", -5, -1},
      {"above 100000 plays for ever", 100001, -1},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    StopAllSound();
    device_ = RecordingDevice();
    PlaySound(Pcm(22050, 1, 16, {7, 8, 9}), 1, 0, 1, c.loops, true);
    const std::vector<int16_t> block = MixOnce();
    const int heard = c.plays_heard < 0 ? kMixBlockFrames : c.plays_heard * 3;
    for (int j = 0; j < kMixBlockFrames; ++j) {
      const int16_t want = j < heard ? static_cast<int16_t>(7 + j % 3) : 0;
      ASSERT_EQ(block[2 * j], want) << "frame " << j;
    }
    EXPECT_EQ(SoundEngine.active_channels, c.plays_heard < 0 ? 1 : 0);
    // The service mixed three blocks: 4096 whole plays of 3 frames.
    if (c.loops == 0) {
      EXPECT_EQ(SoundEngine.channels[0].loops, kEndlessLoops - 4096);
    }
  }
}

TEST_F(SoundEngineTest, PlayingAgainReusesTheChannelAndRestartFalseKeepsThePosition) {
  const SoundValue sound = Pcm(22050, 1, 16, std::vector<int>(40000, 1000));
  PlaySound(sound, 1, 0, 1, 1, true);
  MixOnce();  // three blocks of 4096 frames, 2 bytes each
  EXPECT_DOUBLE_EQ(SoundEngine.channels[0].position, 6.0 * kMixBlockFrames);
  // Same sound, same tag: the same channel, new volume, position kept.
  PlaySound(sound, 0.5, 0, 1, 1, false);
  EXPECT_EQ(SoundEngine.active_channels, 1);
  device_.FinishAll();
  device_.writes.clear();
  const std::vector<int16_t> block = MixOnce();
  EXPECT_EQ(block[0], 500);
  EXPECT_DOUBLE_EQ(SoundEngine.channels[0].position, 12.0 * kMixBlockFrames);
  // Restart true goes back to the start.
  PlaySound(sound, 1, 0, 1, 1, true);
  EXPECT_EQ(SoundEngine.channels[0].position, 0.0);
  EXPECT_EQ(SoundEngine.active_channels, 1);
}

TEST_F(SoundEngineTest, TwoTagsGiveTwoChannelsAndStopAndPlayingSeeTheTag) {
  const SoundValue sound = Pcm(22050, 1, 16, std::vector<int>(40000, 1000));
  SetChannelTag(1);
  PlaySound(sound, 1, 0, 1, 1, true);
  SetChannelTag(2);
  PlaySound(sound, 1, 0, 1, 1, true);
  EXPECT_EQ(SoundEngine.active_channels, 2);
  EXPECT_EQ(SoundEngine.channels[0].tag, 1);
  EXPECT_EQ(SoundEngine.channels[1].tag, 2);
  const std::vector<int16_t> block = MixOnce();
  EXPECT_EQ(block[0], 2000);
  StopSound(sound);  // tag 2
  EXPECT_EQ(SoundEngine.active_channels, 1);
  EXPECT_FALSE(SoundPlaying(&sound));
  SetChannelTag(1);
  EXPECT_TRUE(SoundPlaying(&sound));
  EXPECT_TRUE(SoundPlaying(nullptr));
  // The tag keeps 16 bits.
  SetChannelTag(65537);
  EXPECT_EQ(SoundEngine.channel_tag, 1);
}

TEST_F(SoundEngineTest, TheSoundAfterAll1024ReplacesTheChannelWithFewestBytesLeft) {
  std::vector<SoundValue> sounds;
  for (int i = 0; i < kSoundChannelCount; ++i) {
    // Channel 700 is the shortest: 40 bytes, the others 400.
    sounds.push_back(Pcm(22050, 1, 16, std::vector<int>(i == 700 ? 20 : 200, 1)));
    PlaySound(sounds.back(), 1, 0, 1, 0, true);
  }
  EXPECT_EQ(SoundEngine.active_channels, kSoundChannelCount);
  // Move channel 3 on so that it has fewer bytes left than channel 700.
  SoundEngine.channels[3].position = 380.4;
  const SoundValue extra = Pcm(22050, 1, 16, {5, 5});
  PlaySound(extra, 1, 0, 1, 1, true);
  EXPECT_EQ(SoundEngine.active_channels, kSoundChannelCount);
  EXPECT_TRUE(SoundEngine.channels[3].sound.SameBody(extra));
  EXPECT_EQ(SoundEngine.channels[3].position, 0.0);
  EXPECT_FALSE(SoundPlaying(&sounds[3]));
  EXPECT_TRUE(SoundPlaying(&sounds[700]));
}

TEST_F(SoundEngineTest, ACompressedSoundStopsThePcmSoundsAndOpensInItsOwnFormat) {
  const SoundValue pcm = Pcm(22050, 1, 16, std::vector<int>(40000, 1));
  PlaySound(pcm, 1, 0, 1, 1, true);
  ServiceSound();
  ASSERT_TRUE(SoundPlaying(&pcm));
  const SoundValue packed = Compressed(17, 40000);
  PlaySound(packed, 1, 0, 1, 2, true);
  EXPECT_FALSE(SoundEngine.mixer_mode);
  EXPECT_EQ(SoundEngine.active_channels, 0);
  EXPECT_FALSE(SoundPlaying(&pcm));
  EXPECT_TRUE(SoundPlaying(&packed));
  EXPECT_EQ(device_.format.size(), 18u);
  EXPECT_EQ(device_.format[0], 17);
  // Rate channels x rate / 2 = 11025; chunks of 16384, the smallest
  // multiple of 1024 that reaches 16384.
  EXPECT_EQ(SoundEngine.direct_rate, 11025);
  EXPECT_EQ(SoundEngine.direct_chunk, 16384);
  device_.writes.clear();
  ServiceSound();
  ASSERT_EQ(device_.writes.size(), 3u);
  EXPECT_EQ(device_.writes[0].bytes.size(), 16384u);
  EXPECT_EQ(device_.writes[1].bytes.size(), 16384u);
  EXPECT_EQ(device_.writes[2].bytes.size(), 40000u - 32768u);
  // The second pass starts again from the first byte after the header.
  device_.FinishAll();
  ServiceSound();
  EXPECT_EQ(device_.writes.size(), 6u);
  EXPECT_EQ(SoundEngine.direct_loops, 0);
  device_.FinishAll();
  ServiceSound();
  EXPECT_FALSE(SoundPlaying(nullptr));
  EXPECT_FALSE(device_.open);
  // A PCM sound now stops the direct path and plays on the mixer.
  PlaySound(packed, 1, 0, 1, 1, true);
  PlaySound(pcm, 1, 0, 1, 1, true);
  EXPECT_TRUE(SoundEngine.mixer_mode);
  EXPECT_FALSE(SoundPlaying(&packed));
  EXPECT_EQ(device_.format[0], 1);
}

TEST_F(SoundEngineTest, DirectPathPositionsCountTheDevicesSamplesAndSeekByBlocks) {
  const SoundValue adpcm = Compressed(2, 40000);  // 11025 bytes a second, blocks of 1024
  PlaySound(adpcm, 1, 0, 1, 1, true);
  ServiceSound();
  device_.position = 11025;
  EXPECT_DOUBLE_EQ(CurrentSoundPosition(), 0.5);
  // round(11025 x 1 + 512) = 11537, down to a whole block: 11264.
  const int opens = device_.opens;
  SetCurrentSoundPosition(1.0);
  EXPECT_EQ(device_.opens, opens + 1);
  EXPECT_EQ(SoundEngine.direct_left, 40000 - 11264);
  EXPECT_EQ(SoundEngine.direct_next, adpcm.Data() + 18 + 11264);
  EXPECT_DOUBLE_EQ(SoundEngine.direct_offset, 11264.0 / 11025);
  device_.position = 0;
  EXPECT_DOUBLE_EQ(CurrentSoundPosition(), 11264.0 / 11025);
  // Past the end: the last whole block that the data holds.
  SetCurrentSoundPosition(100);
  EXPECT_EQ(SoundEngine.direct_left, 40000 - 39936);
  // Other coded formats do not seek.
  const SoundValue ima = Compressed(17, 40000);
  PlaySound(ima, 1, 0, 1, 1, true);
  const int32_t left = SoundEngine.direct_left;
  SetCurrentSoundPosition(1.0);
  EXPECT_EQ(SoundEngine.direct_left, left);
  // A damaged sound shorter than its header only shows what it has.
  SoundValue cut = Compressed(17, 0);
  cut.MutableBody().size = 10;
  PlaySound(cut, 1, 0, 1, 1, true);
  EXPECT_EQ(device_.format.size(), 10u);
  EXPECT_EQ(SoundEngine.direct_left, 0);
}

TEST_F(SoundEngineTest, AFailedOpenWaitsThirtySixServiceCalls) {
  device_.refuse = true;
  const SoundValue sound = Pcm(22050, 1, 16, {1, 2, 3, 4});
  PlaySound(sound, 1, 0, 1, 1, true);
  EXPECT_EQ(device_.opens, 1);
  EXPECT_EQ(SoundEngine.active_channels, 0);
  EXPECT_FALSE(SoundPlaying(nullptr));
  device_.refuse = false;
  for (int i = 0; i < 35; ++i) {
    ServiceSound();
    PlaySound(sound, 1, 0, 1, 1, true);
    StopAllSound();
  }
  EXPECT_EQ(device_.opens, 1);
  ServiceSound();
  PlaySound(sound, 1, 0, 1, 1, true);
  EXPECT_EQ(device_.opens, 2);
  EXPECT_TRUE(SoundPlaying(&sound));
}

TEST_F(SoundEngineTest, ASoundStartedDuringTheDelayDoesNotPlayForEverAfterTheNextFailure) {
  device_.refuse = true;
  const SoundValue first = Pcm(22050, 1, 16, {1, 2});
  const SoundValue during = Pcm(22050, 1, 16, std::vector<int>(1000000, 5));
  const SoundValue later = Pcm(22050, 1, 16, {3, 4});
  PlaySound(first, 1, 0, 1, 1, true);
  // Within the delay no open is tried: the sound takes a channel all the same.
  PlaySound(during, 1, 0, 1, 0, true);
  EXPECT_TRUE(SoundPlaying(&during));
  for (int i = 0; i < 36; ++i) ServiceSound();
  PlaySound(later, 1, 0, 1, 1, true);  // fails again
  EXPECT_EQ(device_.opens, 2);
  EXPECT_EQ(SoundEngine.active_channels, 0);
  EXPECT_FALSE(SoundPlaying(&during));
  EXPECT_FALSE(SoundPlaying(nullptr));
}

TEST_F(SoundEngineTest, FinishedSoundsCloseTheDeviceOnceEveryBlockIsDone) {
  PlaySound(Pcm(22050, 1, 16, {1, 2}), 1, 0, 1, 1, true);
  ServiceSound();
  EXPECT_EQ(SoundEngine.active_channels, 0);
  EXPECT_TRUE(SoundPlaying(nullptr));  // the device still plays the blocks
  ServiceSound();
  EXPECT_TRUE(device_.open);
  device_.FinishAll();
  ServiceSound();
  EXPECT_FALSE(device_.open);
  EXPECT_FALSE(SoundPlaying(nullptr));
}

TEST_F(SoundEngineTest, PositionAndSetPosition) {
  // 16-bit stereo at 11025: 44100 bytes a second, 2 bytes a frame of output.
  const SoundValue sound = Pcm(11025, 2, 16, std::vector<int>(22050, 3));
  PlaySound(sound, 1, 0, 1, 1, true);
  EXPECT_EQ(CurrentSoundPosition(), 0.0);
  ServiceSound();  // three blocks: 3 x 4096 frames x 2 bytes
  EXPECT_DOUBLE_EQ(CurrentSoundPosition(), 3.0 * 4096 * 2 / 44100);
  struct Case {
    double seconds;
    double position;  // bytes
  };
  const Case cases[] = {
      {0.25, 11024},            // 11025 rounded down to whole frames of 4
      {-1, 0}, {std::nan(""), 0},
      {0.1000113, 4408},        // round(4410.498) = 4410, down to 4408
      {5, 44100},               // limited to the duration (1 s)
  };
  for (const Case& c : cases) {
    SetCurrentSoundPosition(c.seconds);
    EXPECT_EQ(SoundEngine.channels[0].position, c.position) << c.seconds;
  }
  EXPECT_DOUBLE_EQ(CurrentSoundPosition(), 1.0);
  // Ignored while paused; pause only acts while the device is open.
  SetSoundPaused(true);
  EXPECT_TRUE(SoundPaused());
  EXPECT_TRUE(device_.paused);
  SetCurrentSoundPosition(0);
  EXPECT_EQ(SoundEngine.channels[0].position, 44100.0);
  // While paused the service mixes nothing.
  device_.FinishAll();
  const size_t writes = device_.writes.size();
  ServiceSound();
  EXPECT_EQ(device_.writes.size(), writes);
  SetSoundPaused(false);
  EXPECT_FALSE(device_.paused);
  StopAllSound();
  SetSoundPaused(true);
  EXPECT_FALSE(SoundPaused());
  EXPECT_EQ(CurrentSoundPosition(), 0.0);
}

TEST_F(SoundEngineTest, ThePauseKeyKeepsTheBlockSilentAndTheSoundsWhereTheyAre) {
  PlaySound(Pcm(22050, 1, 16, std::vector<int>(100, 1000)), 1, 0, 1, 1, true);
  PauseFlag = true;
  const std::vector<int16_t> block = MixOnce();
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(SoundEngine.channels[0].position, 0.0);
  PauseFlag = false;
}

TEST_F(SoundEngineTest, DegenerateSoundsEndInsteadOfHanging) {
  // One byte of a 16-bit sound holds no frame; an odd length ends at its
  // last whole sample. Neither may keep a channel for ever.
  PlaySound(Pcm(22050, 1, 8, {128}), 1, 0, 1, 0, true);
  SoundValue truncated = Pcm(22050, 1, 16, {300, 400, 500});
  truncated.MutableBody().size = 5;
  PlaySound(truncated, 1, 0, 1, 2, true);
  const std::vector<int16_t> block = MixOnce();
  // The 8-bit byte 128 is silence for ever; the truncated sound plays its
  // two whole samples twice.
  const std::vector<int16_t> head(block.begin(), block.begin() + 10);
  EXPECT_EQ(head, (std::vector<int16_t>{300, 300, 400, 400, 300, 300, 400, 400, 0, 0}));
  EXPECT_EQ(SoundEngine.active_channels, 1);
  SoundValue tiny = Pcm(22050, 1, 16, {0});
  tiny.MutableBody().size = 1;
  StopAllSound();
  PlaySound(tiny, 1, 0, 1, 0, true);
  MixOnce();
  EXPECT_EQ(SoundEngine.active_channels, 0);
}

}  // namespace
}  // namespace kolvo
