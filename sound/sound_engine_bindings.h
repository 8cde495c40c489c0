#pragma once
// The routine bindings of the elements that play and control sound output
// (sound_engine_routines.cpp). The routine table collects them.
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

// Play, stop, playing, position, pause and the channel tag.
std::span<const RoutineBinding> SoundEngineBindings();

}  // namespace kolvo
