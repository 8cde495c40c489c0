#pragma once
// Which routine the compiler emits for a FuncCode in a context. The element
// routine files each export their bindings; the compiler reads them through
// FindRoutineBinding and never dispatches on FuncCodes at run time.
// Variable reads and assignments, calls, constants and the case statement are
// laid out by the compiler itself and have no binding here.
#include <cstdint>
#include <span>

#include "core/code.h"
#include "core/func_codes.h"

namespace kolvo {

struct RoutineBinding {
  int16_t code;
  CodeType context;
  // The routine: with its operand for an optional operand; the list head
  // (p1 = count - 1) for an operand list.
  Routine routine;
  // Optional operand: the routine without operand. Operand list: the
  // one-operand form. Otherwise unused.
  Routine alternate;
};

// Each group of element routines exports its bindings as one span.
using RoutineBindingGroup = std::span<const RoutineBinding> (*)();

// Null when no group binds (code, context).
const RoutineBinding* FindRoutineBinding(int code, CodeType context);

}  // namespace kolvo
