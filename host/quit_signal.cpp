#include "host/quit_signal.h"

#include <signal.h>
#include <unistd.h>

namespace kolvo {
namespace {

// Written by the handler, read by the program's thread: nothing else is
// safe to touch inside a handler.
volatile sig_atomic_t pending = 0;
volatile sig_atomic_t signals_seen = 0;

void OnQuitSignal(int signal_number) {
  if (signals_seen != 0) _exit(128 + signal_number);
  signals_seen = 1;
  pending = 1;
}

}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Slow system calls go on after the handler; the pump sees the flag at
  // its next look, which comes within a tick.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool QuitRequestPending() { return pending != 0; }

bool TakeQuitRequest() {
  if (pending == 0) return false;
  pending = 0;
  return true;
}

void RequestQuit() { pending = 1; }

}  // namespace kolvo
