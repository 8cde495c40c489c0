#pragma once
// The routine bindings of the elements whose value is a text, a picture, an
// icon, a map or a sprite, and of the numbers read from maps and from the
// cells under the two predefined sprites: one group per routine file. The
// routine table collects them all. Variable reads and assignments are laid
// out by the compiler (core/variable_access.h) and are not bound here.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

// Texts from numbers, dates and times, parts of texts, case mapping,
// concatenation and the command line (text_routines.cpp).
std::span<const RoutineBinding> TextBindings();
// The picture operations: mirror, scale, brightness, rotation, masking,
// colour exchange, pictures of maps and icons (picture_routines.cpp).
std::span<const RoutineBinding> PictureBindings();
// The empty icon and the icon of a map cell (icon_routines.cpp).
std::span<const RoutineBinding> IconBindings();
// New maps, block copies, and the numbers read from maps: sizes and the
// fields of a cell parameter (map_routines.cpp).
std::span<const RoutineBinding> MapBindings();
// The fields of the scene cell under the first or second sprite of the
// SpriteStack (sprite_value_routines.cpp).
std::span<const RoutineBinding> SpriteValueBindings();

// All of the above, for the routine table.
inline std::span<const RoutineBindingGroup> ValueBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {
      TextBindings, PictureBindings, IconBindings, MapBindings, SpriteValueBindings,
  };
  return kGroups;
}

}  // namespace kolvo
