#include "base/executor.h"

#include "base/code_array.h"

namespace kolvo {

CodeItem* ExecPointer = nullptr;
uint32_t StopFlags = 0;

void SequenceRoutine() {
  int32_t count = OwnItem().p1 + 1;
  if (count <= 0) return;
  CodeItem* member = ExecPointer;
  for (;;) {
    if (StopFlags != 0) [[unlikely]] {
      // The member's skip distance reaches the end of the whole sequence.
      ExecPointer = member + member->p3;
      return;
    }
    ExecPointer = member + 1;
    if (--count == 0) break;
    member->routine.command();
    member = ExecPointer;
  }
  // The last command leaves ExecPointer at the end: nothing is left to do
  // here, so it runs as a tail call.
  member->routine.command();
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
