#include "program/program_bindings.h"

#include "program/control_flow.h"

namespace kolvo {

std::span<const RoutineBinding> ControlFlowBindings() {
  static constexpr RoutineBinding kBindings[] = {
      {2, CodeType::kCommand, Routine(&IfRoutine), Routine()},
      {6, CodeType::kCommand, Routine(&WhileRoutine), Routine()},
      {9, CodeType::kCommand, Routine(&LeaveLoopRoutine), Routine()},
      {73, CodeType::kCommand, Routine(&LeaveFunctionRoutine), Routine()},
      // With its number of seconds, and without: one tick.
      {122, CodeType::kCommand, Routine(&WaitSecondsRoutine), Routine(&WaitTickRoutine)},
      {247, CodeType::kCommand, Routine(&RepeatRoutine), Routine()},
  };
  return kBindings;
}

}  // namespace kolvo
