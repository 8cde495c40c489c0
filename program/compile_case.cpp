// The selection: head, selector, values, default branch, branches. Each
// value's first item holds the distance to its branch, the first item of
// every branch (the default one too) the distance to the end of the whole
// selection.
#include "base/code_array.h"
#include "program/compiler.h"
#include "program/compiler_internal.h"
#include "program/control_flow.h"
#include "base/executor.h"

namespace kolvo::compiler_detail {
namespace {

constexpr int kSelectorCode = 12;
constexpr int kBranchCode = 13;
constexpr int kValueCode = 14;
constexpr int kDefaultKey = 15 + kParameterKeyOffset;

// The order in which a selector's type is tried.
constexpr CodeType kSelectorTypes[] = {
    CodeType::kNumber, CodeType::kLogic,   CodeType::kIcon,  CodeType::kMap,  CodeType::kSprite,
    CodeType::kMusic,  CodeType::kPicture, CodeType::kSound, CodeType::kText,
};

// Direct children with `code` that have children, in order.
int32_t NextChildWith(int32_t parent, int code, int32_t after) {
  const TreeSection& program = Compiler.program;
  const int32_t end = SubtreeEnd(program, parent);
  int32_t child = after == parent ? parent + 1 : after + program.info[after].subtree_size;
  for (; child < end; child += program.info[child].subtree_size) {
    if (program.Item(child).func_code == code && HasChildren(program, child)) return child;
  }
  return -1;
}

bool CompileSelector(int32_t index, CodeType* type) {
  for (int32_t selector = NextChildWith(index, kSelectorCode, index); selector >= 0;
       selector = NextChildWith(index, kSelectorCode, selector)) {
    for (const CodeType candidate : kSelectorTypes) {
      if (CompileFunctionFor(candidate)(selector + 1)) {
        *type = candidate;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool CompileCase(int32_t index) {
  const int32_t head = EmitItem(Routine(), 0);
  CodeType type = CodeType::kNumber;
  if (!CompileSelector(index, &type)) return false;
  const CommandRoutine routine = CaseRoutineFor(type);
  if (routine == nullptr) return false;
  ProgramCode[head].routine = Routine(routine);

  // Values, each remembered with the number of its branch.
  const CompileFunction compile = CompileFunctionFor(type);
  const int32_t values_mark = MemberMark();
  int32_t branch_number = 0;
  for (int32_t branch = NextChildWith(index, kBranchCode, index); branch >= 0;
       branch = NextChildWith(index, kBranchCode, branch), ++branch_number) {
    for (int32_t value = NextChildWith(branch, kValueCode, branch); value >= 0;
         value = NextChildWith(branch, kValueCode, value)) {
      const int32_t start = ProgramCode.length();
      if (!compile(value + 1)) continue;
      ++ProgramCode[head].p1;
      PushMember(start);
      PushMember(branch_number);
    }
  }
  const int32_t values_end = MemberMark();

  // The branches' first items: the default branch, then one per branch.
  PushMember(ProgramCode.length());
  CompileBlock(index, kDefaultKey);
  for (int32_t branch = NextChildWith(index, kBranchCode, index); branch >= 0;
       branch = NextChildWith(index, kBranchCode, branch)) {
    const int32_t start = ProgramCode.length();
    CompileList(branch, CompileCommand, Routine(&SequenceRoutine), Routine(&SingleRoutine));
    PushMember(start);
  }

  const int32_t branches = values_end + 1;
  for (int32_t k = values_mark; k < values_end; k += 2) {
    const int32_t start = MemberAt(k);
    const int32_t branch_start = MemberAt(branches + MemberAt(k + 1));
    ProgramCode[start].p3 = branch_start - start;
  }
  SetMemberDistances(values_end, ProgramCode.length());
  DropMembers(values_mark);
  return true;
}

}  // namespace kolvo::compiler_detail
