#pragma once
// The routine bindings of the message box, the input dialog, the open and
// save dialogs and printing (dialog_routines.cpp).
#include <span>

#include "base/routine_binding.h"

namespace kolvo {

std::span<const RoutineBinding> DialogBindings();

}  // namespace kolvo
