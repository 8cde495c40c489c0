#pragma once
// The routine bindings of the language element (the command that switches
// the language and the number that reads it).
#include <span>

#include "program/routine_table.h"

namespace kolvo {

std::span<const RoutineBinding> LanguageSwitchBindings();

}  // namespace kolvo
