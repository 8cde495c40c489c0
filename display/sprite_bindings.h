#pragma once
// The routine bindings of the sprite motion elements: the commands and
// values of the two predefined sprites, the cells in front of and under
// them, scrolling and the sprite clip rectangle.
//
// The properties of sprite variables (position, angle, phase, indicator,
// visibility, moving, and the assignment of another sprite value) address
// their sprite like a variable does, in the four forms of a variable use;
// the compiler takes their routines from FindSpritePropertyRoutines, with
// p1 and p2 set as for a sprite variable read or assignment.
#include <span>

#include "base/func_codes.h"
#include "base/routine_binding.h"
#include "base/variable_form.h"

namespace kolvo {

std::span<const RoutineBinding> SpriteMotionBindings();

// All sprite binding groups, for the routine table.
inline std::span<const RoutineBindingGroup> SpriteBindingGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {SpriteMotionBindings};
  return kGroups;
}

// One property element in one context, indexed by VariableForm. Commands
// take the operand of their layout (a number, a logical value or, for 49, a
// sprite); reads return the kind of their context.
struct SpritePropertyRoutines {
  Routine forms[kVariableFormCount];
};

// Codes 49 (command: the assignment that keeps the sprite's motion state
// consistent), 250, 251, 252, 254, 636, 637 (command and value) and 253
// (logic). Null for anything else.
const SpritePropertyRoutines* FindSpritePropertyRoutines(int code, CodeType context);

}  // namespace kolvo
