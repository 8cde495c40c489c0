#include "program/startup.h"

#include <algorithm>
#include <string>

#include "program/color_table_setup.h"
#include "program/compiler.h"
#include "program/element_trace.h"
#include "base/exit_routine.h"
#include "base/language.h"
#include "program/loader.h"
#include "base/memory_manager.h"
#include "program/run.h"
#include "display/main_window.h"
#include "sound/sound_engine.h"
#include "values/palette.h"
#include "functions/factorial_table.h"
#include "functions/random.h"
#include "host/code_page.h"
#include "values/empty_values.h"

namespace kolvo {

namespace {

// Texts from the host arrive as UTF-8; inside they are 8-bit in the code page.
TextValue TextFromHost(std::string_view utf8) {
  const std::string bytes = Utf8ToCodePage(utf8, Language.code_page);
  const size_t length = std::min<size_t>(bytes.size(), static_cast<size_t>(kMaxTextLength));
  if (length == 0) return TextValue();
  return TextValue::FromBytes(bytes.data(), static_cast<int32_t>(length));
}

}  // namespace

uint32_t SystemCharsetForCodePage(uint32_t code_page) {
  return static_cast<uint32_t>(CharsetOfCodePage(code_page));
}

void AdoptSystemCodePage(uint32_t code_page) {
  switch (code_page) {
    case 1250:
    case 1253:
    case 1254:
    case 1256:
      LanguageTable[kEnglishIndex].code_page = code_page;
      LanguageTable[kEnglishIndex].charset = SystemCharsetForCodePage(code_page);
      break;
    default:
      break;
  }
}

int ChooseLanguageIndex(std::optional<uint32_t> configured, uint32_t user_default_langid) {
  const uint32_t language_id =
      configured.has_value() && *configured != 0 ? *configured : (user_default_langid & 0xFF);
  const int index = FindLanguageIndex(language_id);
  return index < 0 ? kEnglishIndex : index;
}

uint32_t TimerPeriodFor(uint32_t raw_version) {
  return (raw_version & 0x80000000u) != 0 ? kTimerPeriod95 : kTimerPeriodNt;
}

int StartUp(Host& host, const StartupInputs& inputs) {
  // 1. System version.
  Startup.version = host.Version();

  // 2. Code page and the system character set.
  Startup.system_code_page = host.AnsiCodePage();
  Startup.system_charset = SystemCharsetForCodePage(Startup.system_code_page);
  AdoptSystemCodePage(Startup.system_code_page);

  // 3. Language.
  SelectLanguage(ChooseLanguageIndex(host.RegistryLanguage(), host.UserDefaultLanguage()));

  // 4. The free-space query for large disks: NT, or a 95-family build above 1000.
  const bool query_exists = Startup.version.platform_id == VER_PLATFORM_WIN32_NT ||
                            (Startup.version.build_number & 0xFFFF) > 1000;
  Startup.disk_free_space_query = query_exists && host.HasDiskFreeSpaceQuery();

  // 5. The window the foreground goes back to at exit.
  Startup.foreground_window = host.ForegroundWindow();
  Startup.is_active_application = true;

  // 6. Display metrics (the display is never in full-screen mode this early).
  Startup.display = host.Display();
  Startup.half_work_width = Startup.display.work_width / 2;
  Startup.half_work_height = Startup.display.work_height / 2;

  // 7. Memory manager.
  if (!memory::Initialise()) return kExitNoMemory;

  // 8. Timer period.
  Startup.timer_period_ms = TimerPeriodFor(Startup.version.raw_version);

  // 9. Random seed from local time.
  const LocalTime now = host.LocalTimeNow();
  RandomSeed = SeedFromLocalTime(now.minute, now.second, now.millisecond, now.day);

  // 10. Floating-point mode: x86-64 arithmetic runs on SSE2, which already
  // rounds to nearest in double precision with every exception masked.

  // 11. Shared empty values; the static objects were constructed before main.
  CreateSharedEmptyValues();

  // 12. The executable's path.
  ProcessTexts.executable_path = TextFromHost(host.ExecutablePath());

  // 13. StdPalette.
  BuildStdPalette();

  // 14. The colour lookup table, unpacked by the first colour lookup.
  ColorLookupUnpacker = [] {
    if (!UnpackColorLookupTable()) ExitRoutine(kExitBadContainer);
  };

  // 15. The colour value table (the palette object and the work table belong
  // to the host and to picture conversion on this platform).
  BuildIndexToColorTable();

  // 16. Factorials.
  BuildFactorialTable();

  // 17. Shade table.
  BuildShadeTable();

  // 18. Command line.
  ProcessTexts.command_line = TextFromHost(inputs.command_line);

  // 19. The container.
  ContainerView view;
  if (CheckContainer(inputs.container, inputs.container_size, &view) != ContainerStatus::kValid) {
    return kExitBadContainer;
  }
  Startup.container = view;

  // 20. The loader fills the stacks (and runs the compiler's definition passes).
  LoadProgram(Startup.container);

  // 21. The threaded code.
  Compile();
  InstallElementTrace();

  // 22. The main window (hidden until the first redraw shows it).
  if (!CreateMainWindow(MainFunctionName())) return kExitNoWindow;

  // 23. Keyboard layouts: this host has none to switch.

  // 24. The run.
  InstallSoundEngine();
  // 25. The program's return code.
  return RunProgramStep();
}

void RunStartup(Host& host, const StartupInputs& inputs) {
  ExitRoutine(StartUp(host, inputs));
}

}  // namespace kolvo
