#pragma once
// The routine bindings of the file and system service elements: one group
// per routine file. The routine table collects them all.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

// Console mode, console writes and reads, program starts and the return
// code (system_bindings.cpp, routines of console.cpp).
std::span<const RoutineBinding> ConsoleBindings();

// The file manager, file aliases and sprite files (file_routines.cpp).
std::span<const RoutineBinding> FileBindings();

// All of the above, for the routine table.
inline std::span<const RoutineBindingGroup> SystemBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {
      ConsoleBindings,
      FileBindings,
  };
  return kGroups;
}

}  // namespace kolvo
