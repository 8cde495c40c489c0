#pragma once
// Calls of the program's own functions. Layout of a global function's call:
//   call item       p1 = code position of the callee's body, p2 = distance of
//                   the output variable from its stack's top (value calls)
//   push sequence   a sequence head (p1 = members - 1), then one push item
//                   per local definition of the callee and one descriptor
//                   push per list group, in the order of its LOCAL subtree
//   pop sequence    a sequence head, then one delete item per stack that the
//                   push sequence used (number, text, logic, icon, map,
//                   picture, sprite, sound, music, list descriptors)
// A nested function's call is one item (p1 = body position) and works on the
// frame of the function that contains its definition.
//
// The call routines run their push and pop sequences member by member,
// whatever the stop flags say: a frame is always pushed and popped whole, so
// the stacks and ExecPointer stay consistent while stop flag 0 unwinds.
#include <cstdint>

#include "base/code.h"
#include "base/func_codes.h"
#include "program/fused_routines.h"

namespace kolvo {

// Nesting limit of calls: a call that takes the counter below 0 does not run
// its body (its frame is still pushed and popped).
constexpr int32_t kCallDepthLimit = 200;
// 200 at start; each running call holds one.
extern int32_t CallDepth;

void CommandCallRoutine();
void NestedCallRoutine();
double NumberCallRoutine();
uint8_t LogicCallRoutine();
void TextCallRoutine(TextValue& result);
void IconCallRoutine(IconValue& result);
void PictureCallRoutine(PictureValue& result);
void MapCallRoutine(MapValue& result);
void SpriteCallRoutine(SpriteValue& result);
void SoundCallRoutine(SoundValue& result);
void MusicCallRoutine(MusicValue& result);

// The call of a global function in `context`; kCommand is the command call.
Routine CallRoutineFor(CodeType context);

// A number value call whose frame is one number argument computed by a
// two-operand step of constants and number scalars (the first push), then
// only copies of number locals, popped by one number delete: the whole
// frame is done in place. Null when a shape is an expression.
NumberRoutine FusedNumberCall(NumberStep step, OperandShape a, OperandShape b);

// One of the eleven routines above: its item's p1 is a PROGRAM index until
// the compiler resolves it to a code position.
bool IsCallRoutine(Routine routine);

}  // namespace kolvo
