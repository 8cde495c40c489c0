// Calls of the program's own functions: the call item, the push sequence
// that builds the callee's frame (arguments in the order of the callee's
// local definitions) and the pop sequence that removes it again.
#include <algorithm>
#include <optional>

#include "base/code_array.h"
#include "program/compiler.h"
#include "program/compiler_internal.h"
#include "base/executor.h"
#include "program/function_calls.h"
#include "program/variable_access.h"
#include "values/program_stacks.h"

namespace kolvo::compiler_detail {
namespace {

constexpr int kListGroupCode = 56;
constexpr int kOutputGroupCode = 54;
constexpr int32_t kProgramSection = 4;
constexpr int32_t kLocalSection = 3;

// Pop order of the frame's stacks.
constexpr CodeType kPopOrder[] = {
    CodeType::kNumber, CodeType::kText,   CodeType::kLogic, CodeType::kIcon,  CodeType::kMap,
    CodeType::kPicture, CodeType::kSprite, CodeType::kSound, CodeType::kMusic,
};

bool FrameRoutinesExist() {
  for (const CodeType type : kPopOrder) {
    const VariableRoutines& routines = VariableRoutinesFor(type);
    if (routines.push_copy == nullptr || routines.push_copies == nullptr ||
        routines.push_from_operand == nullptr || routines.remove == nullptr) {
      return false;
    }
  }
  return true;
}

// The distance of the output variable of `type` from its stack's top, or
// -1 when the function has none: the first item of that type inside the
// first output group among the LOCAL root's direct children.
int32_t OutputOffset(int32_t root, CodeType type) {
  const TreeSection& local = Compiler.local;
  const int wanted = DefinitionCode(type);
  const int32_t end = SubtreeEnd(local, root);
  for (int32_t child = root + 1; child < end; child += local.info[child].subtree_size) {
    if (local.Item(child).func_code != kOutputGroupCode) continue;
    for (int32_t k = child; k < SubtreeEnd(local, child); ++k) {
      if (local.Item(k).func_code == wanted) return local.info[k].local_offset;
    }
    return -1;
  }
  return -1;
}

// The first direct child of the call that names the definition and has a
// value, or -1.
int32_t ArgumentFor(int32_t call, int32_t definition) {
  if (call < 0) return -1;
  const TreeSection& program = Compiler.program;
  const int32_t end = SubtreeEnd(program, call);
  for (int32_t child = call + 1; child < end; child += program.info[child].subtree_size) {
    const ProgramItem item = program.Item(child);
    if (item.ref_section == kRefLocal && item.ref_index == definition &&
        HasChildren(program, child)) {
      return child;
    }
  }
  return -1;
}

// A frame sequence's member: counted in the head, its start kept for the
// skip distances.
void AddMember(int32_t head, int32_t start) {
  ++ProgramCode[head].p1;
  PushMember(start);
}

// The call of the function whose LOCAL root is `root`, with arguments from
// the children of PROGRAM item `call` (-1: none).
bool CompileGlobalCall(CodeType context, int32_t call, int32_t root) {
  const TreeSection& local = Compiler.local;
  const TreeSection& program = Compiler.program;
  if (!local.Contains(root) || local.info == nullptr || !FrameRoutinesExist()) return false;
  if (local.Item(root).data_section != kProgramSection) return false;
  const int32_t body = local.info[root].value_index;
  if (!program.Contains(body)) return false;

  int32_t output = -1;
  if (context != CodeType::kCommand) {
    output = OutputOffset(root, context);
    if (output < 1) return false;
  }
  const Routine routine = CallRoutineFor(context);
  if (routine.Address() == nullptr) return false;
  const int32_t call_item = EmitItem(routine, body, context == CodeType::kCommand ? -1 : output);

  // Push sequence, in the order of the LOCAL subtree.
  int32_t pushed[kPendingKindCount] = {};
  const int32_t push_head = EmitItem(Routine(&SequenceRoutine), -1);
  int32_t mark = MemberMark();
  const int32_t end = SubtreeEnd(local, root);
  for (int32_t k = root; k < end; ++k) {
    const int code = local.Item(k).func_code;
    const ItemInfo& info = local.info[k];
    const int32_t start = ProgramCode.length();
    if (code == kListGroupCode) {
      EmitItem(Routine(&PushListDescriptorRoutine), info.list_index);
      ++Compiler.pending_pushes[kPendingLists];
      ++pushed[kPendingLists];
      AddMember(push_head, start);
      continue;
    }
    const std::optional<CodeType> type = DefinitionType(code);
    // A definition without an initial value has no place in the frame.
    if (!type || info.value_index < 0) continue;
    const VariableRoutines& routines = VariableRoutinesFor(*type);
    const bool list = info.list_index >= 0;
    const int32_t count = list ? std::max(Stacks.lists.Get(info.list_index).size, 1) : 1;
    bool argument = false;
    if (count == 1) {
      const int32_t child = ArgumentFor(call, k);
      argument = child >= 0 &&
                 CompileWithOperand(child, Routine(routines.push_from_operand), 0, -1, *type);
      if (argument && *type == CodeType::kNumber && fuse_routines) {
        ChooseArgumentPushRoutine(start);
      }
    }
    if (!argument) {
      if (list) {
        EmitItem(Routine(routines.push_copies), info.value_index, count);
      } else {
        EmitItem(Routine(routines.push_copy), info.value_index);
      }
    }
    Compiler.pending_pushes[PendingKindOf(*type)] += count;
    pushed[PendingKindOf(*type)] += count;
    AddMember(push_head, start);
  }
  SetMemberDistances(mark, ProgramCode.length());
  DropMembers(mark);

  // Pop sequence: whatever the push sequence put on each stack.
  const int32_t pop_head = EmitItem(Routine(&SequenceRoutine), -1);
  mark = MemberMark();
  for (const CodeType type : kPopOrder) {
    const int kind = PendingKindOf(type);
    if (pushed[kind] <= 0) continue;
    const int32_t start = EmitItem(Routine(VariableRoutinesFor(type).remove), pushed[kind]);
    Compiler.pending_pushes[kind] -= pushed[kind];
    AddMember(pop_head, start);
  }
  if (pushed[kPendingLists] > 0) {
    const int32_t start =
        EmitItem(Routine(&DeleteListDescriptorsRoutine), pushed[kPendingLists]);
    Compiler.pending_pushes[kPendingLists] -= pushed[kPendingLists];
    AddMember(pop_head, start);
  }
  SetMemberDistances(mark, ProgramCode.length());
  DropMembers(mark);
  if (context == CodeType::kNumber && fuse_routines) ChooseNumberCallRoutine(call_item);
  return true;
}

}  // namespace

bool CompileCall(CodeType context, int32_t index, const ProgramItem& item) {
  if (item.ref_section == kRefLocal) {
    // A function inside another function's definitions runs on that
    // function's frame.
    if (context != CodeType::kCommand) return false;
    const TreeSection& local = Compiler.local;
    if (local.info == nullptr || !local.Contains(item.ref_index)) return false;
    if (local.Item(item.ref_index).data_section != kProgramSection) return false;
    const int32_t body = local.info[item.ref_index].value_index;
    if (!Compiler.program.Contains(body)) return false;
    EmitItem(Routine(&NestedCallRoutine), body);
    return true;
  }
  if (item.ref_section != kRefGlobal) return false;
  const TreeSection& global = Compiler.global;
  if (global.info == nullptr || !global.Contains(item.ref_index)) return false;
  if (global.Item(item.ref_index).data_section != kLocalSection) return false;
  return CompileGlobalCall(context, index, global.info[item.ref_index].value_index);
}

bool CompileMainCall() { return CompileGlobalCall(CodeType::kCommand, -1, 0); }

}  // namespace kolvo::compiler_detail
