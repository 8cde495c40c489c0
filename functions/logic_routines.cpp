// The connectives. Logical values are 0 or 1 only, which lets not and the
// exclusive or work with plain exclusive-or. and/or stop at the first operand
// that decides: the next operand's skip distance (its list-member p3) carries
// the cursor past all the rest.
#include <cstdint>

#include "base/code.h"
#include "functions/function_bindings.h"

namespace kolvo {
namespace {

constexpr CodeType kL = CodeType::kLogic;

// The first operand equal to `decisive` ends the evaluation with it.
template <uint8_t kDecisive>
uint8_t ShortCircuitRoutine() {
  int32_t rest = OwnItem().p1;
  for (;;) {
    const bool decisive = (EvaluateLogic() != 0) == (kDecisive != 0);
    if (decisive) {
      if (rest > 0) SkipElement();
      return kDecisive;
    }
    if (rest-- == 0) return kDecisive ^ 1;
  }
}

uint8_t ExclusiveOrRoutine() {
  int32_t rest = OwnItem().p1;
  uint8_t value = EvaluateLogic();
  while (rest-- > 0) value ^= EvaluateLogic();
  return value;
}

// The one-operand form of and, or and exclusive or.
uint8_t OperandRoutine() { return EvaluateLogic(); }

uint8_t NotRoutine() { return EvaluateLogic() ^ 1; }

constexpr LogicRoutine kNone = nullptr;

constexpr RoutineBinding kBindings[] = {
    {35, kL, ShortCircuitRoutine<0>, OperandRoutine},
    {36, kL, ShortCircuitRoutine<1>, OperandRoutine},
    {37, kL, ExclusiveOrRoutine, OperandRoutine},
    {38, kL, NotRoutine, kNone},
};

}  // namespace

std::span<const RoutineBinding> LogicFunctionBindings() { return kBindings; }

}  // namespace kolvo
