#include "app/launcher_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvo {
namespace {

using Words = std::vector<std::string>;

TEST(LauncherOptions, ReadsOptionsUpToTheProgram) {
  const LaunchRequest r = ParseLauncherArguments(
      {"--headless", "--ticks", "120", "--screenshot", "shot.png", "--frames=out dir",
       "--input", "in.txt", "--audio-out", "a.wav", "game.klv", "--ticks", "x"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.ticks, 120u);
  EXPECT_EQ(r.options.screenshot_path, "shot.png");
  EXPECT_EQ(r.options.frames_directory, "out dir");
  EXPECT_EQ(r.options.input_path, "in.txt");
  EXPECT_EQ(r.options.audio_out_path, "a.wav");
  EXPECT_EQ(r.program, "game.klv");
  // What follows the program is the program's, options or not.
  EXPECT_EQ(r.program_words, (Words{"game.klv", "--ticks", "x"}));
}

TEST(LauncherOptions, TellsWhatIsWrong) {
  struct Case {
    Words args;
    const char* error;  // empty: accepted
    const char* program;
  };
  const Case cases[] = {
      {{"--bogus", "p"}, "unknown option '--bogus'", ""},
      {{"-x"}, "unknown option '-x'", ""},
      {{"--headless=yes", "p"}, "unknown option '--headless=yes'", ""},
      {{"--ticks"}, "option '--ticks' needs a value", ""},
      {{"--ticks", "-1", "p"}, "option '--ticks' needs a whole number of ticks, not '-1'", ""},
      {{"--ticks=", "p"}, "option '--ticks' needs a whole number of ticks, not ''", ""},
      {{"--ticks", "99999999999999999999", "p"},
       "option '--ticks' needs a whole number of ticks, not '99999999999999999999'", ""},
      {{"--input=", "p"}, "option '--input' needs a value", ""},
      {{"--ticks", "0", "p"}, "", "p"},
      {{"--", "--headless"}, "", "--headless"},
      {{"-", "a"}, "", "-"},
      {{"--headless"}, "", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    const LaunchRequest r = ParseLauncherArguments(c.args);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.program, c.program);
  }
}

TEST(LauncherOptions, ReadsTheOptionsTextOfAnEmbeddedProgram) {
  LaunchRequest r = ParseOptionsText("  --headless\t--ticks 7 --screenshot \"my shots/a.png\"\n");
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.ticks, 7u);
  EXPECT_EQ(r.options.screenshot_path, "my shots/a.png");
  EXPECT_TRUE(r.program.empty());

  EXPECT_EQ(ParseOptionsText("").error, "");
  EXPECT_EQ(ParseOptionsText("--frames \"\"").error, "option '--frames' needs a value");
  EXPECT_EQ(ParseOptionsText("--headless game.klv").error,
            "KOLVO_OPTIONS holds 'game.klv', which is not an option");
  EXPECT_EQ(ParseOptionsText("--what").error, "unknown option '--what'");
}

TEST(LauncherOptions, JoinsTheCommandLineWithQuotesWhereNeeded) {
  struct Case {
    Words words;
    const char* line;
  };
  const Case cases[] = {
      {{"prog.klv"}, "prog.klv"},
      {{"prog.klv", "a", "b"}, "prog.klv a b"},
      {{"my prog.klv", "x"}, "\"my prog.klv\" x"},
      {{"p", ""}, "p \"\""},
      {{"p", "tab\there"}, "p \"tab\there\""},
      {{"p", "-x", "a\"b"}, "p -x a\"b"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinCommandLine(c.words), c.line);
}

}  // namespace
}  // namespace kolvo
