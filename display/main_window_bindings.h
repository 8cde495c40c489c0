#pragma once
// The routine bindings of the main window's elements and of the font
// elements. The routine table collects them through MainWindowBindingGroups.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

// Caption (295) and status text (294) as commands and texts, the video mode
// (794) as command and mode list, full screen (638) as command with an
// optional operand and as logic, the dialog graphics (795) and the window's
// activation (885) as commands and logic (main_window_routines.cpp).
std::span<const RoutineBinding> MainWindowBindings();
// The program character set from a code page (743), the user font name
// (744) and the installed font families (745) (font_routines.cpp).
std::span<const RoutineBinding> FontBindings();

inline std::span<const RoutineBindingGroup> MainWindowBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {MainWindowBindings, FontBindings};
  return kGroups;
}

}  // namespace kolvo
