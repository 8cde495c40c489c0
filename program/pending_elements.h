#pragma once
// Elements whose routines come with later work. Until its routine exists
// each such element compiles with its full layout to a stand-in: one routine per context that evaluates the
// operands and parameters in layout order (so calls and side effects inside
// them still happen) and then gives the empty value of its type.
//
// A stand-in item holds in p1 its position in the pending table (which
// names the layout to walk) and in p2 the number of operands that follow it
// (0 or 1 for an optional operand, the member count of an operand list).
// Command-block parameters are skipped, never run.
#include <cstdint>
#include <span>

#include "base/code.h"
#include "base/func_codes.h"

namespace kolvo {

struct PendingElement {
  int16_t code;
  CodeType context;
};

// Sorted by code, then context.
std::span<const PendingElement> PendingElements();

// The position of (code, context) in PendingElements(), or -1.
int32_t PendingElementIndex(int code, CodeType context);

// The layout of the pending element at `index`, or null out of range.
const FuncLayout* PendingLayout(int32_t index);

// The stand-in routine of a context (a routine of that context's kind).
Routine PendingRoutineFor(CodeType context);

}  // namespace kolvo
