#pragma once
// The run step: everything between a compiled program and the end of the
// process. The folders plug their start and end work in through RunHooks.
#include "base/run_hooks.h"

namespace kolvo {

// Starts the program's timer, evaluates the main function's call, runs the
// end sequence, and returns the program's return code (the 32 bits the
// process exit code is taken from).
int RunProgramStep();

}  // namespace kolvo
