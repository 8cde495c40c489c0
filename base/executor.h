#pragma once
// The block routines that hold threaded code together, and the entry into the
// program. ExecPointer and StopFlags (core/code.h) are defined with them.
#include <cstdint>

#include "base/code.h"

namespace kolvo {

// p1 = n - 1 for n commands; each command's first item holds in p3 its
// distance to the end of the sequence. Before each command the stop flags are
// tested: any flag set skips the rest of the sequence.
void SequenceRoutine();

// One command in a block; a set stop flag skips it by its p3.
void SingleRoutine();

// An empty block, and the default of every missing command parameter.
void NoOperation();

// Evaluates the block whose head is at ExecPointer. A one-command block's
// stop-flag test is made here, as the single routine would make it, which
// saves that routine's call on the commonest blocks.
[[gnu::always_inline]] inline void RunBlockAtCursor() {
  CodeItem* head = ExecPointer;
  if (head->routine.command == &SingleRoutine) {
    CodeItem* command = head + 1;
    if (StopFlags != 0) {
      ExecPointer = command + command->p3;
      return;
    }
    ExecPointer = command + 1;
    command->routine.command();
    return;
  }
  ExecPointer = head + 1;
  head->routine.command();
}

// As RunBlockAtCursor, and a sequence's members are run here as the
// sequence routine would run them: for loop bodies and function bodies,
// which are run over and over.
[[gnu::always_inline]] inline void RunBodyAtCursor() {
  CodeItem* head = ExecPointer;
  if (head->routine.command != &SequenceRoutine) {
    RunBlockAtCursor();
    return;
  }
  int32_t count = head->p1 + 1;
  CodeItem* member = head + 1;
  ExecPointer = member;
  if (count <= 0) return;
  for (;;) {
    if (StopFlags != 0) [[unlikely]] {
      ExecPointer = member + member->p3;
      return;
    }
    ExecPointer = member + 1;
    member->routine.command();
    if (--count == 0) return;
    member = ExecPointer;
  }
}

// Evaluates the call item at `entry_position` of the CodeArray when the array
// holds any code; returns when the main function has returned or stop flag 0
// has unwound everything.
void RunProgram(int32_t entry_position);

}  // namespace kolvo
