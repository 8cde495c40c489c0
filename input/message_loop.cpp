/*
 * Turns queued host messages into ticks, hook calls and stop flags. The wait functions and
 * PollQueue all go through Pump, and a timer message there leads to Tick, which runs the
 * registered services stage by stage. The two countdowns are plain globals shared with the inline
 * PollMessages, so the code counts on running in one thread.
 */
#include "input/message_loop.h"

#include "host/quit_signal.h"

namespace kolvo {

int32_t PollCountdown = kPollInterval;
int32_t RedrawCountdown = kRedrawInterval;
bool PauseFlag = false;
bool MouseFresh = false;
MessageHooks LoopHooks;

namespace {

TickService tick_services[kTickStageCount][kTickServicesPerStage] = {};
RedrawHook redraw_hook = nullptr;

void RunStage(TickStage stage) {
  // Slots are read as the stage runs, so a service that unregisters a later one stops it within
  // the same tick.
  for (TickService service : tick_services[static_cast<int>(stage)]) {
    if (service != nullptr) service();
  }
}

// Without window procedures the only window is the main one: closing it
// ends the program the way the platform's default handling would.
void DispatchMessage(const HostMessage& message) {
  if (LoopHooks.dispatch != nullptr) {
    LoopHooks.dispatch(message);
    return;
  }
  if (message.message == WM_CLOSE) {
    // Posting instead of setting the stop flag here leaves WM_QUIT as the one place in Pump where
    // the program is stopped.
    CurrentHost().PostMessage(HostMessage{message.window, WM_QUIT, 0, 0});
  }
}

}  // namespace

void RegisterTickService(TickStage stage, TickService service) {
  if (service == nullptr) return;
  TickService* slots = tick_services[static_cast<int>(stage)];
  // The whole stage is searched before a slot is filled, because unregistering leaves gaps: with
  // slots {null, B}, adding B again must not put it in slot 0 as well. A new service C does take
  // slot 0 and then runs before B.
  for (int k = 0; k < kTickServicesPerStage; ++k) {
    if (slots[k] == service) return;
  }
  for (int k = 0; k < kTickServicesPerStage; ++k) {
    if (slots[k] == nullptr) {
      slots[k] = service;
      return;
    }
  }
}

void UnregisterTickService(TickStage stage, TickService service) {
  TickService* slots = tick_services[static_cast<int>(stage)];
  for (int k = 0; k < kTickServicesPerStage; ++k) {
    if (slots[k] == service) slots[k] = nullptr;
  }
}

void SetRedrawHook(RedrawHook hook) { redraw_hook = hook; }

void Redraw() {
  RedrawCountdown = kRedrawInterval;
  if (redraw_hook != nullptr) redraw_hook();
}

void Tick() {
  MouseFresh = false;
  RunStage(TickStage::kJoysticks);
  RunStage(TickStage::kSound);
  RunStage(TickStage::kMusic);
  RunStage(TickStage::kFiles);
  // Returning before the countdown also means that paused ticks never bring a forced redraw
  // nearer.
  if (PauseFlag) return;
  RunStage(TickStage::kSpriteMovement);
  RunStage(TickStage::kSpriteAnimation);
  // Counting from 4, four ticks see 4, 3, 2 and 1; the last one redraws, and Redraw refills the
  // countdown.
  if (RedrawCountdown-- <= 1) Redraw();
}

uint32_t Pump(bool wait) {
  Host& host = CurrentHost();
  if (LoopHooks.apply_lock_keys != nullptr) LoopHooks.apply_lock_keys();
  if (wait) {
    Tick();
    Redraw();
  }
  uint32_t last = WM_NULL;
  for (;;) {
    // A termination signal is the quit message, queued behind what came first.
    if (TakeQuitRequest()) host.PostMessage(HostMessage{kNoWindow, WM_QUIT, 0, 0});
    HostMessage message;
    if (wait) {
      message = host.GetMessage();
    } else if (!host.PeekMessage(message, 0, 0, PM_REMOVE)) {
      if (!MouseFresh && LoopHooks.update_mouse != nullptr) {
        LoopHooks.update_mouse();
        MouseFresh = true;
      }
      // The floating-point mode needs no restoring: SSE2 arithmetic keeps
      // round-to-nearest double precision whatever a library did.
      return last;
    }
    last = message.message;
    if (LoopHooks.dialog_message != nullptr && LoopHooks.dialog_message(message)) continue;
    switch (message.message) {
      case WM_TIMER:
        // The tick of a waiting pump already ran before the wait.
        if (!wait) Tick();
        PollCountdown = kPollInterval;
        // Clearing `wait` turns the rest of the loop into a drain: it peeks until the queue is
        // empty, and further timer messages now run their own Tick.
        wait = false;
        break;
      case WM_QUIT:
        StopFlags |= kStopProgram;
        return WM_QUIT;
      default:
        if (LoopHooks.preprocess != nullptr && LoopHooks.preprocess(message)) break;
        DispatchMessage(message);
        break;
    }
  }
}

void WaitTicks(int32_t count) {
  for (;;) {
    if (count < 1 && !PauseFlag) return;
    if (StopFlags != 0) return;
    // Each waiting pump ends at a timer message, so one call stands for one tick.
    Pump(true);
    // A paused wait goes on past 0; the count need not follow it down.
    if (count > 0) --count;
  }
}

void WaitSeconds(double seconds) {
  const int32_t ticks = NumberToTicks(seconds);
  if (ticks > 0) {
    WaitTicks(ticks);
    return;
  }
  Pump(false);
  Redraw();
  while (PauseFlag && StopFlags == 0) Pump(true);
}

bool StartProgramTimer(uint32_t period_ms) {
  return CurrentHost().SetTimer(kProgramTimerId, period_ms);
}

void StopProgramTimer() { CurrentHost().KillTimer(kProgramTimerId); }

void PollQueue() {
  // Refilled even when nothing is waiting, so the next look is again 50 passes away.
  PollCountdown = kPollInterval;
  HostMessage message;
  if (QuitRequestPending() ||
      CurrentHost().PeekMessage(message, WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
    Pump(false);
  }
  while (PauseFlag && StopFlags == 0) WaitTicks(1);
}

void ForceLoopRedraw(LoopRedraw& loop) {
  loop.remembered = RedrawCountdown;
  if (!loop.changed_before) {
    loop.changed_before = true;
    return;
  }
  RedrawCountdown = 0;
  Redraw();
}

void ResetMessageLoop() {
  // StopFlags is not touched, so a stop already requested survives the reset.
  PollCountdown = kPollInterval;
  RedrawCountdown = kRedrawInterval;
  PauseFlag = false;
  MouseFresh = false;
}

}  // namespace kolvo
