// The code phase, the ten compile functions with their common prologue, and
// the emitting operations: operands, named parameters, blocks and lists.
#include "program/compiler.h"

#include <algorithm>
#include <initializer_list>

#include "base/code_array.h"
#include "program/compiler_internal.h"
#include "program/element_trace.h"
#include "base/executor.h"
#include "program/function_calls.h"
#include "program/fused_routines.h"
#include "base/memory_manager.h"
#include "program/pending_elements.h"
#include "program/routine_table.h"
#include "values/program_stacks.h"
#include "values/variable_stack.h"

namespace kolvo {

// The compile functions share this state instead of passing it along: the three trees, the pushes
// pending for calls under construction and the entry position. Only one compilation can therefore
// run at a time.
CompilerState Compiler;

namespace compiler_detail {
namespace {

constexpr int kGroupCode = 1;

// Elements (and groups) nested deeper than this are dropped: compiling and
// running them recurse on the native stack, and no edited program comes
// near it, but a damaged container could nest its whole record count.
constexpr int kMaxNesting = 2000;
int nesting = 0;

// Counts a level for as long as the object lives, so each early return gives the level back.
// Copying is forbidden because a copy would lower the count twice. Level 2000 is still compiled,
// level 2001 is not.
struct NestingLevel {
  NestingLevel() { ++nesting; }
  ~NestingLevel() { --nesting; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  bool TooDeep() const { return nesting > kMaxNesting; }
};

// Positions of list members, case values and branches under construction.
IntList member_positions;

// The last list compiled with two members: its head and its second member.
int32_t pair_head = -1;
// Both stay -1 unless the list that finished last had exactly two members.
int32_t pair_second = -1;

// A command list is recognised by the routine it uses for a single member. CompileList needs to
// know because an empty command list is valid while an empty operand list is not.
bool IsCommandList(Routine single) {
  return single.Address() == Routine(&SingleRoutine).Address();
}

// All children, descending into groups (FuncCode 1 with children).
void CompileMembers(int32_t index, CompileFunction compile) {
  const TreeSection& program = Compiler.program;
  const int32_t end = SubtreeEnd(program, index);
  // Stepping by subtree size visits direct children only; their descendants are compiled by the
  // child itself.
  for (int32_t child = index + 1; child < end; child += program.info[child].subtree_size) {
    if (program.Item(child).func_code == kGroupCode && HasChildren(program, child)) {
      // A group emits no item of its own: its members join the enclosing list as if they stood
      // there directly. A group nested too deep is dropped whole, and the walk goes on with its
      // next sibling.
      const NestingLevel level;
      if (!level.TooDeep()) CompileMembers(child, compile);
      continue;
    }
    // The position is taken before compiling, as it is where the child's first item will land. A
    // child that fails has removed its own code, so the next one starts at the same place.
    const int32_t start = ProgramCode.length();
    if (compile(child)) PushMember(start);
  }
}

// The element's routine from the binding groups, or the stand-in of a
// pending element; then its operands and parameters.
bool CompileBoundElement(CodeType context, int32_t index, const ProgramItem& item,
                         const FuncLayout& layout) {
  Routine routine;
  Routine alternate;
  int32_t pending = -1;
  if (const RoutineBinding* binding = FindRoutineBinding(item.func_code, context)) {
    routine = binding->routine;
    alternate = binding->alternate;
  } else {
    pending = PendingElementIndex(item.func_code, context);
    if (pending < 0) return false;
    routine = PendingRoutineFor(context);
    alternate = routine;
  }
  if (routine.Address() == nullptr) return false;

  // A stand-in carries its table position and its operand count.
  const int32_t p1 = pending >= 0 ? pending : 0;
  const TreeSection& program = Compiler.program;
  const int32_t start = ProgramCode.length();
  switch (layout.kind) {
    case LayoutKind::kNone:
      EmitItem(routine, p1, pending >= 0 ? 0 : -1);
      break;
    case LayoutKind::kOperand:
      if (!CompileWithOperand(index, routine, p1, pending >= 0 ? 1 : -1, layout.operand_type)) {
        return false;
      }
      break;
    case LayoutKind::kOptionalOperand: {
      // The head must precede its operand in the code, so it is emitted before it is known whether
      // the operand compiles. If not, the head is cut off again and the alternate takes its place,
      // or the element fails when there is none.
      EmitItem(routine, p1, pending >= 0 ? 1 : -1);
      const bool with_operand = HasChildren(program, index) &&
                                CompileFunctionFor(layout.operand_type)(index + 1);
      if (!with_operand) {
        ProgramCode.CutBack(start);
        if (alternate.Address() == nullptr) return false;
        EmitItem(alternate, p1, pending >= 0 ? 0 : -1);
      }
      break;
    }
    case LayoutKind::kOperandList:
      // The alternate routine is the one for a list with a single member. Without it such a list
      // is refused.
      if (!CompileList(index, CompileFunctionFor(layout.operand_type), routine, alternate)) {
        return false;
      }
      // Must run before the parameters are compiled: the choice takes the end of the code as the
      // end of the second operand, and SecondOfPair remembers just the last finished list.
      if (pending < 0 && fuse_routines) ChooseOperatorRoutine(item.func_code, context, start);
      if (pending >= 0) {
        CodeItem& head = ProgramCode[start];
        // CompileList left the member count minus one in p1. The count has to be saved in p2
        // before p1 is overwritten: three members leave p1 = 2, which becomes p2 = 3 and p1 = the
        // table position.
        head.p2 = head.p1 + 1;
        head.p1 = pending;
      }
      break;
    default:
      return false;
  }
  // Parameters follow the operands in layout order, and each one leaves code even when the program
  // omits it, so their sequence does not depend on which ones are present.
  for (const FuncParameter& parameter : layout.Parameters()) {
    CompileParameter(index, parameter.Key(), parameter.type, parameter.default_value);
  }
  // With pending below zero the lookup at the top succeeded, so the same lookup here cannot return
  // null.
  if (pending < 0 && fuse_routines && context == CodeType::kCommand &&
      routine.Address() == FindRoutineBinding(item.func_code, context)->routine.Address()) {
    // Works from the routine of the item after the head, the condition. That one was already fused
    // while the condition compiled, so the order from inner to outer matters.
    ChooseControlRoutine(item.func_code, start);
  }
  return true;
}

}  // namespace

// ---- shared helpers -------------------------------------------------------------

bool fuse_routines = true;

// Answers for the most recently finished list only. Inner lists finish before the outer one, so
// right after CompileList the record belongs to the outer head. With the head at 10 and one-item
// operands at 11 and 12 it returns 12.
int32_t SecondOfPair(int32_t head) { return head == pair_head ? pair_second : -1; }

// Passing the parent as `after` starts the search at its first child; passing a child found
// earlier resumes behind that child's subtree. A key may occur several times, so callers can try
// the occurrences in turn.
int32_t NextParameterChild(int32_t index, int32_t key, int32_t after) {
  const TreeSection& program = Compiler.program;
  const int32_t end = SubtreeEnd(program, index);
  int32_t child = after == index ? index + 1 : after + program.info[after].subtree_size;
  for (; child < end; child += program.info[child].subtree_size) {
    // Widened: a damaged FuncCode near the top of its range must not wrap.
    if (int64_t{program.Item(child).func_code} + kParameterKeyOffset == key &&
        HasChildren(program, child)) {
      // The child found has children, so callers may take the record right after it as its first
      // child.
      return child;
    }
  }
  return -1;
}

// The inverse of DefinitionCode below; the two switches must be changed together. Other codes give
// nullopt, which callers must handle.
std::optional<CodeType> DefinitionType(int func_code) {
  switch (func_code) {
    case 43: return CodeType::kNumber;
    case 44: return CodeType::kIcon;
    case 45: return CodeType::kSound;
    case 46: return CodeType::kMusic;
    case 48: return CodeType::kMap;
    case 49: return CodeType::kSprite;
    case 51: return CodeType::kText;
    case 63: return CodeType::kLogic;
    case 246: return CodeType::kPicture;
    default: return std::nullopt;
  }
}

int DefinitionCode(CodeType type) {
  switch (type) {
    case CodeType::kNumber: return 43;
    case CodeType::kLogic: return 63;
    case CodeType::kText: return 51;
    case CodeType::kIcon: return 44;
    case CodeType::kPicture: return 246;
    case CodeType::kMap: return 48;
    case CodeType::kSprite: return 49;
    case CodeType::kSound: return 45;
    case CodeType::kMusic: return 46;
    case CodeType::kCommand: break;
  }
  return 0;
}

// Bounds the value index of a definition when a variable is resolved. Commands have no stack, so
// their length of 0 admits no index.
int32_t StackLength(CodeType type) {
  switch (type) {
    case CodeType::kNumber: return Stacks.numbers.length();
    case CodeType::kLogic: return Stacks.bools.length();
    case CodeType::kText: return Stacks.texts.length();
    case CodeType::kIcon: return Stacks.icons.length();
    case CodeType::kPicture: return Stacks.pictures.length();
    case CodeType::kMap: return Stacks.maps.length();
    case CodeType::kSprite: return Stacks.sprites.length();
    case CodeType::kSound: return Stacks.sounds.length();
    case CodeType::kMusic: return Stacks.musics.length();
    case CodeType::kCommand: break;
  }
  return 0;
}

// Nested lists share one stack of positions. Each user takes a mark, pushes, reads its own entries
// and drops back to the mark, which leaves the entries of the enclosing list untouched.
int32_t MemberMark() { return member_positions.length(); }
void PushMember(int32_t position) { member_positions.PushValue(position); }
int32_t MemberAt(int32_t k) { return member_positions.Get(k); }
// Delete takes a count, not a position: with 7 entries and a mark of 4 the last 3 go.
void DropMembers(int32_t mark) { member_positions.Delete(member_positions.length() - mark); }
void SetMemberDistances(int32_t mark, int32_t end) {
  // Each member's first item receives the distance from itself to the common end. Members at 11
  // and 14 in a list ending at 17 get 6 and 3. CompileCase uses the same step for its branches.
  for (int32_t k = mark; k < member_positions.length(); ++k) {
    const int32_t start = member_positions.Get(k);
    ProgramCode[start].p3 = end - start;
  }
}

void ReleaseMemberPositions() { member_positions.Destroy(); }

// ---- the common prologue ------------------------------------------------------------

bool CompileElement(CodeType context, int32_t index) {
  const TreeSection& program = Compiler.program;
  // Returning false here and in the checks below needs no clean-up, since nothing has been emitted
  // yet.
  if (!program.Contains(index) || program.info == nullptr) return false;
  const NestingLevel level;
  if (level.TooDeep()) return false;
  const ProgramItem item = program.Item(index);
  if ((item.flags & kItemSwitchedOffMask) != 0) return false;
  // The same code may have a layout in one context and none in another. No layout means the
  // element cannot yield the wanted type, which lets a caller try one type after another.
  const FuncLayout* layout = FindFuncLayout(item.func_code, context);
  if (layout == nullptr) return false;

  // Everything emitted from here on belongs to this element and is removed if it fails.
  const int32_t start = ProgramCode.length();
  bool compiled = false;
  switch (layout->kind) {
    case LayoutKind::kNone:
      // Constants that the compiler makes itself.
      if (item.func_code == 64 && context == CodeType::kText) {
        compiled = CompileTextConstant(item);
      } else if (item.func_code == 255 && context == CodeType::kNumber) {
        compiled = CompileListSize(item);
      } else if (item.func_code == 253 && item.ref_section != 0) {
        // "Is the sprite moving" addresses its sprite like a variable read.
        compiled = CompileVariableRead(context, index, item);
      } else {
        // Elements without operands may still have parameters, which CompileBoundElement adds
        // after the head.
        compiled = CompileBoundElement(context, index, item, *layout);
      }
      break;
    case LayoutKind::kOperand:
    case LayoutKind::kOptionalOperand:
    case LayoutKind::kOperandList:
      compiled = CompileBoundElement(context, index, item, *layout);
      break;
    case LayoutKind::kVariableRead:
      compiled = CompileVariableRead(context, index, item);
      break;
    case LayoutKind::kVariableAssign:
      compiled = CompileVariableAssign(context, index, item, layout->operand_type);
      break;
    case LayoutKind::kCall:
      compiled = CompileCall(context, index, item);
      break;
    case LayoutKind::kConstant:
      EmitNumberConstant(layout->constant);
      compiled = true;
      break;
    case LayoutKind::kTextNumber:
      EmitNumberConstant(NumberConstantValue(program, index));
      compiled = true;
      break;
    case LayoutKind::kColorConstant:
      CompileColorConstant(item);
      compiled = true;
      break;
    case LayoutKind::kCase:
      compiled = CompileCase(index);
      break;
  }
  // Callers depend on this: false means that the code array is as long as before, so they can try
  // another element or emit a default at the same position.
  if (!compiled) ProgramCode.CutBack(start);
  // Called after the cut, for failures as well as successes. Elements refused before the layout
  // was found are not reported.
  if (CompiledElementHook != nullptr) CompiledElementHook(start, index, context, compiled);
  return compiled;
}

}  // namespace compiler_detail

using namespace compiler_detail;

// ---- the trees --------------------------------------------------------------------

ProgramItem TreeSection::Item(int32_t index) const {
  // The index is widened before the multiplication so that a large one does not overflow 32 bits.
  // The range is not checked here; callers use Contains or their own loop bounds.
  return DecodeProgramItem(records + static_cast<int64_t>(index) * kProgramItemBytes);
}

namespace {
// The section's records, as many as its count promises and its size holds.
void SectionRecords(const ContainerView& view, int n, const uint8_t** records, int32_t* count) {
  // The division rounds down, so an incomplete record at the end is left out. If 10 records fit
  // and 12 are promised, the count is 10.
  const uint64_t fit = SectionSize(view, n) / kProgramItemBytes;
  const uint64_t promised = SectionRecordCount(view, n);
  *records = SectionStart(view, n);
  *count = static_cast<int32_t>(std::min<uint64_t>({fit, promised, INT32_MAX}));
  // A section without a start must not keep a count, or its records would be read through a null
  // pointer.
  if (*records == nullptr) *count = 0;
}
}  // namespace

// The trees point at the section's records and do not own them, so the container's bytes must
// outlive them.
ProgramTrees TreesOf(const ContainerView& view) {
  ProgramTrees trees;
  SectionRecords(view, kSectionGlobal, &trees.global, &trees.global_count);
  SectionRecords(view, kSectionLocal, &trees.local, &trees.local_count);
  SectionRecords(view, kSectionProgram, &trees.program, &trees.program_count);
  return trees;
}

// ---- the code phase -----------------------------------------------------------------

void Compile() {
  // The switch is only ever turned off here; a later compilation does not turn it back on.
  if (!CompilerFusesRoutines()) fuse_routines = false;
  const TreeSection& program = Compiler.program;
  // Without subtree sizes there is no way to step from one root to the next.
  if (program.info == nullptr && program.count > 0) return;
  for (int32_t root = 0; root < program.count; root += program.info[root].subtree_size) {
    // Noted before the body is emitted, so it names the head item. An empty body still gets a
    // no-operation item, which gives every root a position of its own.
    program.info[root].code_position = ProgramCode.length();
    CompileList(root, CompileCommand, Routine(&SequenceRoutine), Routine(&SingleRoutine));
  }

  // The main call is placed behind all bodies. If it cannot be compiled, its partial code is
  // removed and the entry falls back to 0.
  Compiler.entry_position = ProgramCode.length();
  if (!CompileMainCall()) {
    ProgramCode.CutBack(Compiler.entry_position);
    Compiler.entry_position = 0;
  }

  // Calls name their callee's PROGRAM root until every body has its position.
  for (int32_t position = 0; position < ProgramCode.length(); ++position) {
    // A call may precede its callee's body or lie inside it, so positions are filled in after the
    // last body. This turns p1 from a tree index into a code position and must happen exactly
    // once. A callee outside the tree becomes -1.
    CodeItem& item = ProgramCode[position];
    if (!IsCallRoutine(item.routine)) continue;
    item.p1 = program.Contains(item.p1) ? program.info[item.p1].code_position : -1;
  }
}

int32_t EntryPosition() { return Compiler.entry_position; }

void ResetCompiler() {
  for (TreeSection* section : {&Compiler.global, &Compiler.local, &Compiler.program}) {
    // The info arrays have to be freed before the sections are overwritten, as the sections hold
    // the pointers to them. The records are left alone.
    memory::Free(section->info);
    *section = TreeSection();
  }
  Compiler = CompilerState();
  ProgramCode.Clear();
  ReleaseMemberPositions();
}

// ---- the ten compile functions ----------------------------------------------------------

bool CompileCommand(int32_t index) { return CompileElement(CodeType::kCommand, index); }
bool CompileNumber(int32_t index) { return CompileElement(CodeType::kNumber, index); }
bool CompileLogic(int32_t index) { return CompileElement(CodeType::kLogic, index); }
bool CompileText(int32_t index) { return CompileElement(CodeType::kText, index); }
bool CompileIcon(int32_t index) { return CompileElement(CodeType::kIcon, index); }
bool CompilePicture(int32_t index) { return CompileElement(CodeType::kPicture, index); }
bool CompileMap(int32_t index) { return CompileElement(CodeType::kMap, index); }
bool CompileSprite(int32_t index) { return CompileElement(CodeType::kSprite, index); }
bool CompileSound(int32_t index) { return CompileElement(CodeType::kSound, index); }
bool CompileMusic(int32_t index) { return CompileElement(CodeType::kMusic, index); }

// Gives callers that know the type only at run time a plain function to call, such as the operand,
// parameter and list code.
CompileFunction CompileFunctionFor(CodeType type) {
  switch (type) {
    case CodeType::kCommand: return CompileCommand;
    case CodeType::kNumber: return CompileNumber;
    case CodeType::kLogic: return CompileLogic;
    case CodeType::kText: return CompileText;
    case CodeType::kIcon: return CompileIcon;
    case CodeType::kPicture: return CompilePicture;
    case CodeType::kMap: return CompileMap;
    case CodeType::kSprite: return CompileSprite;
    case CodeType::kSound: return CompileSound;
    case CodeType::kMusic: return CompileMusic;
  }
  // Reached only by a value outside the enumeration, since the switch covers all the types.
  return CompileCommand;
}

// ---- emitting ---------------------------------------------------------------------------

bool CompileWithOperand(int32_t index, Routine routine, int32_t p1, int32_t p2,
                        CodeType operand_type) {
  const TreeSection& program = Compiler.program;
  if (!program.Contains(index) || routine.Address() == nullptr) return false;
  const int32_t start = EmitItem(routine, p1, p2);
  // The child check comes first because without children the record at index + 1 belongs to
  // another element, not to this one. Only the first child is tried as the operand.
  if (HasChildren(program, index) && CompileFunctionFor(operand_type)(index + 1)) return true;
  ProgramCode.CutBack(start);
  return false;
}

void CompileParameter(int32_t index, int32_t key, CodeType type, double default_value) {
  if (type == CodeType::kCommand) {
    CompileBlock(index, key);
    return;
  }
  if (Compiler.program.Contains(index)) {
    const CompileFunction compile = CompileFunctionFor(type);
    // The first occurrence of the parameter that compiles wins. If one is switched off or has the
    // wrong type, the next is tried, and the default is used once none is left.
    for (int32_t child = NextParameterChild(index, key, index); child >= 0;
         child = NextParameterChild(index, key, child)) {
      if (compile(child + 1)) return;
    }
  }
  EmitDefault(type, default_value);
}

void CompileBlock(int32_t index, int32_t key) {
  const int32_t start = ProgramCode.length();
  const int32_t child =
      Compiler.program.Contains(index) ? NextParameterChild(index, key, index) : -1;
  // Unlike a value parameter, a block looks at the first matching child only. A missing block
  // becomes a single no-operation item, so there is always an item to carry the distance below.
  if (child < 0 ||
      !CompileList(child, CompileCommand, Routine(&SequenceRoutine), Routine(&SingleRoutine))) {
    EmitItem(Routine(&NoOperation));
  }
  // The block's first item holds the distance to the position just past the block; for an omitted
  // block this is 1.
  ProgramCode[start].p3 = ProgramCode.length() - start;
}

bool CompileList(int32_t index, CompileFunction compile, Routine head, Routine single) {
  if (!Compiler.program.Contains(index)) return false;
  // The head is emitted with a placeholder, because the member count is known only after the
  // members have been compiled.
  const int32_t h = EmitItem(head, -1);
  const int32_t mark = MemberMark();
  CompileMembers(index, compile);
  // Inner lists have dropped their own entries by now, so the difference counts this list's
  // members alone, including those found inside groups.
  const int32_t members = MemberMark() - mark;
  // Only the list that finished last counts: an earlier one at the same
  // position may have been cut back.
  pair_head = members == 2 ? h : -1;
  pair_second = members == 2 ? MemberAt(mark + 1) : -1;
  // Has to wait until the last member is complete, as all distances run to the same end, and has
  // to come before the positions are dropped.
  SetMemberDistances(mark, ProgramCode.length());
  DropMembers(mark);

  CodeItem& item = ProgramCode[h];
  // Holds the number of members after the first: three members give 2, a single one gives 0.
  item.p1 = members - 1;
  if (members == 0) {
    if (!IsCommandList(single)) {
      ProgramCode.CutBack(h);
      return false;
    }
    // An empty command list is a valid body that does nothing, so its head stays in the code with
    // its routine replaced.
    item.routine = Routine(&NoOperation);
    return true;
  }
  if (members == 1) {
    if (single.Address() == nullptr) {
      ProgramCode.CutBack(h);
      return false;
    }
    // Only the routine changes for a single member; the head item stays in front of it, so
    // positions already recorded remain right.
    item.routine = single;
  }
  return true;
}

TextValue MainFunctionName() {
  const TreeSection& global = Compiler.global;
  int32_t found = -1;
  for (int32_t i = 0; i < global.count; ++i) {
    const ProgramItem item = global.Item(i);
    // The search does not stop at a match, so with several matching definitions the last one gives
    // the name.
    if (item.data_section == kRefLocal && item.data_index == 0) found = i;
  }
  // Without a matching definition the name is an empty text.
  if (found < 0) return TextValue();
  return Stacks.texts.Get(global.Item(found).name_index);
}

}  // namespace kolvo
