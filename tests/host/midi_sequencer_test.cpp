/*
 * Plays short MIDI songs from temporary files and checks the mix, the position in milliseconds and
 * the notice sent at a song's end. WriteSong puts the bytes on disk, Open turns the path into a
 * device number, and the later calls take that number. The position moves with the frames asked of
 * Render, 22050 to the second, so the expected times follow from frame counts and not from a real
 * clock. The soundfont lookup is tested apart, through its environment variable.
 */
#include "host/midi_sequencer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/midi_bytes.h"

namespace kolvo {
namespace {

std::string WriteSong(const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
  // The stream is a temporary that closes at the end of this statement, so the bytes are written
  // out before the path is used.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Adds magnitudes, so the two halves of a wave do not cancel: {3, -4} gives 7.
int64_t Energy(const std::vector<int32_t>& mix) {
  int64_t sum = 0;
  for (int32_t v : mix) sum += v < 0 ? -v : v;
  return sum;
}

class MidiSequencerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setup script installs a General MIDI soundfont; without one there
    // is nothing to hear.
    if (FindSoundfont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  }
  std::vector<uint32_t> ends_;
  // Declared after ends_ and so destroyed before it: the callback still has its vector if it runs
  // during teardown.
  MidiSequencer sequencer_{[this](uint32_t device) { ends_.push_back(device); }};
};

TEST_F(MidiSequencerTest, RendersTheSongAndCountsItsPosition) {
  const uint32_t device = sequencer_.Open(WriteSong(test::OneNoteSong(), "one.mid"));
  ASSERT_NE(device, 0u);
  uint32_t ms = 0;
  ASSERT_TRUE(sequencer_.Length(device, &ms));
  EXPECT_EQ(ms, 1000u);
  // Nothing plays until asked.
  std::vector<int32_t> mix(2 * 11025, 0);
  sequencer_.Render(mix.data(), 11025);
  EXPECT_EQ(Energy(mix), 0);
  ASSERT_TRUE(sequencer_.Play(device, true));
  sequencer_.Render(mix.data(), 11025);  // half a second of the note
  EXPECT_GT(Energy(mix), 1000000);
  ASSERT_TRUE(sequencer_.Position(device, &ms));
  EXPECT_EQ(ms, 500u);
  // At the end the song stops by itself and says so once.
  std::vector<int32_t> rest(2 * 22050, 0);
  // Only 500 ms are left but a full second is asked for, so the position has to stop at 1000.
  sequencer_.Render(rest.data(), 22050);
  ASSERT_TRUE(sequencer_.Position(device, &ms));
  EXPECT_EQ(ms, 1000u);
  EXPECT_FALSE(sequencer_.Playing());
  EXPECT_EQ(ends_, std::vector<uint32_t>{device});
}

TEST_F(MidiSequencerTest, TheSameSongGivesTheSameSamplesAndSeeksMoveThePosition) {
  const std::string path = WriteSong(test::OneNoteSong(), "same.mid");
  std::vector<int32_t> first(2 * 8000, 0);
  std::vector<int32_t> second(2 * 8000, 0);
  std::vector<int32_t> third(2 * 8000, 0);
  for (std::vector<int32_t>* mix : {&first, &second, &third}) {
    const uint32_t device = sequencer_.Open(path);
    ASSERT_NE(device, 0u);
    sequencer_.Play(device, false);
    // The earlier devices are neither paused nor closed, so equal buffers also require that the
    // previous round's song does not sound in this one.
    sequencer_.Render(mix->data(), 8000);
  }
  EXPECT_EQ(second, third);
  EXPECT_EQ(first, second);
  const uint32_t device = sequencer_.Open(path);
  ASSERT_TRUE(sequencer_.Seek(device, 800));
  uint32_t ms = 0;
  sequencer_.Position(device, &ms);
  EXPECT_EQ(ms, 800u);
  sequencer_.Play(device, false);
  // Without a buffer the song still advances: 2205 frames are 100 ms, from 800 to 900.
  sequencer_.Render(nullptr, 2205);
  sequencer_.Position(device, &ms);
  EXPECT_EQ(ms, 900u);
  // A paused song does not move.
  sequencer_.Pause(device);
  sequencer_.Render(nullptr, 2205);
  sequencer_.Position(device, &ms);
  EXPECT_EQ(ms, 900u);
  EXPECT_TRUE(ends_.empty());
}

TEST_F(MidiSequencerTest, WhatIsNoSongDoesNotOpen) {
  const std::vector<uint8_t> noise = {'M', 'T', 'h', 'd', 1, 2, 3};
  EXPECT_EQ(sequencer_.Open(WriteSong(noise, "noise.mid")), 0u);
  EXPECT_EQ(sequencer_.Open("/nonexistent/song.mid"), 0u);
  uint32_t ms;
  EXPECT_FALSE(sequencer_.Length(1, &ms));
}

TEST(SoundfontTest, TheVariableChoosesAndAMissingFileGivesNone) {
  const char* saved = std::getenv("KOLVO_SOUNDFONT");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string keep = saved != nullptr ? saved : "";
  setenv("KOLVO_SOUNDFONT", "/nonexistent/font.sf2", 1);
  EXPECT_EQ(FindSoundfont(), "");
  const std::string path = WriteSong({1, 2, 3}, "font.sf2");
  setenv("KOLVO_SOUNDFONT", path.c_str(), 1);
  // Three arbitrary bytes will do: the lookup returns the path without judging the content.
  EXPECT_EQ(FindSoundfont(), path);
  if (saved != nullptr) {
    setenv("KOLVO_SOUNDFONT", keep.c_str(), 1);
  } else {
    unsetenv("KOLVO_SOUNDFONT");
  }
}

}  // namespace
}  // namespace kolvo
