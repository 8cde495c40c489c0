// Music on the desktop reaches the sound card (SDL's disk driver stands in
// for it): the song is heard while it plays and the program's positions
// follow what was heard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/midi_sequencer.h"

namespace {

namespace fs = std::filesystem;

#if defined(KOLVO_RUNTIME) && defined(KOLVO_BUILDER)

TEST(MusicOutputCheck, TheSongIsHeardOnTheSoundCard) {
  if (kolvo::FindSoundfont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  const fs::path work = fs::path(KOLVO_BINARY_DIR) / "desktop_music";
  fs::create_directories(work);
  const std::string container = (work / "music.klv").string();
  const std::string build = std::string(KOLVO_BUILDER) + " " + KOLVO_SOURCE_DIR +
                            "/tests/programs/music_play.kls -c " + container;
  ASSERT_EQ(std::system(build.c_str()), 0) << build;
  const fs::path disk = work / "sdl_disk.raw";
  fs::remove(disk);
  const std::string run = "QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
                          disk.string() + " " + KOLVO_RUNTIME + " " + container +
                          " > " + (work / "out.txt").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  std::ifstream in(disk, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // About six seconds of the run were written, the song's parts among them.
  ASSERT_GT(bytes.size(), size_t{22050 * 4});
  double sum = 0;
  size_t count = 0;
  for (size_t at = 0; at + 1 < bytes.size(); at += 2, ++count) {
    const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                           static_cast<uint8_t>(bytes[at + 1]) << 8);
    sum += static_cast<double>(v) * v;
  }
  EXPECT_GT(std::sqrt(sum / static_cast<double>(count)), 50.0);
  // The program saw the song open and its length from the tempo map.
  std::ifstream out(work / "out.txt");
  const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("length 3"), std::string::npos) << said;
}

#endif

}  // namespace
