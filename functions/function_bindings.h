#pragma once
// The routine bindings of the number, logic and date-time elements: one group
// per routine file. The routine table collects them all.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

// Arithmetic, mathematics, the factorial, random numbers, and numbers
// measured from texts and pictures (number_routines.cpp).
std::span<const RoutineBinding> NumberFunctionBindings();
// Bitwise and, or, exclusive or, not and the rotations (bit_routines.cpp).
std::span<const RoutineBinding> BitFunctionBindings();
// Colours from components and at a brightness (color_routines.cpp).
std::span<const RoutineBinding> ColorFunctionBindings();
// and, or, exclusive or, not (logic_routines.cpp).
std::span<const RoutineBinding> LogicFunctionBindings();
// Comparison chains of numbers, texts and object values (comparison_routines.cpp).
std::span<const RoutineBinding> ComparisonFunctionBindings();
// The date-time number, its parts, the clock and the precise timer
// (date_routines.cpp).
std::span<const RoutineBinding> DateFunctionBindings();

// All of the above, for the routine table.
inline std::span<const RoutineBindingGroup> FunctionBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {
      NumberFunctionBindings,     BitFunctionBindings,        ColorFunctionBindings,
      LogicFunctionBindings,      ComparisonFunctionBindings, DateFunctionBindings,
  };
  return kGroups;
}

}  // namespace kolvo
