// The --audio-out file is complete however the run ends: the program
// returns, --ticks ends it, the window is closed, or the exit routine ends
// the process with a code of its own. Each file holds exactly the frames
// of the run's virtual time, floor(ticks x 22050 / 18.20648).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both rates are scaled by 100000, so the division is done in integers and drops the remainder.
// For 10 ticks, 22050000000 / 1820648 gives 12111 frames; for 18 ticks the quotient is just under
// 21800 and gives 21799.
uint64_t FramesAfter(uint64_t ticks) { return ticks * 2205000000ull / 1820648ull; }

struct Wav {
  bool valid = false;
  uint64_t frames = 0;
  bool sounding = false;
};

// A file that is missing or shorter than the 44-byte header comes back as the default Wav, with
// valid false, so callers need no check of their own.
Wav ReadWav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav wav;
  if (b.size() < 44) return wav;
  auto get32 = [&](size_t at) {
    return static_cast<uint64_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                 static_cast<uint32_t>(b[at + 3]) << 24);
  };
  // Both length fields must agree with the real file size, so a header that was not brought up to
  // the final length fails here.
  wav.valid = std::string(b.begin(), b.begin() + 4) == "RIFF" && get32(4) == b.size() - 8 &&
              std::string(b.begin() + 8, b.begin() + 16) == "WAVEfmt " && get32(24) == 22050 &&
              get32(40) == b.size() - 44;
  // A frame is four bytes: two channels of 16 bits.
  wav.frames = (b.size() - 44) / 4;
  for (size_t i = 44; i < b.size(); ++i) wav.sounding = wav.sounding || b[i] != 0;
  return wav;
}

struct EndCase {
  const char* name;
  const char* body;     // the main function's commands
  const char* options;  // launcher options
  const char* script;   // the input script, if any
  int exit_code;
  uint64_t ticks;
};

TEST(AudioOutPaths, TheFileIsCompleteWhicheverWayTheRunEnds) {
  const fs::path work = fs::path(KOLVO_BINARY_DIR) / "audio_out_paths";
  fs::create_directories(work);
  const std::string forever = "while { while_cond(true) while_body { wait } }";
  const std::string tone =
      "sound_play { play_sound(tone { tone_frequency(440) tone_duration(5) }) play_volume(0.5) } ";
  // wait(1) counts as 18 whole ticks and wait(0.5) as 9; the other two rows end at the tick named
  // in the options or the script.
  const EndCase cases[] = {
      {"return", "wait(1)", "", nullptr, 0, 18},
      {"ticks", "", "--ticks 10", nullptr, 0, 10},
      {"window_closed", "", "", "7 close\n", 0, 7},
      {"exit_routine", "return_code(253) wait(0.5)", "", nullptr, 253, 9},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = work / (std::string(c.name) + ".kls");
    std::string body = tone + c.body;
    // An empty body would return right after starting the tone, so the loop keeps the program
    // running until --ticks or the close event ends it.
    if (std::string(c.body).empty()) body += forever;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // source before the builder reads it.
    std::ofstream(source) << "main {\n  body {\n    " << body << "\n  }\n}\n";
    const fs::path container = work / (std::string(c.name) + ".klv");
    const std::string build = std::string(KOLVO_BINARY_DIR) + "/kolvo-build " + source.string() +
                              " -c " + container.string();
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    const fs::path wav = work / (std::string(c.name) + ".wav");
    // Without this, a recording left by an earlier test run could pass for the new one.
    fs::remove(wav);
    std::string run = std::string(KOLVO_BINARY_DIR) + "/kolvo --headless " + c.options +
                      " --audio-out " + wav.string();
    if (c.script != nullptr) {
      const fs::path script = work / (std::string(c.name) + ".input");
      std::ofstream(script) << c.script;
      run += " --input " + script.string();
    }
    run += " " + container.string();
    const int status = std::system(run.c_str());
    // system returns a wait status, not the exit code, so a run killed by a signal must be ruled
    // out before WEXITSTATUS means anything.
    ASSERT_TRUE(WIFEXITED(status)) << run;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << run;
    const Wav result = ReadWav(wav);
    EXPECT_TRUE(result.valid);
    EXPECT_EQ(result.frames, FramesAfter(c.ticks));
    EXPECT_TRUE(result.sounding);
  }
}

}  // namespace

namespace {

// Music goes into the same recording, mixed into the sound output.
TEST(AudioOutPaths, MusicIsMixedIntoTheRecording) {
  const fs::path work = fs::path(KOLVO_BINARY_DIR) / "audio_out_paths";
  fs::create_directories(work);
  const fs::path source = work / "music.kls";
  std::ofstream(source) << "music tune = midi \"" << KOLVO_SOURCE_DIR
                        << "/tests/programs/assets/four_notes.mid\"\n"
                        << "main {\n  body {\n    music_play(tune)\n    wait(2)\n  }\n}\n";
  const fs::path container = work / "music.klv";
  const std::string build = std::string(KOLVO_BINARY_DIR) + "/kolvo-build " + source.string() +
                            " -c " + container.string();
  ASSERT_EQ(std::system(build.c_str()), 0) << build;
  const fs::path wav = work / "music.wav";
  const std::string run = std::string(KOLVO_BINARY_DIR) + "/kolvo --headless --audio-out " +
                          wav.string() + " " + container.string();
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const Wav result = ReadWav(wav);
  EXPECT_TRUE(result.valid);
  // wait(2) counts as 36 ticks, which makes 43599 frames.
  EXPECT_EQ(result.frames, FramesAfter(36));
  // The program starts no other sound, so a byte other than zero can only come from the music.
  EXPECT_TRUE(result.sounding);
}

}  // namespace
