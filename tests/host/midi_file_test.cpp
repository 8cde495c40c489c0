#include "host/midi_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/midi_bytes.h"

namespace kolvo {
namespace {

using test::MidiFile;

std::optional<MidiSong> Read(const std::vector<uint8_t>& bytes) {
  return ReadMidiFile(bytes.data(), bytes.size());
}

TEST(MidiFileTest, TimesFollowTheTempoMapOfEveryTrack) {
  // Track 0 holds the tempo: 500000 us a beat, then from tick 96 on 250000.
  // Track 1 has notes at ticks 0, 96, 192 and ends at 288.
  const auto bytes = MidiFile(
      1, 96,
      {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000
        0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // tick 96: 250000
        0x00, 0xFF, 0x2F, 0x00},
       {0x00, 0x90, 60, 100,   // tick 0
        0x60, 61, 100,         // tick 96, running status
        0x60, 0x80, 60, 0,     // tick 192
        0x60, 0xFF, 0x2F, 0x00}});
  const std::optional<MidiSong> song = Read(bytes);
  ASSERT_TRUE(song.has_value());
  ASSERT_EQ(song->events.size(), 3u);
  EXPECT_DOUBLE_EQ(song->events[0].time_ms, 0);
  EXPECT_DOUBLE_EQ(song->events[1].time_ms, 500);
  EXPECT_EQ(song->events[1].status, 0x90);
  EXPECT_EQ(song->events[1].data1, 61);
  EXPECT_DOUBLE_EQ(song->events[2].time_ms, 750);
  EXPECT_DOUBLE_EQ(song->length_ms, 1000);  // the end of track 1 at tick 288
}

TEST(MidiFileTest, DefaultTempoSmpteAndFormatTwo) {
  // No tempo event: 120 beats a minute.
  EXPECT_DOUBLE_EQ(Read(test::OneNoteSong())->length_ms, 1000);
  // 25 frames a second of 40 subframes: one tick is a millisecond.
  const auto smpte = MidiFile(0, 0xE728, {{0x83, 0x60, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00}});
  EXPECT_DOUBLE_EQ(Read(smpte)->events[0].time_ms, 480);
  // Format 2: the second track starts where the first ends.
  const auto sequential = MidiFile(2, 96,
                                   {{0x60, 0xFF, 0x2F, 0x00},
                                    {0x00, 0x90, 60, 1, 0x60, 0xFF, 0x2F, 0x00}});
  const std::optional<MidiSong> song = Read(sequential);
  EXPECT_DOUBLE_EQ(song->events[0].time_ms, 500);
  EXPECT_DOUBLE_EQ(song->length_ms, 1000);
}

TEST(MidiFileTest, SystemExclusiveMessagesKeepTheirBytes) {
  const auto bytes = MidiFile(0, 96, {{0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,  // GM on
                                       0x00, 0xF7, 0x02, 0x01, 0x02,  // a continuation: dropped
                                       0x00, 0xFF, 0x2F, 0x00}});
  const std::optional<MidiSong> song = Read(bytes);
  ASSERT_TRUE(song.has_value());
  ASSERT_EQ(song->events.size(), 1u);
  EXPECT_EQ(song->events[0].status, 0xF0);
  ASSERT_EQ(song->events[0].sysex_size, 4u);
  EXPECT_EQ(song->sysex[song->events[0].sysex_offset + 3], 0x01);
}

TEST(MidiFileTest, DamagedFilesAreRefused) {
  std::vector<uint8_t> good = test::OneNoteSong();
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"not MThd", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"track runs past the end", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"no track", MidiFile(0, 96, {})},
      {"zero division", MidiFile(0, 0, {{0x00, 0xFF, 0x2F, 0x00}})},
      {"running status first", MidiFile(0, 96, {{0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00}})},
      {"data byte cut off", MidiFile(0, 96, {{0x00, 0x90, 60}})},
      {"delta of five bytes", MidiFile(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00}})},
      {"meta longer than the track", MidiFile(0, 96, {{0x00, 0xFF, 0x01, 0x10, 'a'}})},
      {"system common byte", MidiFile(0, 96, {{0x00, 0xF2, 0x00, 0x00}})},
      {"format 3", MidiFile(3, 96, {{0x00, 0xFF, 0x2F, 0x00}})},
  };
  // A chunk size that runs past the end of the file.
  std::vector<uint8_t> big = good;
  big[21] = 0xFF;
  cases.push_back({"chunk size past the end", big});
  for (const Case& c : cases) EXPECT_FALSE(Read(c.bytes).has_value()) << c.what;
  EXPECT_TRUE(Read(good).has_value());
}

}  // namespace
}  // namespace kolvo
