#pragma once
// Every group of element routine bindings that the routine table collects,
// in the order in which they are searched (the first binding of a pair wins).
#include <span>

#include "program/routine_table.h"

namespace kolvo {

std::span<const RoutineBindingGroup> AllRoutineBindingGroups();

}  // namespace kolvo
