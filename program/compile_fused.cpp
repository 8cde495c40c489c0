// Where the compiler chooses a fused routine (program/fused_routines.h): it
// looks at the code just emitted for an element and, when the operands have
// one of the common shapes, replaces the element's routine. The items stay
// as they are.
#include "base/code_array.h"
#include "program/compiler_internal.h"
#include "program/function_calls.h"
#include "program/fused_routines.h"
#include "program/variable_access.h"
#include "program/routine_table.h"

namespace kolvo::compiler_detail {
namespace {

constexpr int kIfCode = 2;
constexpr int kWhileCode = 6;

struct OperatorKind {
  int func_code;
  bool comparison;
  int which;  // a NumberStep or a NumberComparison
};

constexpr OperatorKind kOperators[] = {
    {39, false, static_cast<int>(NumberStep::kAdd)},
    {40, false, static_cast<int>(NumberStep::kSubtract)},
    {41, false, static_cast<int>(NumberStep::kMultiply)},
    {42, false, static_cast<int>(NumberStep::kDivide)},
    {29, true, static_cast<int>(NumberComparison::kEqual)},
    {30, true, static_cast<int>(NumberComparison::kNotEqual)},
    {31, true, static_cast<int>(NumberComparison::kGreaterOrEqual)},
    {32, true, static_cast<int>(NumberComparison::kLessOrEqual)},
    {33, true, static_cast<int>(NumberComparison::kGreater)},
    {34, true, static_cast<int>(NumberComparison::kLess)},
};

// The shape of the member at `position` that ends at `end`: read in place
// only when its code is that one item.
OperandShape MemberShape(int32_t position, int32_t end) {
  if (end != position + 1) return OperandShape::kExpression;
  return ShapeOfItem(ProgramCode[position]);
}

// The step of the general two-operand routine of +, subtract, * or / at
// `head`, when that list has two members.
bool GeneralStepAt(int32_t head, NumberStep* step) {
  if (SecondOfPair(head) < 0) return false;
  for (const OperatorKind& kind : kOperators) {
    if (kind.comparison) continue;
    const RoutineBinding* binding = FindRoutineBinding(kind.func_code, CodeType::kNumber);
    if (binding == nullptr || binding->routine.Address() != ProgramCode[head].routine.Address()) {
      continue;
    }
    *step = static_cast<NumberStep>(kind.which);
    return true;
  }
  return false;
}

}  // namespace

void ChooseOperatorRoutine(int func_code, CodeType context, int32_t start) {
  const int32_t second = SecondOfPair(start);
  if (second < 0) return;
  const int32_t end = ProgramCode.length();
  const OperandShape a = MemberShape(start + 1, second);
  const OperandShape b = MemberShape(second, end);
  for (const OperatorKind& kind : kOperators) {
    if (kind.func_code != func_code) continue;
    if (kind.comparison && context == CodeType::kLogic) {
      const LogicRoutine routine =
          FusedComparison(static_cast<NumberComparison>(kind.which), a, b);
      if (routine != nullptr) ProgramCode[start].routine = Routine(routine);
    } else if (!kind.comparison && context == CodeType::kNumber) {
      const NumberRoutine routine = FusedArithmetic(static_cast<NumberStep>(kind.which), a, b);
      if (routine != nullptr) ProgramCode[start].routine = Routine(routine);
    }
    return;
  }
}

void ChooseControlRoutine(int func_code, int32_t start) {
  if (func_code != kIfCode && func_code != kWhileCode) return;
  if (start + 1 >= ProgramCode.length()) return;
  NumberComparison comparison;
  OperandShape a;
  OperandShape b;
  if (!DescribeFusedComparison(ProgramCode[start + 1].routine, &comparison, &a, &b)) return;
  if (func_code == kIfCode) ProgramCode[start].routine = Routine(FusedIf(comparison, a, b));
  if (func_code == kWhileCode) ProgramCode[start].routine = Routine(FusedWhile(comparison, a, b));
}

void ChooseAssignmentRoutine(bool local, int32_t start) {
  const int32_t value = start + 1;
  const int32_t end = ProgramCode.length();
  NumberStep step;
  OperandShape a = OperandShape::kExpression;
  OperandShape b = OperandShape::kExpression;
  if (DescribeFusedArithmetic(ProgramCode[value].routine, &step, &a, &b) ||
      GeneralStepAt(value, &step)) {
    ProgramCode[start].routine = Routine(FusedAssignment(local, step, a, b));
    return;
  }
  const OperandShape shape = MemberShape(value, end);
  if (shape != OperandShape::kExpression) {
    ProgramCode[start].routine = Routine(FusedCopy(local, shape));
  }
}

void ChooseNumberCallRoutine(int32_t start) {
  // call, push head, the argument's push, its step and two operand items,
  // then push copies, the pop head and one number delete.
  const int32_t end = ProgramCode.length();
  const int32_t push_head = start + 1;
  const int32_t first = push_head + 1;
  if (first + 4 > end) return;
  NumberStep step;
  OperandShape a;
  OperandShape b;
  if (!DescribeFusedArgumentPush(ProgramCode[first].routine, &step, &a, &b)) return;
  const NumberRoutine routine = FusedNumberCall(step, a, b);
  if (routine == nullptr) return;
  int32_t position = first + 4;
  for (int32_t k = 1; k <= ProgramCode[push_head].p1; ++k, ++position) {
    if (position >= end ||
        ProgramCode[position].routine.Address() != Routine(&PushNumberCopyRoutine).Address()) {
      return;
    }
  }
  const int32_t pop_head = position;
  if (pop_head + 2 != end || ProgramCode[pop_head].p1 != 0 ||
      ProgramCode[pop_head + 1].routine.Address() != Routine(&DeleteNumbersRoutine).Address()) {
    return;
  }
  ProgramCode[start].routine = Routine(routine);
}

void ChooseArgumentPushRoutine(int32_t start) {
  if (start + 1 >= ProgramCode.length()) return;
  NumberStep step;
  OperandShape a;
  OperandShape b;
  if (DescribeFusedArithmetic(ProgramCode[start + 1].routine, &step, &a, &b)) {
    ProgramCode[start].routine = Routine(FusedArgumentPush(step, a, b));
  }
}

}  // namespace kolvo::compiler_detail
