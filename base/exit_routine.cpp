#include "base/exit_routine.h"

#include <cstdlib>
#include <utility>

#include "base/language.h"
#include "base/memory_manager.h"
#include "base/startup_state.h"
#include "host/host.h"

namespace kolvo {

void (*ExitFlushHook)() = nullptr;

void ExitRoutine(int code) {
  // Taken first, so that a failure inside the hook cannot run it again.
  if (void (*flush)() = std::exchange(ExitFlushHook, nullptr)) flush();
  // The palette object and the system library handle belong to the host on
  // this platform and go with the process.
  memory::Shutdown();
  Host& host = CurrentHost();
  if (Startup.is_active_application && Startup.foreground_window != kNoWindow) {
    host.SetForegroundWindow(Startup.foreground_window);
  }
  host.ExitProcess(code);
  // A host's exit never returns; should one, the process still ends here.
  std::_Exit(code);
}

void OutOfMemory() {
  const int index = Language.current_index >= 0 && Language.current_index < kLanguageCount
                        ? Language.current_index
                        : kEnglishIndex;
  const LanguageEntry& entry = LanguageTable[index];
  CurrentHost().MessageBox(entry.memory_caption, entry.memory_message, Language.code_page,
                           MB_OK | MB_ICONERROR);
  ExitRoutine(kExitNoMemory);
}

}  // namespace kolvo
