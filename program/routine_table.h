#pragma once
// Which routine the compiler emits for a FuncCode in a context. The element
// routine files each export their bindings; the compiler reads them through
// FindRoutineBinding and never dispatches on FuncCodes at run time.
// Variable reads and assignments, calls, constants and the case statement are
// laid out by the compiler itself and have no binding here.
#include "base/routine_binding.h"

namespace kolvo {

// Null when no group binds (code, context).
const RoutineBinding* FindRoutineBinding(int code, CodeType context);

}  // namespace kolvo
