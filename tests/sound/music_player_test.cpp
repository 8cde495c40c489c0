/*
 * Checks the music player against a fake sequencer that logs the calls it gets and returns preset
 * answers. The tests drive the global MusicPlayer through PlayMusic, the setters, MusicNotify and
 * MusicTick, then compare its fields and the host's log. Time passes only when a test calls
 * MusicTick, so delays are counted exactly. As the player state outlives each fixture, it is reset
 * before and after every test while the host is installed.
 */
#include "sound/music_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "host/headless/headless_host.h"
#include "base/run_hooks.h"
#include "input/message_loop.h"
#include "tests/support/value_environments.h"
#include "values/empty_values.h"

namespace kolvo {
namespace {

// The variable exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes ownership of the environment.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// A sequencer that only keeps a log of what it was told.
class SequencerHost : public HeadlessHost {
 public:
  std::string WriteTemporaryFile(std::string_view prefix, std::string_view bytes) override {
    if (!can_write) return {};
    written = std::string(bytes);
    // The number is the count of files written so far, and deleting does not shrink the list, so
    // names are not reused: KLV0, then KLV1.
    files.push_back(std::string(prefix) + std::to_string(files.size()));
    return files.back();
  }
  void DeleteTemporaryFile(const std::string& path) override {
    if (!path.empty()) deleted.push_back(path);
  }
  uint32_t OpenSequencer(const std::string& path) override {
    log.push_back("open " + path);
    // 7 is the device id that notifications must carry to be accepted; 0 reports a failed open.
    // The attempt is logged either way.
    return can_open ? 7 : 0;
  }
  void CloseSequencer(uint32_t) override { log.push_back("close"); }
  bool SequencerLength(uint32_t, uint32_t* ms) override {
    *ms = length;
    return true;
  }
  bool SequencerPosition(uint32_t, uint32_t* ms) override {
    *ms = position;
    return true;
  }
  bool SequencerSeek(uint32_t, uint32_t ms) override {
    log.push_back("seek " + std::to_string(ms));
    return true;
  }
  bool SequencerPlay(uint32_t, WindowHandle) override {
    log.push_back("play");
    return can_play;
  }
  bool SequencerPause(uint32_t) override {
    log.push_back("pause");
    return true;
  }

  bool can_write = true, can_open = true, can_play = true;
  uint32_t length = 10000, position = 0;
  std::string written;
  std::vector<std::string> files, deleted, log;
};

class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentHost(&host_);
    ResetMusicPlayer();
    // The reset may itself call the host, so the logs are emptied after it and each test sees only
    // its own calls.
    host_.log.clear();
    host_.deleted.clear();
    music_.Create(4);
    std::memcpy(music_.MutableData(), "MThd", 4);
  }
  void TearDown() override {
    ResetMusicPlayer();
    // The host is a member of the fixture, so the global pointer must be cleared before it is
    // destroyed, and only after the reset has used it.
    SetCurrentHost(nullptr);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) MusicTick();
  }
  SequencerHost host_;
  MusicValue music_;
};

TEST_F(MusicPlayerTest, PlayWritesAKlvFileAndStartsPlaying) {
  PlayMusic(music_, false);
  EXPECT_EQ(host_.written, "MThd");
  EXPECT_EQ(host_.files, std::vector<std::string>{"KLV0"});
  EXPECT_EQ(host_.log, (std::vector<std::string>{"open KLV0", "play"}));
  EXPECT_TRUE(MusicPlayer.open);
  EXPECT_FALSE(MusicPlayer.paused);
  EXPECT_EQ(MusicPlayer.length, 10000);
}

TEST_F(MusicPlayerTest, ANewPlayWhilePausedLoadsPausedAtTheStoredPosition) {
  SetMusicPaused(true);
  SetMusicPosition(4321);
  PlayMusic(music_, false);
  // The absence of "play" is the point: the music is opened and moved to the stored position but
  // not started.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"open KLV0", "seek 4321"}));
  EXPECT_TRUE(MusicPlayer.open);
  EXPECT_TRUE(MusicPlayer.paused);
  // Unpausing plays from there.
  SetMusicPaused(false);
  EXPECT_EQ(host_.log.back(), "play");
}

TEST_F(MusicPlayerTest, APositionBeyondTheLengthMovesToTheLastMillisecond) {
  PlayMusic(music_, false);
  host_.log.clear();
  SetMusicPosition(99999999);
  // The length is 10000 ms, so the highest position is 9999. A playing music is paused around the
  // seek and then started again.
  EXPECT_EQ(MusicPlayer.position, 9999);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"pause", "seek 9999", "play"}));
  SetMusicPosition(-5);
  EXPECT_EQ(MusicPlayer.position, 0);
}

TEST_F(MusicPlayerTest, TheEndClosesAMusicOrLoopsIt) {
  for (const bool looping : {false, true}) {
    ResetMusicPlayer();
    host_.log.clear();
    host_.deleted.clear();
    PlayMusic(music_, looping);
    const std::string file = host_.files.back();
    // The first notification is remembered, the next tick acts on it.
    MusicNotify(MCI_NOTIFY_SUCCESSFUL, 7);
    EXPECT_TRUE(MusicPlayer.open);
    MusicTick();
    if (looping) {
      EXPECT_TRUE(MusicPlayer.open);
      // Looping seeks to 0 on the device that is already open, without a second open or a new
      // temporary file.
      EXPECT_EQ(host_.log, (std::vector<std::string>{"open " + file, "play", "seek 0", "play"}));
      EXPECT_TRUE(host_.deleted.empty());
    } else {
      EXPECT_FALSE(MusicPlayer.open);
      EXPECT_EQ(host_.deleted, std::vector<std::string>{file});
      EXPECT_TRUE(MusicPlayer.temporary_file.empty());
      EXPECT_EQ(MusicPlayer.length, kMusicLongest);
    }
  }
  // Notifications of another device or of a failure are ignored.
  ResetMusicPlayer();
  PlayMusic(music_, false);
  // Each call has one thing wrong: the first a device id other than 7, the second a code other
  // than success.
  MusicNotify(MCI_NOTIFY_SUCCESSFUL, 8);
  MusicNotify(4, 7);
  MusicTick();
  EXPECT_TRUE(MusicPlayer.open);
}

TEST_F(MusicPlayerTest, StandingAtTheEndForSeventyTwoTicksEndsTheMusic) {
  PlayMusic(music_, false);
  host_.position = 9985;  // within 20 ms of the end
  Ticks(1);               // the position changed: counter back to 72
  EXPECT_EQ(MusicPlayer.position, 9985);
  // The counter goes from 72 to 0 here, yet the music stays open; it closes on the tick that finds
  // the counter already at 0.
  Ticks(72);
  EXPECT_TRUE(MusicPlayer.open);
  EXPECT_EQ(MusicPlayer.end_counter, 0);
  Ticks(1);
  EXPECT_FALSE(MusicPlayer.open);
  // A paused music never counts down.
  PlayMusic(music_, false);
  SetMusicPaused(true);
  host_.position = 9990;
  Ticks(200);
  EXPECT_TRUE(MusicPlayer.open);
}

TEST_F(MusicPlayerTest, AFailedStartIsRefusedForNinetyTicksThenRetried) {
  host_.can_open = false;
  PlayMusic(music_, false);
  EXPECT_FALSE(MusicPlayer.open);
  EXPECT_EQ(host_.deleted, std::vector<std::string>{"KLV0"});
  EXPECT_EQ(MusicPlayer.retry_delay, kMusicRetryTicks);
  host_.can_open = true;
  Ticks(90);  // the delay is 0 now: still refused
  PlayMusic(music_, false);
  EXPECT_FALSE(MusicPlayer.open);
  // The 91st tick takes the delay past 0, and only then does PlayMusic try to open again.
  Ticks(1);
  PlayMusic(music_, false);
  EXPECT_TRUE(MusicPlayer.open);

  // A play that fails leaves the music paused; 90 ticks later it is tried again.
  ResetMusicPlayer();
  host_.can_play = false;
  PlayMusic(music_, false);
  EXPECT_TRUE(MusicPlayer.paused);
  host_.can_play = true;
  host_.log.clear();
  // Unlike a failed open, this needs no new PlayMusic call: the 90th tick sends "play" itself, on
  // the device that is still open.
  Ticks(89);
  EXPECT_TRUE(host_.log.empty());
  Ticks(1);
  EXPECT_EQ(host_.log, std::vector<std::string>{"play"});
  EXPECT_FALSE(MusicPlayer.paused);
}

TEST_F(MusicPlayerTest, ShutdownClosesTheMusicAndDeletesItsFile) {
  PlayMusic(music_, true);
  ASSERT_NE(RunHooks.stop_music, nullptr);
  RunHooks.stop_music();
  EXPECT_FALSE(MusicPlayer.open);
  // Every file written was deleted exactly once, even though the music was looping.
  EXPECT_EQ(host_.deleted, host_.files);
}

}  // namespace
}  // namespace kolvo
