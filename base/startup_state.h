#pragma once
// The facts that start-up gathers about the system and the process, read by
// every folder (the exit routine, the main window, the font cache, the
// console). Start-up itself lives with the program layer.
#include <cstdint>

#include "base/container.h"
#include "host/host.h"

namespace kolvo {

struct StartupState {
  VersionInfo version;
  uint32_t system_code_page = 1252;
  uint32_t system_charset = 0;
  // Whether free space of large disks can be asked for.
  bool disk_free_space_query = false;
  // Where the foreground goes back at exit; the main window replaces it while
  // the runtime is not the active application.
  WindowHandle foreground_window = kNoWindow;
  bool is_active_application = true;
  DisplayMetrics display;
  int32_t half_work_width = 0;
  int32_t half_work_height = 0;
  uint32_t timer_period_ms = 0;
  ContainerView container;
  int32_t return_code = 0;
};

extern StartupState Startup;

}  // namespace kolvo
