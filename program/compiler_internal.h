#pragma once
// Shared by the compiler's source files only: the pieces of the compile
// functions that live in files of their own, and small helpers over the
// trees and stacks.
#include <cstdint>
#include <optional>

#include "base/code_array.h"
#include "program/compiler.h"
#include "base/func_codes.h"

namespace kolvo::compiler_detail {

// ---- trees ------------------------------------------------------------------

inline bool HasChildren(const TreeSection& section, int32_t index) {
  return section.info[index].subtree_size > 1;
}
// One past the item's last descendant.
inline int32_t SubtreeEnd(const TreeSection& section, int32_t index) {
  return index + section.info[index].subtree_size;
}

// The first direct child whose FuncCode + 20000 is `key` and that has
// children, starting after `after` (a direct child, or the item itself); -1
// when there is none.
int32_t NextParameterChild(int32_t index, int32_t key, int32_t after);

// ---- types --------------------------------------------------------------------

// The value type of a variable definition's FuncCode (43 number, 44 icon, 45
// sound, 46 music, 48 map, 49 sprite, 51 text, 63 logic, 246 picture).
std::optional<CodeType> DefinitionType(int func_code);
// The definition FuncCode of a value type (0 for kCommand).
int DefinitionCode(CodeType type);

int32_t StackLength(CodeType type);
// The PendingPushes counter of a value type.
inline int PendingKindOf(CodeType type) { return static_cast<int>(type) - 1; }

// ---- the pieces -------------------------------------------------------------------

// The common prologue and the dispatch on the layout: the body of all ten
// compile functions.
bool CompileElement(CodeType context, int32_t index);

// The reading or assigning form of a variable use (variables, list index
// and step, the pending sprite properties).
bool CompileVariableRead(CodeType context, int32_t index, const ProgramItem& item);
bool CompileVariableAssign(CodeType context, int32_t index, const ProgramItem& item,
                           CodeType operand_type);

// A call of a program function in `context`.
bool CompileCall(CodeType context, int32_t index, const ProgramItem& item);
// The command call of LOCAL root 0, without arguments.
bool CompileMainCall();

bool CompileCase(int32_t index);

// Constants.
int32_t EmitNumberConstant(double value);
void EmitLogicConstant(bool value);
bool CompileTextConstant(const ProgramItem& item);
void CompileColorConstant(const ProgramItem& item);
bool CompileListSize(const ProgramItem& item);

// The code of a missing parameter of `type`.
void EmitDefault(CodeType type, double default_value);

// ---- chosen routines ------------------------------------------------------------

// Whether this compilation chooses the fused routines (set by Compile).
extern bool fuse_routines;
// The second member's position when the list whose head is at `head` was
// the last one compiled and had exactly two members; -1 otherwise.
int32_t SecondOfPair(int32_t head);
// After a two-operand element compiled at `start` (the list head): its
// routine for the shapes of its operands, when one is chosen for it.
void ChooseOperatorRoutine(int func_code, CodeType context, int32_t start);
// After an assignment or an argument push compiled at `start` with its
// value right behind it: one routine for both, when one is chosen.
void ChooseAssignmentRoutine(bool local, int32_t start);
void ChooseArgumentPushRoutine(int32_t start);
// After a number value call compiled at `start` with its frame sequences:
// the routine that does the whole frame in place, when its shape allows.
void ChooseNumberCallRoutine(int32_t start);
// After a conditional or a while loop compiled at `start`: the routine that
// reads a two-operand comparison as its condition in place.
void ChooseControlRoutine(int func_code, int32_t start);

// ---- member positions -----------------------------------------------------------

// A stack of CodeArray positions shared by the nested lists being compiled:
// each construct pushes its entries above `MemberMark()` and drops them
// before it returns, so the entries of an outer construct stay together.
int32_t MemberMark();
void PushMember(int32_t position);
int32_t MemberAt(int32_t k);
void DropMembers(int32_t mark);
// p3 of each member's first item from `mark` on: its distance to `end`.
void SetMemberDistances(int32_t mark, int32_t end);

}  // namespace kolvo::compiler_detail
