#pragma once
// The routine bindings of the control elements: if, while, repeat, loop exit,
// function exit and wait. Calls, variables and the selection are laid out by
// the compiler itself (core/function_calls.h, core/variable_access.h,
// core/control_flow.h).
#include <span>

#include "program/routine_table.h"

namespace kolvo {

std::span<const RoutineBinding> ControlFlowBindings();

// All of the above, for the routine table.
inline std::span<const RoutineBindingGroup> CoreBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {ControlFlowBindings};
  return kGroups;
}

}  // namespace kolvo
