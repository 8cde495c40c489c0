// The wave device on a clock of output frames, and the WAV file it lays.
#include "host/timeline_wave_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kolvo {
namespace {

constexpr uint8_t kStereo16[18] = {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 4, 0, 16, 0, 0, 0};

uint64_t g_now = 0;
uint64_t Now() { return g_now; }

std::vector<uint8_t> Frames(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return bytes;
}

// The samples of a 44-byte-header WAV file, checking its header.
std::vector<int16_t> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  auto get32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                 bytes[at + 3] << 24);
  };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(get32(4), bytes.size() - 8);
  EXPECT_EQ(get32(24), 22050u);
  EXPECT_EQ(get32(40), bytes.size() - 44);
  std::vector<int16_t> samples;
  for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
    samples.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
  }
  return samples;
}

class TimelineWaveDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 0;
    path_ = ::testing::TempDir() + "timeline_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
  }
  std::string path_;
};

TEST_F(TimelineWaveDeviceTest, BlocksStartNowPlayBackToBackAndAreDoneWhenTheClockPassesTheirEnd) {
  TimelineWaveDevice device(Now);
  ASSERT_TRUE(device.RecordTo(path_));
  g_now = 3;  // closed: silence
  ASSERT_TRUE(device.Open(kStereo16, sizeof kStereo16));
  const std::vector<uint8_t> a = Frames({1, -1, 2, -2});
  const std::vector<uint8_t> b = Frames({3, -3});
  g_now = 5;
  ASSERT_TRUE(device.Write(0, a.data(), a.size()));  // frames 5 and 6
  ASSERT_TRUE(device.Write(1, b.data(), b.size()));  // frame 7
  EXPECT_FALSE(device.Done(0));
  g_now = 6;
  EXPECT_FALSE(device.Done(0));
  EXPECT_EQ(device.Position(), 1u);
  g_now = 7;  // the clock has passed frame 6
  EXPECT_TRUE(device.Done(0));
  EXPECT_FALSE(device.Done(1));
  g_now = 8;
  EXPECT_TRUE(device.Done(1));
  EXPECT_EQ(device.Position(), 3u);
  // Starved, then a block written later starts where the clock stands.
  g_now = 10;
  ASSERT_TRUE(device.Write(2, b.data(), b.size()));  // frame 10
  g_now = 11;
  EXPECT_TRUE(device.Done(2));
  // Paused: silence, and the queue waits.
  ASSERT_TRUE(device.Write(0, a.data(), a.size()));  // frame 11, then after the pause
  g_now = 12;
  device.Pause();
  g_now = 14;
  EXPECT_FALSE(device.Done(0));
  device.Restart();
  g_now = 15;
  EXPECT_TRUE(device.Done(0));
  device.Close();
  g_now = 17;
  device.FinishRecording();
  const std::vector<int16_t> expected = {
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0..4
      1, -1, 2, -2, 3, -3,           // 5..7
      0, 0, 0, 0,                    // 8, 9 starved
      3, -3,                         // 10
      1, -1,                         // 11
      0, 0, 0, 0,                    // 12, 13 paused
      2, -2,                         // 14
      0, 0, 0, 0,                    // 15, 16 closed
  };
  EXPECT_EQ(ReadWav(path_), expected);
}

TEST_F(TimelineWaveDeviceTest, ResetDropsTheQueueAndOtherFormatsPlayAtTheClocksPace) {
  TimelineWaveDevice device(Now);
  ASSERT_TRUE(device.RecordTo(path_));
  // 8-bit mono at 11025: each source frame lasts two output frames.
  const uint8_t mono8[18] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0, 0, 0};
  ASSERT_TRUE(device.Open(mono8, sizeof mono8));
  const uint8_t bytes[] = {128 + 1, 128 - 1, 255};
  ASSERT_TRUE(device.Write(0, bytes, sizeof bytes));
  g_now = 4;
  EXPECT_EQ(device.Position(), 2u);
  EXPECT_FALSE(device.Done(0));
  device.Reset();
  EXPECT_TRUE(device.Done(0));
  EXPECT_EQ(device.Position(), 0u);
  g_now = 5;
  device.FinishRecording();
  EXPECT_EQ(ReadWav(path_),
            (std::vector<int16_t>{256, 256, 256, 256, -256, -256, -256, -256, 0, 0}));
  // What the device cannot play does not open.
  device.Close();
  uint8_t adpcm[18] = {17, 0, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0, 0, 0};
  EXPECT_FALSE(device.Open(adpcm, sizeof adpcm));
  EXPECT_FALSE(device.Write(0, bytes, sizeof bytes));
}

int32_t g_extra_calls = 0;
void AddHum(int32_t* stereo, size_t frames, uint64_t first) {
  ++g_extra_calls;
  for (size_t i = 0; i < frames; ++i) {
    stereo[2 * i] += 30000;
    stereo[2 * i + 1] += static_cast<int32_t>(first + i);
  }
}

TEST_F(TimelineWaveDeviceTest, AnExtraSourceAddsBeforeClipping) {
  TimelineWaveDevice device(Now);
  device.SetExtraSource(AddHum);
  ASSERT_TRUE(device.RecordTo(path_));
  ASSERT_TRUE(device.Open(kStereo16, sizeof kStereo16));
  const std::vector<uint8_t> a = Frames({10000, -5});
  ASSERT_TRUE(device.Write(0, a.data(), a.size()));
  g_now = 2;
  device.FinishRecording();
  EXPECT_GT(g_extra_calls, 0);
  EXPECT_EQ(ReadWav(path_), (std::vector<int16_t>{32767, -5, 30000, 1}));
}

}  // namespace
}  // namespace kolvo

namespace kolvo {
namespace {

// A host that plays on a sound card of its own (the browser's) is handed
// every stretch the time line lays, silence included, sample for sample as
// the recording has it, whether or not a recording is made.
TEST_F(TimelineWaveDeviceTest, TheSinkGetsWhatTheTimeLineLays) {
  for (const bool recording : {true, false}) {
    SCOPED_TRACE(recording ? "recording" : "not recording");
    g_now = 0;
    std::vector<int16_t> heard;
    TimelineWaveDevice device(Now);
    if (recording) {
      ASSERT_TRUE(device.RecordTo(path_));
    }
    device.SetSink([&heard](const int16_t* frames, size_t count) {
      for (size_t i = 0; i < 2 * count; ++i) heard.push_back(frames != nullptr ? frames[i] : 0);
    });
    g_now = 2;  // closed: silence
    EXPECT_EQ(device.Position(), 0u);
    ASSERT_TRUE(device.Open(kStereo16, sizeof kStereo16));
    const std::vector<uint8_t> block = Frames({100, -100, 200, -200, 300, -300});
    ASSERT_TRUE(device.Write(0, block.data(), block.size()));
    g_now = 7;  // the block's three frames, then starved
    EXPECT_TRUE(device.Done(0));
    device.Close();
    const std::vector<int16_t> expected{0, 0, 0, 0, 100, -100, 200, -200, 300, -300, 0, 0, 0, 0};
    if (recording) {
      device.FinishRecording();
      EXPECT_EQ(ReadWav(path_), expected);
    }
    EXPECT_EQ(heard, expected);
  }
}

}  // namespace
}  // namespace kolvo
