// Variable uses: the four reading and four assigning forms, with the
// position resolved into p1 and p2; the list index and step; the sprite
// property elements, which address their sprite like a variable.
#include "base/code_array.h"
#include "program/compiler.h"
#include "program/compiler_internal.h"
#include "program/pending_elements.h"
#include "program/variable_access.h"
#include "display/frame_buffer.h"
#include "display/sprite_bindings.h"
#include "values/program_stacks.h"

namespace kolvo::compiler_detail {
namespace {

constexpr int kListIndexCode = 256;
constexpr int kListStepCode = 257;

struct Address {
  VariableForm form = VariableForm::kGlobal;
  int32_t p1 = 0;
  int32_t p2 = -1;
};

const TreeSection* ReferencedSection(const ProgramItem& item) {
  if (item.ref_section == kRefGlobal) return &Compiler.global;
  if (item.ref_section == kRefLocal) return &Compiler.local;
  return nullptr;
}

// The definition a use refers to, or null when the reference is invalid.
const ItemInfo* Definition(const ProgramItem& item) {
  const TreeSection* section = ReferencedSection(item);
  if (section == nullptr || section->info == nullptr || !section->Contains(item.ref_index)) {
    return nullptr;
  }
  return &section->info[item.ref_index];
}

// The position of the variable on the stack of `type`. A local is counted
// from the top of the frame, past whatever the calls being compiled have
// already pushed for their own frames.
bool ResolveVariable(const ProgramItem& item, CodeType type, Address* address) {
  const ItemInfo* definition = Definition(item);
  if (definition == nullptr) return false;
  if (definition->value_index < 0 || definition->value_index >= StackLength(type)) return false;
  const bool list = definition->list_index >= 0;
  if (item.ref_section == kRefGlobal) {
    address->form = list ? VariableForm::kGlobalListElement : VariableForm::kGlobal;
    address->p1 = definition->value_index;
    address->p2 = list ? definition->list_index : -1;
    return true;
  }
  // A local use of something that has no place in the frame.
  if (definition->local_offset < 1 || (list && definition->list_offset < 1)) return false;
  address->form = list ? VariableForm::kLocalListElement : VariableForm::kLocal;
  address->p1 = definition->local_offset + Compiler.pending_pushes[PendingKindOf(type)];
  address->p2 = list ? definition->list_offset + Compiler.pending_pushes[kPendingLists] : -1;
  return true;
}

// The descriptor of a list index or step use: its position (global) or its
// distance from the descriptor stack's top (local).
bool ResolveDescriptor(const ProgramItem& item, int32_t* p2) {
  const ItemInfo* definition = Definition(item);
  if (definition == nullptr || definition->list_index < 0) return false;
  if (item.ref_section == kRefGlobal) {
    *p2 = definition->list_index;
    return true;
  }
  if (definition->list_offset < 1) return false;
  *p2 = definition->list_offset + Compiler.pending_pushes[kPendingLists];
  return true;
}

bool IsListElement(int code) { return code == kListIndexCode || code == kListStepCode; }

// Map variable 0 is the scene: assigning it sets the screen up anew.
void AssignMainMapRoutine() {
  VariableRoutinesFor(CodeType::kMap).assign[static_cast<int>(VariableForm::kGlobal)]();
  MainMapAssigned();
}

// The routine of a sprite property element in the addressing form of its use.
Routine SpritePropertyRoutine(int code, CodeType context, VariableForm form) {
  const SpritePropertyRoutines* routines = FindSpritePropertyRoutines(code, context);
  return routines == nullptr ? Routine() : routines->forms[static_cast<int>(form)];
}

// The stack a use addresses: the variable's own type, the sprite for the
// sprite properties (their definitions took the sprite's place).
CodeType AddressedType(const ProgramItem& item) {
  if (const std::optional<CodeType> type = DefinitionType(item.func_code)) return *type;
  if (item.func_code == 0) return CodeType::kIcon;
  return CodeType::kSprite;
}

}  // namespace

bool CompileVariableRead(CodeType context, int32_t /*index*/, const ProgramItem& item) {
  if (IsListElement(item.func_code)) {
    int32_t p2;
    if (!ResolveDescriptor(item, &p2)) return false;
    const bool global = item.ref_section == kRefGlobal;
    const NumberRoutine read =
        item.func_code == kListIndexCode
            ? (global ? &ReadGlobalListIndexRoutine : &ReadLocalListIndexRoutine)
            : (global ? &ReadGlobalListStepRoutine : &ReadLocalListStepRoutine);
    EmitItem(Routine(read), 0, p2);
    return true;
  }

  const CodeType type = AddressedType(item);
  Address address;
  if (!ResolveVariable(item, type, &address)) return false;
  if (type != context) {
    // A sprite property, addressing its sprite like a variable read.
    const Routine property = SpritePropertyRoutine(item.func_code, context, address.form);
    if (property.Address() != nullptr) {
      EmitItem(property, address.p1, address.p2);
      return true;
    }
    const int32_t pending = PendingElementIndex(item.func_code, context);
    if (pending < 0) return false;
    EmitItem(PendingRoutineFor(context), pending, 0);
    return true;
  }
  const Routine read = VariableRoutinesFor(type).read[static_cast<int>(address.form)];
  if (read.Address() == nullptr) return false;
  EmitItem(read, address.p1, address.p2);
  return true;
}

bool CompileVariableAssign(CodeType context, int32_t index, const ProgramItem& item,
                           CodeType operand_type) {
  if (IsListElement(item.func_code)) {
    int32_t p2;
    if (!ResolveDescriptor(item, &p2)) return false;
    const bool global = item.ref_section == kRefGlobal;
    const CommandRoutine assign =
        item.func_code == kListIndexCode
            ? (global ? &AssignGlobalListIndexRoutine : &AssignLocalListIndexRoutine)
            : (global ? &AssignGlobalListStepRoutine : &AssignLocalListStepRoutine);
    return CompileWithOperand(index, Routine(assign), 0, p2, CodeType::kNumber);
  }

  const CodeType type = AddressedType(item);
  Address address;
  if (!ResolveVariable(item, type, &address)) return false;
  // Sprite properties, and the sprite assignment that keeps the motion state
  // consistent, have routines of their own in every addressing form.
  const Routine property = SpritePropertyRoutine(item.func_code, CodeType::kCommand, address.form);
  if (property.Address() != nullptr) {
    return CompileWithOperand(index, property, address.p1, address.p2, operand_type);
  }
  if (type != operand_type) {
    const int32_t pending = PendingElementIndex(item.func_code, context);
    if (pending < 0) return false;
    return CompileWithOperand(index, PendingRoutineFor(context), pending, 1, operand_type);
  }
  CommandRoutine assign = VariableRoutinesFor(type).assign[static_cast<int>(address.form)];
  if (assign == nullptr) return false;
  if (type == CodeType::kMap && address.form == VariableForm::kGlobal && address.p1 == 0) {
    assign = &AssignMainMapRoutine;
  }
  const int32_t start = ProgramCode.length();
  if (!CompileWithOperand(index, Routine(assign), address.p1, address.p2, operand_type)) {
    return false;
  }
  const bool scalar =
      address.form == VariableForm::kGlobal || address.form == VariableForm::kLocal;
  if (type == CodeType::kNumber && scalar && fuse_routines) {
    ChooseAssignmentRoutine(address.form == VariableForm::kLocal, start);
  }
  return true;
}

}  // namespace kolvo::compiler_detail
