#pragma once
// The start and end work that the folders plug into the run step; an empty
// hook is skipped. The run step itself lives with the program layer.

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

}  // namespace kolvo
