#pragma once
// The routine bindings of the window-object elements: creation of windows
// and controls, their getters and setters, the event, state and font
// elements (window_object_routines.cpp). The routine table collects them
// through ControlsBindingGroups.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

std::span<const RoutineBinding> WindowObjectBindings();

inline std::span<const RoutineBindingGroup> ControlsBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {WindowObjectBindings};
  return kGroups;
}

}  // namespace kolvo
