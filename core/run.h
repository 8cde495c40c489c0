#pragma once
// The run step: everything between a compiled program and the end of the
// process. Later parts plug their start and end work in through RunHooks;
// an empty hook is skipped.

namespace kolvo {

struct RunStepHooks {
  // Before the timer starts.
  void (*create_font_cache)() = nullptr;
  void (*create_sound_channels)() = nullptr;
  // After the main function has returned, in this order.
  void (*close_files)() = nullptr;
  void (*stop_sound)() = nullptr;
  void (*stop_music)() = nullptr;
  void (*leave_full_screen)() = nullptr;
  // After the console is freed; the timer is killed after it.
  void (*close_main_window)() = nullptr;
};
extern RunStepHooks RunHooks;

// Starts the program's timer, evaluates the main function's call, runs the
// end sequence, and returns the program's return code (the 32 bits the
// process exit code is taken from).
int RunProgramStep();

}  // namespace kolvo
