#pragma once
// How a group of element routines tells the compiler which routine stands for
// a FuncCode in a context. Every folder exports its bindings in this form; the
// routine table of the program layer collects them.
#include <cstdint>
#include <span>

#include "base/code.h"
#include "base/func_codes.h"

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

// Short names of the contexts, for the binding tables of the routine files.
namespace binding_contexts {
constexpr CodeType kC = CodeType::kCommand;
constexpr CodeType kN = CodeType::kNumber;
constexpr CodeType kL = CodeType::kLogic;
constexpr CodeType kT = CodeType::kText;
constexpr CodeType kI = CodeType::kIcon;
constexpr CodeType kP = CodeType::kPicture;
}  // namespace binding_contexts

// Each group of element routines exports its bindings as one span.
using RoutineBindingGroup = std::span<const RoutineBinding> (*)();

}  // namespace kolvo
