// The conventions both programs share: --version, --help that names every
// option and environment variable, and usage errors as one line with status 2
// and the program's name in front.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kolvo_version.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result RunProgram(const std::string& program, const std::string& args) {
  // ctest runs the tests of this file side by side: a folder for each.
  const fs::path dir = fs::path(KOLVO_BINARY_DIR) / "command_line_test.work" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(dir);
  const std::string out = (dir / "out").string(), err = (dir / "err").string();
  const std::string command = "cd '" + dir.string() + "' && '" + std::string(KOLVO_BINARY_DIR) + "/" + program +
                              "' " + args + " > '" + out + "' 2> '" + err + "' < /dev/null";
  const int raw = std::system(command.c_str());
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
}

TEST(CommandLineTest, VersionComesFromTheBuild) {
  for (const char* program : {"kolvo", "kolvo-build"}) {
    const Result r = RunProgram(program, "--version");
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_EQ(r.out, std::string(program) + " " + KOLVO_VERSION + "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandLineTest, HelpNamesEveryOptionAndVariable) {
  struct Case {
    const char* program;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"kolvo",
       {"--headless", "--ticks N", "--screenshot FILE", "--frames DIR", "--input FILE", "--audio-out FILE",
        "--trace FILE", "--window-shot FILE", "--print-to FILE", "--print-page WxH", "--help", "--version", "KOLVO_OPTIONS", "KOLVO_LANGUAGE", "KOLVO_CLOCK", "KOLVO_DRIVES",
        "KOLVO_SOUNDFONT", "KOLVO_CDROM", "KOLVO_DESKTOP_MODULE", "KOLVO_PLAIN_CODE", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "DISPLAY", "WAYLAND_DISPLAY", "TMPDIR", "QT_QPA_PLATFORM", "251", "252", "253"}},
      {"kolvo-build",
       {"-c FILE", "-o FILE", "--runtime KOLVO", "--dump FILE", "--source PROGRAM", "-d DIR", "--list [WORD]", "--elements-md", "--help",
        "--version"}},
  };
  for (const Case& c : cases) {
    const Result r = RunProgram(c.program, "--help");
    EXPECT_EQ(r.status, 0) << c.program;
    for (const std::string& word : c.words) {
      EXPECT_NE(r.out.find(word), std::string::npos) << c.program << " --help lacks " << word;
    }
  }
}

TEST(CommandLineTest, UsageErrorsAreOneLineWithStatusTwo) {
  struct Case {
    const char* program;
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"kolvo", "--bogus x.klv", "kolvo: unknown option '--bogus'"},
      {"kolvo", "--ticks", "kolvo: option '--ticks' needs a value"},
      {"kolvo", "--trace", "kolvo: option '--trace' needs a value"},
      {"kolvo", "--trace= x.klv", "kolvo: option '--trace' needs a value"},
      {"kolvo", "--version=3", "kolvo: unknown option '--version=3'"},
      {"kolvo-build", "--bogus", "kolvo-build: unknown option '--bogus'"},
      {"kolvo-build", "-d", "kolvo-build: -d needs a file name"},
  };
  for (const Case& c : cases) {
    const Result r = RunProgram(c.program, c.args);
    EXPECT_EQ(r.status, 2) << c.program << " " << c.args;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.program << " " << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
