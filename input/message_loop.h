#pragma once
// The message loop. The program runs on the thread of the main window, so
// messages reach the system only where the program yields: in every wait,
// and every 50 passes of every loop. Each timer message handled is one tick:
// the services of sprites, sound, music and files run, and every fourth tick
// the screen is redrawn.
//
// Later parts plug in through two small tables instead of being called by
// name: the tick services (per stage, in registration order) and the message
// hooks (lock keys, the find dialog, keyboard and mouse preprocessing, the
// window procedures, the mouse position). An empty slot does nothing.
#include <cstdint>

#include "base/code.h"
#include "base/number_conversion.h"  // kTicksPerSecond, NumberToTicks
#include "host/host.h"

namespace kolvo {

// Loop passes between two looks for a waiting timer message.
constexpr int32_t kPollInterval = 50;
// Ticks between two forced redraws.
constexpr int32_t kRedrawInterval = 4;
// The program's window timer.
constexpr uint32_t kProgramTimerId = 543;

// Loop passes left until the next look at the queue; reset by every WM_TIMER.
extern int32_t PollCountdown;
// Ticks left until Tick forces a Redraw; every Redraw sets it back to 4.
extern int32_t RedrawCountdown;
// Set by the Pause key, cleared by the next key press; stops sprites and
// keeps every wait waiting.
extern bool PauseFlag;
// Cleared by each tick; the first pump that empties the queue afterwards
// re-reads the cursor position (through MessageHooks::update_mouse).
extern bool MouseFresh;

// ---- the tick services ------------------------------------------------------

// The stages of a tick, in the order they run. The two sprite stages are
// skipped while paused; everything else (sound goes on playing) is not.
enum class TickStage : uint8_t {
  kJoysticks,        // clear the read-this-tick flags, count the retry delays
  kSound,            // sound output
  kMusic,            // music and CD status
  kFiles,            // the file manager's work and its idle countdown
  kSpriteMovement,   // moving sprites, last to first
  kSpriteAnimation,  // standing animation, last to first
};
constexpr int kTickStageCount = 6;
constexpr int kTickServicesPerStage = 4;

using TickService = void (*)();

// Adds a service to a stage; a service already there is not added twice,
// and a full stage ignores further ones.
void RegisterTickService(TickStage stage, TickService service);
void UnregisterTickService(TickStage stage, TickService service);

// ---- the redraw hook ----------------------------------------------------------

// The display's screen update: renders the dirty parts and blits them.
using RedrawHook = void (*)();
void SetRedrawHook(RedrawHook hook);

// Sets the redraw countdown back to 4 and runs the redraw hook.
void Redraw();

// ---- the message hooks ----------------------------------------------------------

struct MessageHooks {
  // Re-applies the lock-key states the program set since the last pump.
  void (*apply_lock_keys)() = nullptr;
  // The open find dialog's look at a message; true when it took it.
  bool (*dialog_message)(const HostMessage& message) = nullptr;
  // Keyboard and mouse preprocessing; true when the message is consumed.
  bool (*preprocess)(const HostMessage& message) = nullptr;
  // Translation and dispatch to the window procedures. Without one, WM_CLOSE
  // posts the quit message (the main window closing) and the rest is dropped.
  void (*dispatch)(const HostMessage& message) = nullptr;
  // Re-reads the cursor position; called when the queue is empty and the
  // mouse is not fresh.
  void (*update_mouse)() = nullptr;
};
extern MessageHooks LoopHooks;

// ---- the loop itself ----------------------------------------------------------

// The work of one timer message.
void Tick();

// Handles messages; with `wait`, first runs Tick and Redraw, then waits for
// the next message and returns after the first timer message and whatever
// is queued behind it; without, handles only what is already queued. Returns
// the last message kind handled (WM_NULL when none); WM_QUIT sets stop bit 0
// and returns at once.
uint32_t Pump(bool wait);

// Waits `count` ticks; returns at once when any stop flag is set. While the
// pause flag is set the wait does not end, whatever its count.
void WaitTicks(int32_t count);

// Seconds rounded to ticks (NumberToTicks: ties to even). Zero or negative
// ticks: empties the queue and redraws, then waits only while paused.
void WaitSeconds(double seconds);

// Starts and stops the program's timer (the run step).
bool StartProgramTimer(uint32_t period_ms);
void StopProgramTimer();

// A loop's forced-redraw state: what the redraw countdown was when the loop
// started and whether it has changed since. From the second change on, each
// change forces a Redraw, so a long loop updates the screen every tick after
// its first.
struct LoopRedraw {
  int32_t remembered = RedrawCountdown;
  bool changed_before = false;
};

// The slow part of PollMessages: a timer message waiting is handled.
void PollQueue();
void ForceLoopRedraw(LoopRedraw& loop);

// What every loop does on every pass (the loop routines of core/control_flow
// call it before each pass): returns the stop flags at once when any is set
// (the loop then ends); otherwise counts the pass, every 50th pass services
// the queue when a timer message is waiting, and keeps the screen fresh.
// Returns the stop flags afterwards.
inline uint32_t PollMessages(LoopRedraw& loop) {
  if (StopFlags != 0) return StopFlags;
  if (PollCountdown-- <= 1) PollQueue();
  if (RedrawCountdown != loop.remembered) ForceLoopRedraw(loop);
  return StopFlags;
}

// Puts the loop state back as at start-up (pause clear, countdowns full,
// mouse stale); the hooks and services stay.
void ResetMessageLoop();

}  // namespace kolvo
