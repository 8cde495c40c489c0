#pragma once
// The routine bindings of music and CD audio (music_routines.cpp).
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

std::span<const RoutineBinding> MusicBindings();

}  // namespace kolvo
