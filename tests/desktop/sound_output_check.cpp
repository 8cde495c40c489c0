// The sound card path through SDL (its disk driver stands in for the card)
// plays the same samples as the headless host records; and without any
// audio driver the program still runs, silently.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<int16_t> ReadSamples(const fs::path& path, size_t skip_bytes) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  for (size_t at = skip_bytes; at + 1 < bytes.size(); at += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                           static_cast<uint8_t>(bytes[at + 1]) << 8));
  }
  return samples;
}

// The frames from the first to the last that is not silent.
std::vector<int16_t> Sounding(const std::vector<int16_t>& samples) {
  size_t first = 0;
  size_t end = samples.size() / 2;
  while (first < end && samples[2 * first] == 0 && samples[2 * first + 1] == 0) ++first;
  while (end > first && samples[2 * end - 2] == 0 && samples[2 * end - 1] == 0) --end;
  return std::vector<int16_t>(samples.begin() + 2 * first, samples.begin() + 2 * end);
}

#if defined(KOLVO_RUNTIME) && defined(KOLVO_BUILDER)

class SoundOutputCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::path(KOLVO_BINARY_DIR) / "desktop_sound";
    fs::create_directories(work_);
    container_ = Build("tests/desktop/sound_output.kls");
  }
  // Builds a source of the tree into a container of the work folder.
  std::string Build(const std::string& source) {
    const std::string container = (work_ / (fs::path(source).stem().string() + ".klv")).string();
    const std::string build = std::string(KOLVO_BUILDER) + " " + KOLVO_SOURCE_DIR + "/" + source +
                              " -c " + container;
    EXPECT_EQ(std::system(build.c_str()), 0) << build;
    return container;
  }

  fs::path work_;
  std::string container_;
};

TEST_F(SoundOutputCheck, TheSdlQueuePlaysWhatTheHeadlessRunRecords) {
  // The mixer's blocks, and a coded sound that the device decodes.
  const std::string programs[] = {container_, Build("tests/programs/sound_direct.kls")};
  for (const std::string& container : programs) {
    SCOPED_TRACE(container);
    const fs::path recorded = work_ / "headless.wav";
    const std::string headless = std::string(KOLVO_RUNTIME) + " --headless --audio-out " +
                                 recorded.string() + " " + container + " > /dev/null";
    ASSERT_EQ(std::system(headless.c_str()), 0) << headless;
    const fs::path disk = work_ / "sdl_disk.raw";
    fs::remove(disk);
    const std::string desktop = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + disk.string() + " " +
                                KOLVO_RUNTIME + " " + container + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(desktop.c_str()), 0) << desktop;
    const std::vector<int16_t> expected = Sounding(ReadSamples(recorded, 44));
    const std::vector<int16_t> played = Sounding(ReadSamples(disk, 0));
    ASSERT_GT(expected.size(), 20000u);
    EXPECT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected);
  }
}

TEST_F(SoundOutputCheck, WithoutAnAudioDriverTheProgramRunsSilently) {
  const std::string desktop =
      std::string("SDL_AUDIODRIVER=no_such_driver ") + KOLVO_RUNTIME + " " + container_;
  EXPECT_EQ(std::system(desktop.c_str()), 0) << desktop;
}

TEST_F(SoundOutputCheck, AudioOutOnTheDesktopWritesTheFileInsteadOfTheCard) {
  const fs::path recorded = work_ / "desktop.wav";
  const fs::path disk = work_ / "untouched.raw";
  fs::remove(disk);
  const std::string desktop = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + disk.string() + " " +
                              KOLVO_RUNTIME + " --audio-out " + recorded.string() + " " +
                              container_;
  ASSERT_EQ(std::system(desktop.c_str()), 0) << desktop;
  EXPECT_FALSE(fs::exists(disk));
  // On the real clock the sounds start wherever the first tick fell; what
  // they play is the same as in the headless run.
  const fs::path headless_wav = work_ / "headless_again.wav";
  const std::string headless = std::string(KOLVO_RUNTIME) + " --headless --audio-out " +
                               headless_wav.string() + " " + container_;
  ASSERT_EQ(std::system(headless.c_str()), 0) << headless;
  const std::vector<int16_t> expected = Sounding(ReadSamples(headless_wav, 44));
  const std::vector<int16_t> recorded_frames = Sounding(ReadSamples(recorded, 44));
  EXPECT_TRUE(recorded_frames == expected);
  // About two seconds of the run: the file follows the real clock.
  EXPECT_GT(fs::file_size(recorded), 44u + 4u * 22050u * 19u / 10u);
}

#endif

}  // namespace
