#include "program/run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/code_array.h"
#include "program/compiler.h"
#include "program/startup.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "system/console.h"

namespace kolvo {
namespace {

std::vector<std::string>* steps = nullptr;

// A headless host that can make a console, so that freeing it shows.
class ConsoleMakingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  bool AllocConsole() override {
    steps->push_back("alloc console");
    return true;
  }
  void FreeConsole() override { steps->push_back("free console"); }
};

void FontCache() { steps->push_back("font cache"); }
void SoundChannels() { steps->push_back("sound channels"); }
void CloseFiles() { steps->push_back("close files"); }
void StopSound() { steps->push_back("stop sound"); }
void StopMusic() { steps->push_back("stop music"); }
void LeaveFullScreen() { steps->push_back("leave full screen"); }
void CloseMainWindow() { steps->push_back("close main window"); }

// The main function of the hand-built programs: switches the console on
// (with no standard streams the host makes one), waits, and sets the
// return code.
double wait_seconds = 0;
double return_number = 0;
void MainFunction() {
  steps->push_back("main");
  ToggleConsoleMode();
  WaitSeconds(wait_seconds);
  SetReturnCode(return_number);
}

class RunStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    steps = &steps_;
    ResetCompiler();
    ResetMessageLoop();
    ResetConsole();
    StopFlags = 0;
    Startup.return_code = 0;
    Startup.timer_period_ms = kTimerPeriodNt;
    RunHooks = RunStepHooks{FontCache, SoundChannels,   CloseFiles,     StopSound,
                            StopMusic, LeaveFullScreen, CloseMainWindow};
    // Filler in front, so that the entry is not at 0.
    EmitItem(Routine(&MainFunction));
    Compiler.entry_position = EmitItem(Routine(&MainFunction));
  }
  void TearDown() override {
    RunHooks = RunStepHooks();
    ResetCompiler();
    ResetConsole();
    ResetMessageLoop();
    StopFlags = 0;
    Startup.return_code = 0;
    SetCurrentHost(nullptr);
    steps = nullptr;
  }

  std::unique_ptr<ConsoleMakingHost> MakeHost(std::optional<uint64_t> ticks) {
    RunOptions options;
    options.ticks = ticks;
    auto host = std::make_unique<ConsoleMakingHost>(options);
    host->SetStandardStreams(-1, -1, -1);
    SetCurrentHost(host.get());
    return host;
  }

  std::vector<std::string> steps_;
};

TEST_F(RunStepTest, RunsTheMainFunctionBetweenItsStartAndEndWork) {
  struct Case {
    double seconds;
    double return_number;
    std::optional<uint64_t> tick_limit;
    int result;
    uint64_t ticks;
  };
  const Case cases[] = {
      {1.0, 7.0, std::nullopt, 7, 18},
      {1.0, 2.5, 100, 3, 18},
      // Closed during the wait: the rest of the main function still runs to
      // its end here (a routine would skip it), and the end work follows.
      {1000.0, 300.0, 5, 300, 5},
  };
  for (const Case& c : cases) {
    steps_.clear();
    StopFlags = 0;
    ResetConsole();
    auto host = MakeHost(c.tick_limit);
    wait_seconds = c.seconds;
    return_number = c.return_number;
    EXPECT_EQ(RunProgramStep(), c.result);
    EXPECT_EQ(host->virtual_ticks(), c.ticks);
    const std::vector<std::string> expected = {
        "font cache", "sound channels", "main",      "alloc console",     "close files",
        "stop sound", "stop music",     "leave full screen", "free console", "close main window"};
    EXPECT_EQ(steps_, expected);
    // The timer was killed: nothing ticks any more.
    HostMessage message;
    EXPECT_FALSE(host->PeekMessage(message, WM_TIMER, WM_TIMER, PM_NOREMOVE) &&
                 message.message == WM_TIMER);
  }
}

TEST_F(RunStepTest, EmptyCodeRunsNothing) {
  ResetCompiler();
  auto host = MakeHost(std::nullopt);
  Startup.return_code = 42;
  EXPECT_EQ(RunProgramStep(), 42);
  EXPECT_EQ((std::vector<std::string>{"font cache", "sound channels", "close files",
                                      "stop sound", "stop music", "leave full screen",
                                      "close main window"}),
            steps_);
}

}  // namespace
}  // namespace kolvo
