#pragma once
// Routines that the compiler chooses for the commonest operand shapes, so
// that one routine does what several items did. The code they replace stays
// in the CodeArray item for item (same positions, same skip distances): a
// chosen routine only reads its operand items instead of calling their
// routines, and leaves ExecPointer where the general routines would. Only
// operands without any effect are read in place (number constants and
// number scalar reads); any other operand is evaluated as before, in the
// same order.
#include <cstdint>

#include "base/code.h"

namespace kolvo {

// How an operand is reached: evaluated through its routine, or read in place
// from its one item.
enum class OperandShape : uint8_t { kExpression, kConstant, kGlobal, kLocal };

// The two-operand arithmetic operators and the number comparisons.
enum class NumberStep : uint8_t { kAdd, kSubtract, kMultiply, kDivide };
enum class NumberComparison : uint8_t {
  kEqual,
  kNotEqual,
  kGreaterOrEqual,
  kLessOrEqual,
  kGreater,
  kLess,
};

// The shape of an operand whose code is the one item `item`.
OperandShape ShapeOfItem(const CodeItem& item);

// The routine of `step` over two operands of these shapes; null when both
// are expressions (the general routine is as good).
NumberRoutine FusedArithmetic(NumberStep step, OperandShape a, OperandShape b);
LogicRoutine FusedComparison(NumberComparison comparison, OperandShape a, OperandShape b);

// The step and shapes of a routine that FusedArithmetic gave, or of the
// general routine of a two-operand step (both shapes kExpression: the
// compiler says which general routine it saw); false for any other routine.
bool DescribeFusedArithmetic(Routine routine, NumberStep* step, OperandShape* a, OperandShape* b);
bool DescribeFusedComparison(Routine routine, NumberComparison* comparison, OperandShape* a,
                             OperandShape* b);

// The assignment of a number scalar (global p1, or local at distance p1)
// whose value is the two-operand step that follows it, all in one routine;
// both operands may be expressions.
CommandRoutine FusedAssignment(bool local, NumberStep step, OperandShape a, OperandShape b);
// The assignment of a number scalar from one constant or scalar read.
CommandRoutine FusedCopy(bool local, OperandShape value);
// The argument push of a number parameter whose value is a two-operand step.
CommandRoutine FusedArgumentPush(NumberStep step, OperandShape a, OperandShape b);
bool DescribeFusedArgumentPush(Routine routine, NumberStep* step, OperandShape* a,
                               OperandShape* b);

// The conditional and the while loop whose condition is a two-operand
// comparison (control_flow.cpp).
CommandRoutine FusedIf(NumberComparison comparison, OperandShape a, OperandShape b);
CommandRoutine FusedWhile(NumberComparison comparison, OperandShape a, OperandShape b);

// Whether the compiler chooses these routines; off (KOLVO_PLAIN_CODE=1, and
// while tracing) it emits only the general ones, which is how the two are
// compared.
bool CompilerFusesRoutines();

}  // namespace kolvo
