#pragma once
// The element trace (kolvo --trace FILE): one line for every element routine
// that runs, with the element's FuncCode name, its place in the program tree
// and the value it gives. While tracing is off nothing of it runs: the
// compiler's hook is null and the CodeArray holds the plain routines. When it
// is on, the compiler records which item each element starts at, and once the
// code is complete those items get a traced routine of the same kind that
// calls the element's own routine and then writes the line.
#include <cstdint>
#include <string_view>

#include "base/func_codes.h"

namespace kolvo {

// Receives each finished line (no line end).
using TraceWriter = void (*)(std::string_view line);

// Turns tracing on for the program about to be compiled.
void StartElementTrace(TraceWriter writer);

// Called by the compiler for every element it tried, with the code position
// the element started at; null while tracing is off.
extern void (*CompiledElementHook)(int32_t start, int32_t index, CodeType context, bool compiled);

// Puts the traced routines into the finished CodeArray; does nothing while
// tracing is off.
void InstallElementTrace();

// Forgets the recorded positions (tests compile several programs).
void StopElementTrace();

}  // namespace kolvo
