// A termination signal is the quit message: the handler raises a request,
// the pump (and a busy loop's look at the queue) turns it into WM_QUIT
// behind what was already queued; a second signal ends the process at once.
#include <gtest/gtest.h>
#include <signal.h>

#include "base/code.h"
#include "host/headless/headless_host.h"
#include "host/quit_signal.h"
#include "input/message_loop.h"

namespace kolvo {
namespace {

class QuitRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentHost(&host_);
    ResetMessageLoop();
    StopFlags = 0;
    while (TakeQuitRequest()) {
    }
  }
  void TearDown() override {
    StopFlags = 0;
    while (TakeQuitRequest()) {
    }
    SetCurrentHost(nullptr);
  }
  HeadlessHost host_;
};

TEST_F(QuitRequestTest, ARequestIsTakenOnce) {
  EXPECT_FALSE(QuitRequestPending());
  RequestQuit();
  EXPECT_TRUE(QuitRequestPending());
  EXPECT_TRUE(TakeQuitRequest());
  EXPECT_FALSE(QuitRequestPending());
  EXPECT_FALSE(TakeQuitRequest());
}

TEST_F(QuitRequestTest, ThePumpTurnsItIntoTheQuitMessageAfterWhatWasQueued) {
  host_.PostMessage(HostMessage{kNoWindow, WM_KEYDOWN, 0x41, 0});
  RequestQuit();
  EXPECT_EQ(Pump(false), WM_QUIT);
  EXPECT_NE(StopFlags & kStopProgram, 0u);
  EXPECT_EQ(host_.queued_messages(), 0u);
  EXPECT_FALSE(QuitRequestPending());
}

TEST_F(QuitRequestTest, ABusyLoopSeesItWithoutATimerMessage) {
  // No timer runs, so the look at the queue finds no timer message.
  struct Case {
    int passes;
    bool stopped;
  };
  for (const Case& c : {Case{kPollInterval - 1, false}, Case{kPollInterval, true}}) {
    SCOPED_TRACE(c.passes);
    ResetMessageLoop();
    StopFlags = 0;
    RequestQuit();
    LoopRedraw redraw;
    for (int pass = 0; pass < c.passes; ++pass) PollMessages(redraw);
    EXPECT_EQ((StopFlags & kStopProgram) != 0, c.stopped);
    while (TakeQuitRequest()) {
    }
  }
}

TEST_F(QuitRequestTest, AWaitEndsAtOnce) {
  host_.SetTimer(kProgramTimerId, 55);
  RequestQuit();
  WaitTicks(1000);
  EXPECT_NE(StopFlags & kStopProgram, 0u);
  EXPECT_LE(host_.virtual_ticks(), 1u);
}

TEST(QuitSignalTest, TheFirstSignalIsARequestTheSecondEndsTheProcess) {
  struct Case {
    int signal_number;
    int exit_code;
  };
  for (const Case& c : {Case{SIGTERM, 128 + SIGTERM}, Case{SIGINT, 128 + SIGINT}}) {
    SCOPED_TRACE(c.signal_number);
    EXPECT_EXIT(
        {
          InstallQuitSignals();
          raise(c.signal_number);
          // Still running: the first one only asked.
          if (!TakeQuitRequest()) _exit(1);
          raise(c.signal_number);
          _exit(0);
        },
        ::testing::ExitedWithCode(c.exit_code), "");
  }
}

}  // namespace
}  // namespace kolvo
