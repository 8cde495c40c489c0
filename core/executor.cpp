/*
 * Runs compiled code by moving ExecPointer through the items of ProgramCode, while a non-zero
 * StopFlags makes sequences and single elements skip ahead instead of evaluating.
 */
#include "core/executor.h"

#include "core/code_array.h"

namespace kolvo {

CodeItem* ExecPointer = nullptr;
uint32_t StopFlags = 0;

void SequenceRoutine() {
  const int32_t count = OwnItem().p1 + 1;
  CodeItem* member = ExecPointer;
  for (int32_t k = 0; k < count; ++k) {
    if (StopFlags != 0) {
      // The member's skip distance reaches the end of the whole sequence.
      ExecPointer = member + member->p3;
      return;
    }
    // The routine starts with the pointer just past its own item and must leave it on the next
    // member.
    ExecPointer = member + 1;
    member->routine.command();
    member = ExecPointer;
  }
}

void SingleRoutine() {
  if (StopFlags != 0) {
    SkipElement();
    return;
  }
  EvaluateCommand();
}

void NoOperation() {}

void RunProgram(int32_t entry_position) {
  if (ProgramCode.empty()) return;
  if (entry_position < 0 || entry_position >= ProgramCode.length()) return;
  ExecPointer = &ProgramCode[entry_position];
  EvaluateCommand();
}

}  // namespace kolvo
