#pragma once
// The routines through which compiled code reads, assigns, pushes and
// deletes the program's variables, for each of the nine value types, and
// those of the list descriptors.
//
// Addressing by the item's parameters:
//   global scalar        entry p1
//   global list element  entry p1 + index of descriptor p2
//   local scalar         entry (length - p1)
//   local list element   entry (length - p1 + index of the descriptor at
//                        (descriptor stack length - p2))
// A list access uses the descriptor's index, then advances it by its step
// (modulo the size). Out-of-range entries read as the type's empty value and
// ignore writes.
#include <cstdint>

#include "base/code.h"
#include "base/func_codes.h"
#include "base/variable_form.h"

namespace kolvo {

struct VariableRoutines {
  // Indexed by VariableForm. The read is a routine of the type's kind.
  Routine read[kVariableFormCount];
  // One operand of the type follows the item.
  CommandRoutine assign[kVariableFormCount];
  // p1 = stack position: pushes a copy (a local's initial value). Sprite
  // entries start with fresh run-time state.
  CommandRoutine push_copy;
  // p1 = stack position, p2 = n: pushes n copies (a local list).
  CommandRoutine push_copies;
  // One operand of the type follows: pushes its value (an argument).
  CommandRoutine push_from_operand;
  // p1 = k: deletes the top k entries.
  CommandRoutine remove;
};

// The family of a value type; kCommand has none (every routine null).
const VariableRoutines& VariableRoutinesFor(CodeType type);

// The push-copy and delete routines of the number stack, by name, so that
// the call routines can do their work in place for the commonest frames.
void PushNumberCopyRoutine();
void DeleteNumbersRoutine();

// p1 = descriptor position: pushes a copy of that descriptor.
void PushListDescriptorRoutine();
// p1 = k: deletes the top k descriptors.
void DeleteListDescriptorsRoutine();

// The list index (FuncCode 256) and step (257) of a list, through its
// descriptor: global p2 = descriptor position, local p2 = distance from the
// descriptor stack's top. The assignments take one number operand n (rounded
// to an integer): the index becomes n modulo the size, made non-negative; the
// step the remainder of n divided by the size, with the sign of n.
double ReadGlobalListIndexRoutine();
double ReadLocalListIndexRoutine();
void AssignGlobalListIndexRoutine();
void AssignLocalListIndexRoutine();
double ReadGlobalListStepRoutine();
double ReadLocalListStepRoutine();
void AssignGlobalListStepRoutine();
void AssignLocalListStepRoutine();

}  // namespace kolvo
