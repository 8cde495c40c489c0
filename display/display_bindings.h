#pragma once
// The routine bindings of the elements that draw on and read the drawing
// layer. The routine table collects them through DisplayBindingGroups.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

// The drawing commands: point, line, rectangle, filled rectangle, flood
// fill, circle, disc, triangle, sphere (drawing_routines.cpp).
std::span<const RoutineBinding> DrawingBindings();
// The readers of the drawing layer: the colour of a layer point, the icon
// and the picture cut from the layer (drawing_routines.cpp).
std::span<const RoutineBinding> DisplayBindings();

// All of the above, for the routine table.
inline std::span<const RoutineBindingGroup> DisplayBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {DrawingBindings, DisplayBindings};
  return kGroups;
}

}  // namespace kolvo
