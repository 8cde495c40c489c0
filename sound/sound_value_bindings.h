#pragma once
// The routine bindings of the elements that make or read a sound value: the
// empty sound, the conversions, speed, join and tone, and the properties
// (sound_value_routines.cpp). What plays sounds or controls the output is
// bound by the sound engine's own group.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

std::span<const RoutineBinding> SoundValueBindings();

}  // namespace kolvo
