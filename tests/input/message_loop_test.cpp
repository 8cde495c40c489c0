#include "input/message_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"

namespace kolvo {
namespace {

constexpr uintptr_t VK_PAUSE = 0x13;
constexpr uintptr_t VK_A = 0x41;

// What the loop did, in order: "T" for a tick (its sound stage), "R" for a
// redraw, and the names the test's own services and hooks add.
struct Journal {
  HeadlessHost* host = nullptr;
  std::vector<std::string> events;
  int ticks = 0;             // Tick calls (sound stage runs)
  int sprite_steps = 0;      // sprite movement stage runs
  int redraws = 0;
  std::vector<uint32_t> dispatched;
  std::vector<int> tick_passes;    // loop pass during which each tick ran
  std::vector<int> redraw_passes;  // loop pass during which each redraw ran
  int pass = 0;
  // Keys the scripted keyboard posts: at tick `at`, the virtual key.
  std::vector<std::pair<int, uintptr_t>> keys;
  int mouse_reads = 0;
};
Journal* journal = nullptr;

void SoundService() {
  ++journal->ticks;
  journal->tick_passes.push_back(journal->pass);
  journal->events.push_back("T");
  for (const auto& [at, key] : journal->keys) {
    if (at == journal->ticks) journal->host->PostMessage({kNoWindow, WM_KEYDOWN, key, 0});
  }
}
void JoystickService() { journal->events.push_back("joysticks"); }
void MusicService() { journal->events.push_back("music"); }
void FileService() { journal->events.push_back("files"); }
void MoveService() {
  ++journal->sprite_steps;
  journal->events.push_back("move");
}
void AnimateService() { journal->events.push_back("animate"); }
void RecordRedraw() {
  ++journal->redraws;
  journal->redraw_passes.push_back(journal->pass);
  journal->events.push_back("R");
}

// The keyboard's part in pausing: the Pause key sets the flag, any other
// key press clears it.
bool PauseKeyboard(const HostMessage& message) {
  if (message.message != WM_KEYDOWN) return false;
  PauseFlag = message.wParam == VK_PAUSE;
  return true;
}
void RecordDispatch(const HostMessage& message) { journal->dispatched.push_back(message.message); }
void ReadMouse() { ++journal->mouse_reads; }

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(RunOptions()); }
  void TearDown() override {
    for (int stage = 0; stage < kTickStageCount; ++stage) {
      for (TickService service : {SoundService, JoystickService, MusicService, FileService,
                                  MoveService, AnimateService}) {
        UnregisterTickService(static_cast<TickStage>(stage), service);
      }
    }
    SetRedrawHook(nullptr);
    LoopHooks = MessageHooks();
    ResetMessageLoop();
    StopFlags = 0;
    SetCurrentHost(nullptr);
    journal = nullptr;
  }

  // A fresh headless host with the timer running, and a fresh journal.
  void Use(const RunOptions& options) {
    host_ = std::make_unique<HeadlessHost>(options);
    SetCurrentHost(host_.get());
    log_ = Journal();
    log_.host = host_.get();
    journal = &log_;
    ResetMessageLoop();
    StopFlags = 0;
    LoopHooks = MessageHooks();
    LoopHooks.preprocess = PauseKeyboard;
    LoopHooks.dispatch = RecordDispatch;
    RegisterTickService(TickStage::kSound, SoundService);
    RegisterTickService(TickStage::kSpriteMovement, MoveService);
    SetRedrawHook(RecordRedraw);
    ASSERT_TRUE(StartProgramTimer(60));
  }

  // A loop of `passes` passes, as the loop routines run it; returns the
  // pass whose look at the queue ended it, or `passes`.
  int BusyLoop(int passes) {
    LoopRedraw loop;
    for (log_.pass = 1; log_.pass <= passes; ++log_.pass) {
      if (PollMessages(loop) != 0) return log_.pass;
    }
    return passes;
  }

  std::unique_ptr<HeadlessHost> host_;
  Journal log_;
};

TEST_F(MessageLoopTest, WaitsInSecondsRoundToTicks) {
  struct Case {
    double seconds;
    int ticks;
  };
  const Case cases[] = {
      {1.0, 18},       // 18.20648 rounds down
      {0.5, 9},        // 9.10324
      {2.0, 36},       // 36.41296
      {0.03, 1},       // 0.546
      {0.0274, 0},     // 0.4989: nothing to wait
      {0.0, 0},
      {-3.0, 0},
      {1e12, 0},       // beyond the integer range: rounds to no count at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    Use(RunOptions());
    host_->PostMessage({kNoWindow, WM_CHAR, 'x', 0});
    WaitSeconds(c.seconds);
    EXPECT_EQ(log_.ticks, c.ticks);
    EXPECT_EQ(host_->virtual_ticks(), static_cast<uint64_t>(c.ticks));
    // A real wait redraws once per tick; a wait of nothing empties the queue
    // and redraws once.
    EXPECT_EQ(log_.redraws, c.ticks > 0 ? c.ticks : 1);
    EXPECT_EQ(log_.dispatched, std::vector<uint32_t>{WM_CHAR});
    EXPECT_EQ(host_->queued_messages(), 0u);
    EXPECT_EQ(StopFlags, 0u);
  }
}

TEST_F(MessageLoopTest, QuitEndsWaitsAndLoopsAtOnce) {
  struct Case {
    const char* name;
    std::optional<uint64_t> tick_limit;
    bool close_window;
    bool busy_loop;
    uint64_t virtual_ticks;  // when the quit came
  };
  const Case cases[] = {
      {"closed after 5 ticks", 5, false, false, 5},
      {"closed before the first", 0, false, false, 0},
      {"window closed", std::nullopt, true, false, 0},
      {"busy loop closed after 3 ticks", 3, false, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.ticks = c.tick_limit;
    Use(options);
    // The platform's own handling of the main window's close: no window
    // procedure of the test.
    LoopHooks.dispatch = nullptr;
    if (c.close_window) host_->PostMessage({kNoWindow, WM_CLOSE, 0, 0});
    if (c.busy_loop) {
      EXPECT_EQ(BusyLoop(1000000), 3 * kPollInterval);
    } else {
      WaitSeconds(100000.0);
    }
    EXPECT_EQ(StopFlags & kStopProgram, kStopProgram);
    EXPECT_EQ(host_->virtual_ticks(), c.virtual_ticks);
    // Once quit, nothing waits any more.
    const int ticks = log_.ticks;
    WaitTicks(50);
    WaitSeconds(10.0);
    EXPECT_EQ(log_.ticks, ticks);
    EXPECT_EQ(host_->virtual_ticks(), c.virtual_ticks);
  }
}

TEST_F(MessageLoopTest, ABusyLoopSeesTheQueueEveryFiftyPassesAndRedrawsEveryTick) {
  host_->PostMessage({kNoWindow, WM_LBUTTONDOWN, 0, 0});
  EXPECT_EQ(BusyLoop(1000), 1000);
  std::vector<int> expected_ticks;
  for (int pass = kPollInterval; pass <= 1000; pass += kPollInterval) expected_ticks.push_back(pass);
  EXPECT_EQ(log_.tick_passes, expected_ticks);
  EXPECT_EQ(log_.sprite_steps, 20);
  // The queued click went through with the first look.
  EXPECT_EQ(log_.dispatched, std::vector<uint32_t>{WM_LBUTTONDOWN});
  // The first tick of the loop is only noted; from the second on each tick
  // brings a redraw in the same pass, so the countdown never runs out.
  ASSERT_FALSE(log_.redraw_passes.empty());
  EXPECT_EQ(log_.redraw_passes.front(), 2 * kPollInterval);
  for (size_t k = 1; k < expected_ticks.size(); ++k) {
    const int pass = expected_ticks[k];
    EXPECT_NE(std::find(log_.redraw_passes.begin(), log_.redraw_passes.end(), pass),
              log_.redraw_passes.end())
        << "no redraw at the tick of pass " << pass;
  }
  for (int pass : log_.redraw_passes) {
    EXPECT_GE(pass, 2 * kPollInterval);
    const int since_tick = pass % kPollInterval;
    EXPECT_LE(since_tick, 1) << "redraw at pass " << pass << " long after its tick";
  }
  EXPECT_GE(RedrawCountdown, kRedrawInterval - 1);
}

TEST_F(MessageLoopTest, ATimerMessageResetsThePollCountdown) {
  // A wait in the middle of a loop's passes: the loop's next look comes 50
  // passes after the wait's timer message, not 50 after its own last look.
  LoopRedraw loop;
  for (log_.pass = 1; log_.pass <= 30; ++log_.pass) PollMessages(loop);
  WaitTicks(1);
  EXPECT_EQ(PollCountdown, kPollInterval);
  const int ticks = log_.ticks;
  for (int k = 0; k < kPollInterval - 1; ++k) PollMessages(loop);
  EXPECT_EQ(log_.ticks, ticks);
  PollMessages(loop);
  EXPECT_EQ(log_.ticks, ticks + 1);
}

TEST_F(MessageLoopTest, PauseKeepsWaitsWaitingAndStopsSprites) {
  enum Kind { kWaitTicks, kWaitNothing, kLoop };
  struct Case {
    const char* name;
    Kind kind;
    int count;       // ticks, or loop passes
    int pause_at;    // the tick during which Pause is pressed (0: paused already)
    int release_at;  // the tick during which another key is pressed
    int ticks;       // ticks until the wait or loop is over
    int sprite_steps;
  };
  const Case cases[] = {
      // Ticks 1 and 2 move the sprites; 3..8 are paused; the count ran out at 5.
      {"wait of 5 ticks", kWaitTicks, 5, 2, 8, 8, 2},
      {"released before the count ran out", kWaitTicks, 5, 1, 3, 5, 3},
      {"wait of nothing while paused", kWaitNothing, 0, 0, 4, 4, 0},
      // The loop's first look (pass 50) finds the pause and waits it out;
      // 100 passes then need one tick more.
      {"busy loop", kLoop, 100, 0, 6, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(RunOptions());
    PauseFlag = c.pause_at == 0;
    if (c.pause_at > 0) log_.keys.push_back({c.pause_at, VK_PAUSE});
    log_.keys.push_back({c.release_at, VK_A});
    switch (c.kind) {
      case kWaitTicks: WaitTicks(c.count); break;
      case kWaitNothing: WaitSeconds(0.0); break;
      case kLoop: EXPECT_EQ(BusyLoop(c.count), c.count); break;
    }
    EXPECT_FALSE(PauseFlag);
    EXPECT_EQ(log_.ticks, c.ticks);
    EXPECT_EQ(log_.sprite_steps, c.sprite_steps);
  }
}

TEST_F(MessageLoopTest, StopFlagsEndWaitsBeforeTheyPump) {
  for (uint32_t flag : {kStopProgram, kStopFunction, kStopLoop}) {
    SCOPED_TRACE(flag);
    Use(RunOptions());
    StopFlags = flag;
    PauseFlag = true;
    WaitTicks(10);
    WaitSeconds(5.0);
    LoopRedraw loop;
    EXPECT_EQ(PollMessages(loop), flag);
    EXPECT_EQ(log_.ticks, 0);
    EXPECT_EQ(host_->virtual_ticks(), 0u);
  }
}

TEST_F(MessageLoopTest, PumpWithoutWaitHandlesOnlyWhatIsQueued) {
  RegisterTickService(TickStage::kJoysticks, JoystickService);
  LoopHooks.update_mouse = ReadMouse;
  // The preprocessing takes key presses; the rest is dispatched in order.
  host_->PostMessage({kNoWindow, WM_MOUSEMOVE, 0, 0x00100020});
  host_->PostMessage({kNoWindow, WM_KEYDOWN, VK_A, 0});
  host_->PostMessage({kNoWindow, WM_TIMER, kProgramTimerId, 0});
  host_->PostMessage({kNoWindow, WM_LBUTTONUP, 0, 0});
  EXPECT_EQ(Pump(false), WM_LBUTTONUP);
  EXPECT_EQ(log_.dispatched, (std::vector<uint32_t>{WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_EQ(log_.ticks, 1);
  EXPECT_EQ(host_->virtual_ticks(), 0u);
  EXPECT_EQ(host_->queued_messages(), 0u);
  // The tick made the mouse stale; the pump that emptied the queue read it.
  EXPECT_EQ(log_.mouse_reads, 1);
  EXPECT_TRUE(MouseFresh);
  // Nothing queued: nothing happens, and the mouse is fresh still.
  EXPECT_EQ(Pump(false), WM_NULL);
  EXPECT_EQ(log_.ticks, 1);
  EXPECT_EQ(log_.mouse_reads, 1);
}

TEST_F(MessageLoopTest, PumpWithWaitReturnsAfterTheFirstTimerMessage) {
  // Queued before the wait: handled, then the wait goes on to the timer.
  host_->PostMessage({kNoWindow, WM_CHAR, 'a', 0});
  EXPECT_EQ(Pump(true), WM_TIMER);
  EXPECT_EQ(log_.events, (std::vector<std::string>{"T", "move", "R"}));
  EXPECT_EQ(log_.dispatched, std::vector<uint32_t>{WM_CHAR});
  EXPECT_EQ(host_->virtual_ticks(), 1u);
  EXPECT_EQ(PollCountdown, kPollInterval);
  // Timer messages already queued are handled by a waiting pump without
  // waiting: the first one's tick ran before, a second one ticks again.
  log_.events.clear();
  host_->PostMessage({kNoWindow, WM_TIMER, kProgramTimerId, 0});
  host_->PostMessage({kNoWindow, WM_TIMER, kProgramTimerId, 0});
  EXPECT_EQ(Pump(true), WM_TIMER);
  EXPECT_EQ(log_.events, (std::vector<std::string>{"T", "move", "R", "T", "move"}));
  EXPECT_EQ(host_->virtual_ticks(), 1u);
}

TEST_F(MessageLoopTest, TickRunsItsStagesInOrderAndRedrawsEveryFourth) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    Use(RunOptions());
    // Registered out of order, and one twice: the stage decides, once each.
    RegisterTickService(TickStage::kSpriteAnimation, AnimateService);
    RegisterTickService(TickStage::kFiles, FileService);
    RegisterTickService(TickStage::kMusic, MusicService);
    RegisterTickService(TickStage::kJoysticks, JoystickService);
    RegisterTickService(TickStage::kMusic, MusicService);
    PauseFlag = paused;
    MouseFresh = true;
    for (int k = 0; k < 8; ++k) Tick();
    EXPECT_FALSE(MouseFresh);
    std::vector<std::string> expected;
    for (int k = 1; k <= 8; ++k) {
      for (const char* stage : {"joysticks", "T", "music", "files"}) expected.push_back(stage);
      if (paused) continue;
      expected.push_back("move");
      expected.push_back("animate");
      if (k % kRedrawInterval == 0) expected.push_back("R");
    }
    EXPECT_EQ(log_.events, expected);
    EXPECT_EQ(RedrawCountdown, kRedrawInterval);
  }
}

}  // namespace
}  // namespace kolvo
