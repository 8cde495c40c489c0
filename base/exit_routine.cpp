#include "base/exit_routine.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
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

namespace {

// Room for the box's own conversions when the failed request took the last
// of the address space.
constexpr size_t kOutOfMemoryReserve = 256 * 1024;
void* reserve = nullptr;
bool reporting = false;

void OnFailedNew() {
  // An allocation inside the box itself: its caller falls back to the raw
  // bytes (or the process ends below).
  if (reporting) throw std::bad_alloc();
  OutOfMemory();
}

[[noreturn]] void OnTerminate() {
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    } catch (const std::length_error&) {
      // A size beyond what a container can hold is a request no memory serves.
      OutOfMemory();
    } catch (...) {
    }
  }
  std::abort();
}

}  // namespace

void OutOfMemory() {
  if (reporting) ExitRoutine(kExitNoMemory);
  reporting = true;
  std::free(reserve);
  reserve = nullptr;
  const int index = Language.current_index >= 0 && Language.current_index < kLanguageCount
                        ? Language.current_index
                        : kEnglishIndex;
  const LanguageEntry& entry = LanguageTable[index];
  CurrentHost().MessageBox(entry.memory_caption, entry.memory_message, Language.code_page,
                           MB_OK | MB_ICONERROR);
  ExitRoutine(kExitNoMemory);
}

void InstallOutOfMemoryHandlers() {
  if (reserve == nullptr) reserve = std::malloc(kOutOfMemoryReserve);
  std::set_new_handler(OnFailedNew);
  std::set_terminate(OnTerminate);
}

}  // namespace kolvo
