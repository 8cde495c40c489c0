#pragma once
// The run routines of conditionals, loops, loop and function exits, the
// selection and the waits. Layouts (what follows each routine's item):
//   if      condition (logic), "then" block, "else" block
//   while   condition (logic), body block
//   repeat  count (number), body block
//   case    selector, values 1..n (head p1 = n), default branch, branches;
//           each value's first item holds in p3 the distance to its branch,
//           each branch's first item the distance to the end of the case
//   wait    optionally a number of seconds
// A block is a list head (sequence, single or no-operation) whose first item
// holds in p3 the size of the whole block.
#include <cstdint>

#include "base/code.h"
#include "base/func_codes.h"

namespace kolvo {

void IfRoutine();
void WhileRoutine();
void RepeatRoutine();

// FuncCode 9: sets the leave-loop flag.
void LeaveLoopRoutine();
// FuncCode 73: sets the leave-function flag.
void LeaveFunctionRoutine();

// FuncCode 122 with its number operand (seconds) and without (one tick).
void WaitSecondsRoutine();
void WaitTickRoutine();

// One selection routine per selector type: numbers compare as doubles,
// logical values as bytes, texts by content, the other objects by body
// identity. kCommand has none (null routine).
void CaseNumberRoutine();
void CaseLogicRoutine();
void CaseTextRoutine();
void CaseIconRoutine();
void CasePictureRoutine();
void CaseMapRoutine();
void CaseSpriteRoutine();
void CaseSoundRoutine();
void CaseMusicRoutine();
CommandRoutine CaseRoutineFor(CodeType selector_type);

}  // namespace kolvo
