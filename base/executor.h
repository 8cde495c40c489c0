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

// Evaluates the call item at `entry_position` of the CodeArray when the array
// holds any code; returns when the main function has returned or stop flag 0
// has unwound everything.
void RunProgram(int32_t entry_position);

}  // namespace kolvo
