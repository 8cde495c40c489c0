#pragma once
// The routine bindings of the screen's elements: one group per routine
// file. The routine table collects them all.
#include <span>

#include "core/routine_table.h"

namespace kolvo {

// The drawing commands and the readers of the drawing layer: point, line,
// rectangle, filled rectangle, flood fill, circle, disc, triangle, sphere,
// the colour of a layer point, the icon and picture cut from the layer
// (drawing_routines.cpp).
std::span<const RoutineBinding> DrawingBindings();
// The sprite clip rectangle as commands and numbers (drawing_routines.cpp).
std::span<const RoutineBinding> DisplayBindings();

// All of the above, for the routine table.
inline std::span<const RoutineBindingGroup> DisplayBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {DrawingBindings, DisplayBindings};
  return kGroups;
}

}  // namespace kolvo
