#pragma once
// The routine bindings of the input elements: one group per routine file.
// The routine table collects them all.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

// The key and character rings, the key map and the lock keys
// (input_routines.cpp).
std::span<const RoutineBinding> KeyboardBindings();
// Buttons, clicks, the position, the cursor areas (input_routines.cpp).
std::span<const RoutineBinding> MouseBindings();
// The axes and buttons of joysticks 0 to 3 (joystick.cpp).
std::span<const RoutineBinding> JoystickBindings();

}  // namespace kolvo
