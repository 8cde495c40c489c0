#pragma once
// SIGTERM and SIGINT (Ctrl+C) ask the program to end the way closing its
// main window does: the handler only raises a flag, and the message pump
// turns it into the quit message on the program's thread, so the run ends
// through its normal end sequence. A second signal of either kind ends the
// process at once with 128 + the signal's number, for a program that never
// looks at its messages again.
namespace kolvo {

// Installs the handlers for SIGTERM and SIGINT.
void InstallQuitSignals();

// Whether a signal asked for the end and the pump has not yet taken it.
bool QuitRequestPending();

// True once for each request: the caller then posts the quit message.
bool TakeQuitRequest();

// Raises the request as a first signal does, without counting as one.
void RequestQuit();

}  // namespace kolvo
