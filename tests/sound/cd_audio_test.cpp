#include "sound/cd_audio.h"

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"

namespace kolvo {
namespace {

class CdHost : public HeadlessHost {
 public:
  bool OpenCdAudio() override {
    ++opens;
    return has_drive;
  }
  void CloseCdAudio() override { ++closes; }
  bool CdAudioStatus(CdAudioReading* out) override {
    ++queries;
    *out = reading;
    return true;
  }
  bool CdTrackLength(uint32_t track, uint32_t* ms) override {
    *ms = 100000 * track;
    return true;
  }
  bool has_drive = true;
  CdAudioReading reading;
  int opens = 0, closes = 0, queries = 0;
};

class CdAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentHost(&host_);
    ResetCdAudio();
  }
  void TearDown() override {
    ResetCdAudio();
    SetCurrentHost(nullptr);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) CdAudioTick();
  }
  CdHost host_;
};

TEST_F(CdAudioTest, NoDriveOrNoDiscGivesTheInitialValues) {
  for (const bool drive : {false, true}) {
    ResetCdAudio();
    host_.has_drive = drive;
    host_.reading = CdAudioReading{};  // not ready: no disc
    QueryCdAudio();
    EXPECT_EQ(CdAudio.total_length, 3600000);
    EXPECT_EQ(CdAudio.tracks, 1);
    EXPECT_EQ(CdAudio.position, 0);
    EXPECT_FALSE(CdAudio.information_read);
  }
  // Without a drive, opening is tried again only after 54 ticks.
  ResetCdAudio();
  host_.has_drive = false;
  host_.opens = 0;
  QueryCdAudio();
  Ticks(53);
  QueryCdAudio();
  EXPECT_EQ(host_.opens, 1);
  Ticks(1);
  QueryCdAudio();
  EXPECT_EQ(host_.opens, 2);
}

TEST_F(CdAudioTest, APlayingDiscIsReadOnceAndMovesOnByTheTick) {
  host_.reading = CdAudioReading{CdMode::kPlaying, 62000, 2000, 3000000, 10, 2, 0, 30, 37};
  QueryCdAudio();
  EXPECT_TRUE(CdAudio.information_read);
  EXPECT_TRUE(CdAudio.playing);
  EXPECT_EQ(CdAudio.position, 60000);
  EXPECT_EQ(CdAudio.tracks, 10);
  EXPECT_EQ(CdAudio.current_track, 2);
  EXPECT_EQ(CdAudio.track_length, 200000);
  EXPECT_EQ(CdAudio.track_position, 30493);  // (37000 + 37) / 75 + 30000
  // Between real questions the positions move 55 ms a tick while the
  // countdown is above 1.
  Ticks(16);
  QueryCdAudio();
  EXPECT_EQ(host_.queries, 1);
  EXPECT_EQ(CdAudio.position, 60000 + 16 * 55);
  Ticks(1);
  EXPECT_EQ(CdAudio.position, 60000 + 16 * 55);  // countdown at 1: no more
  Ticks(1);
  QueryCdAudio();
  EXPECT_EQ(host_.queries, 2);
  // 48 ticks after the last question the device is closed.
  Ticks(47);
  EXPECT_EQ(host_.closes, 0);
  Ticks(1);
  EXPECT_EQ(host_.closes, 1);
}

TEST_F(CdAudioTest, ModesAndTheStartOfTheFirstTrack) {
  // A stopped disc far into a track counts as paused; the start offset
  // comes from the disc.
  host_.reading = CdAudioReading{CdMode::kStopped, 5000, 3000, 3000000, 5, 1, 0, 1, 0};
  QueryCdAudio();
  EXPECT_TRUE(CdAudio.paused);
  EXPECT_EQ(CdAudio.start_offset, 3000);
  EXPECT_EQ(CdAudio.position, 2000);
  // The door opens: everything back to the start, information unread.
  Ticks(18);
  host_.reading.mode = CdMode::kOpen;
  QueryCdAudio();
  EXPECT_FALSE(CdAudio.information_read);
  EXPECT_FALSE(CdAudio.paused);
  EXPECT_EQ(CdAudio.start_offset, 2000);
  EXPECT_EQ(CdAudio.tracks, 1);
}

}  // namespace
}  // namespace kolvo
