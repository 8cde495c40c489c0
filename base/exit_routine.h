#pragma once
// Every fatal path and the normal end leave the process through here.

namespace kolvo {

constexpr int kExitBadContainer = 251;  // container or colour table resource bad
constexpr int kExitNoWindow = 252;      // the main window could not be created
constexpr int kExitNoMemory = 253;      // memory manager failed or ran out

// Work that every way out must do first (the file manager's pending bytes);
// run once, before the memory goes. Empty: nothing.
extern void (*ExitFlushHook)();

// Releases what the process-wide objects hold that the system would not
// (the heap), returns the foreground, and ends the process with `code`.
[[noreturn]] void ExitRoutine(int code);

// The out-of-memory box in the current language, then ExitRoutine(253).
[[noreturn]] void OutOfMemory();

// Routes every other way of running out of memory to OutOfMemory: the
// standard library's new handler (strings and vectors of the host and the
// tools), and an uncaught std::bad_alloc or std::length_error. Keeps a
// small reserve that is given back before the box is shown.
void InstallOutOfMemoryHandlers();

}  // namespace kolvo
