#include "program/run.h"

#include "program/compiler.h"
#include "base/executor.h"
#include "program/startup.h"
#include "display/frame_buffer.h"
#include "display/sprite_motion.h"
#include "input/message_loop.h"
#include "system/console.h"

namespace kolvo {

namespace {

void RunHook(void (*hook)()) {
  if (hook != nullptr) hook();
}

}  // namespace

int RunProgramStep() {
  RunHook(RunHooks.create_font_cache);
  RunHook(RunHooks.create_sound_channels);
  // Without a timer the program runs on; its waits then end only by the stop flags.
  StartProgramTimer(Startup.timer_period_ms);

  // The scene starts with the first predefined sprite shown and every tile dirty.
  ShowFirstSprite();
  SetupScreen();

  RunProgram(EntryPosition());

  RunHook(RunHooks.close_files);
  RunHook(RunHooks.stop_sound);
  RunHook(RunHooks.stop_music);
  RunHook(RunHooks.leave_full_screen);
  FreeConsoleAtEnd();
  RunHook(RunHooks.close_main_window);
  StopProgramTimer();
  return Startup.return_code;
}

}  // namespace kolvo
