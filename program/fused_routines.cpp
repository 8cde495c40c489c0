/*
 * Provides number arithmetic, comparisons, assignments, copies and argument pushes as one routine
 * per combination of step and operand shapes, so simple operands are read in place. The templates
 * are instantiated into constexpr tables, which the Fused functions index by step and shapes. The
 * Describe functions go the other way, searching a table for a routine's address to recover its
 * step and shapes. CompilerFusesRoutines says whether folding is wanted.
 */
#include "program/fused_routines.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "program/element_trace.h"
#include "program/fused_operands.h"
#include "program/constant_routines.h"
#include "program/variable_access.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

using namespace fused;
using enum OperandShape;
// These counts size the tables, while the index sequences below divide by 4, 16 and 64 as
// literals, so both must change together.
constexpr int kShapes = 4;
constexpr int kSteps = 4;
constexpr int kComparisons = 6;

// The left operand is taken before the right one, as the general routines do.
template <NumberStep kStep, OperandShape kA, OperandShape kB>
double Arithmetic() {
  // A statement of its own fixes the order: C++ leaves the evaluation order of function arguments
  // open, and both operands advance ExecPointer.
  const double a = Take<kA>();
  return Apply<kStep>(a, Take<kB>());
}

template <NumberComparison kComparison, OperandShape kA, OperandShape kB>
uint8_t Comparison() {
  const double a = Take<kA>();
  return Fails<kComparison>(a, Take<kB>()) ? 0 : 1;
}

// The target entry is fixed before the value runs, as in the general
// assignment; the step's own item is passed over.
template <bool kLocal, NumberStep kStep, OperandShape kA, OperandShape kB>
void Assignment() {
  // Read before the operands move ExecPointer. p1 is an entry index for a global and a distance
  // from the top for a local; the distance is resolved now, while the stack top is the one it
  // counts from.
  const int32_t distance_or_index = OwnItem().p1;
  const int32_t entry =
      kLocal ? Stacks.numbers.IndexFromTop(distance_or_index) : distance_or_index;
  ++ExecPointer;
  const double a = Take<kA>();
  Stacks.numbers.Set(entry, Apply<kStep>(a, Take<kB>()));
}

template <bool kLocal, OperandShape kValue>
void Copy() {
  const int32_t distance_or_index = OwnItem().p1;
  const int32_t entry =
      kLocal ? Stacks.numbers.IndexFromTop(distance_or_index) : distance_or_index;
  // No item is skipped here: a copy has no step, so its value follows directly.
  Stacks.numbers.Set(entry, Take<kValue>());
}

template <NumberStep kStep, OperandShape kA, OperandShape kB>
void ArgumentPush() {
  ++ExecPointer;
  const double a = Take<kA>();
  Stacks.numbers.PushValue(Apply<kStep>(a, Take<kB>()));
}

template <size_t... I>
constexpr auto MakeArithmetic(std::index_sequence<I...>) {
  // Undoes Cell: index 27 is step 27 / 16 = 1, a = 27 / 4 % 4 = 2, b = 27 % 4 = 3.
  return std::array<NumberRoutine, sizeof...(I)>{
      &Arithmetic<NumberStep(I / 16), OperandShape(I / 4 % 4), OperandShape(I % 4)>...};
}
template <size_t... I>
constexpr auto MakeComparisons(std::index_sequence<I...>) {
  return std::array<LogicRoutine, sizeof...(I)>{
      &Comparison<NumberComparison(I / 16), OperandShape(I / 4 % 4), OperandShape(I % 4)>...};
}
template <size_t... I>
constexpr auto MakeAssignments(std::index_sequence<I...>) {
  // Indices from 64 up are the local targets: 100 gives local, step 2, a = 1, b = 0.
  return std::array<CommandRoutine, sizeof...(I)>{
      &Assignment<(I / 64) != 0, NumberStep(I / 16 % 4), OperandShape(I / 4 % 4),
                  OperandShape(I % 4)>...};
}
template <size_t... I>
constexpr auto MakePushes(std::index_sequence<I...>) {
  return std::array<CommandRoutine, sizeof...(I)>{
      &ArgumentPush<NumberStep(I / 16), OperandShape(I / 4 % 4), OperandShape(I % 4)>...};
}

constexpr auto kArithmetic = MakeArithmetic(std::make_index_sequence<kSteps * kShapes * kShapes>());
constexpr auto kComparisonRoutines =
    MakeComparisons(std::make_index_sequence<kComparisons * kShapes * kShapes>());
constexpr auto kAssignments =
    MakeAssignments(std::make_index_sequence<2 * kSteps * kShapes * kShapes>());
constexpr auto kPushes = MakePushes(std::make_index_sequence<kSteps * kShapes * kShapes>());
// The first column is the expression shape, for which there is no copy routine, so FusedCopy
// returns null.
constexpr CommandRoutine kCopies[2][kShapes] = {
    {nullptr, &Copy<false, kConstant>, &Copy<false, kGlobal>, &Copy<false, kLocal>},
    {nullptr, &Copy<true, kConstant>, &Copy<true, kGlobal>, &Copy<true, kLocal>},
};

constexpr int Cell(int first, OperandShape a, OperandShape b) {
  return (first * kShapes + static_cast<int>(a)) * kShapes + static_cast<int>(b);
}

// Arithmetic and comparisons refuse this pair, as neither operand could be read in place.
// Assignments and pushes accept it.
bool BothExpressions(OperandShape a, OperandShape b) {
  return a == kExpression && b == kExpression;
}

}  // namespace

// Recognises an item by its routine's address; what is neither a number constant nor a global or
// local number read counts as an expression.
OperandShape ShapeOfItem(const CodeItem& item) {
  const void* routine = item.routine.Address();
  const VariableRoutines& numbers = VariableRoutinesFor(CodeType::kNumber);
  if (routine == Routine(&NumberConstantRoutine).Address()) return kConstant;
  if (routine == numbers.read[static_cast<int>(VariableForm::kGlobal)].Address()) return kGlobal;
  if (routine == numbers.read[static_cast<int>(VariableForm::kLocal)].Address()) return kLocal;
  return kExpression;
}

NumberRoutine FusedArithmetic(NumberStep step, OperandShape a, OperandShape b) {
  if (BothExpressions(a, b)) return nullptr;
  return kArithmetic[Cell(static_cast<int>(step), a, b)];
}

LogicRoutine FusedComparison(NumberComparison comparison, OperandShape a, OperandShape b) {
  if (BothExpressions(a, b)) return nullptr;
  return kComparisonRoutines[Cell(static_cast<int>(comparison), a, b)];
}

bool DescribeFusedArithmetic(Routine routine, NumberStep* step, OperandShape* a, OperandShape* b) {
  for (size_t k = 0; k < kArithmetic.size(); ++k) {
    if (Routine(kArithmetic[k]).Address() != routine.Address()) continue;
    // The table holds this pair too, but FusedArithmetic does not hand it out, so it is reported
    // as not fused and the outputs stay untouched.
    if (BothExpressions(OperandShape(k / 4 % 4), OperandShape(k % 4))) return false;
    *step = NumberStep(k / 16);
    *a = OperandShape(k / 4 % 4);
    *b = OperandShape(k % 4);
    return true;
  }
  return false;
}

bool DescribeFusedComparison(Routine routine, NumberComparison* comparison, OperandShape* a,
                             OperandShape* b) {
  for (size_t k = 0; k < kComparisonRoutines.size(); ++k) {
    if (Routine(kComparisonRoutines[k]).Address() != routine.Address()) continue;
    if (BothExpressions(OperandShape(k / 4 % 4), OperandShape(k % 4))) return false;
    *comparison = NumberComparison(k / 16);
    *a = OperandShape(k / 4 % 4);
    *b = OperandShape(k % 4);
    return true;
  }
  return false;
}

CommandRoutine FusedAssignment(bool local, NumberStep step, OperandShape a, OperandShape b) {
  return kAssignments[Cell((local ? kSteps : 0) + static_cast<int>(step), a, b)];
}

CommandRoutine FusedCopy(bool local, OperandShape value) {
  return kCopies[local ? 1 : 0][static_cast<int>(value)];
}

CommandRoutine FusedArgumentPush(NumberStep step, OperandShape a, OperandShape b) {
  return kPushes[Cell(static_cast<int>(step), a, b)];
}

bool DescribeFusedArgumentPush(Routine routine, NumberStep* step, OperandShape* a,
                               OperandShape* b) {
  // Unlike in the two searches above, a pair of expressions is a valid match here, since
  // FusedArgumentPush can return it.
  for (size_t k = 0; k < kPushes.size(); ++k) {
    if (Routine(kPushes[k]).Address() != routine.Address()) continue;
    *step = NumberStep(k / 16);
    *a = OperandShape(k / 4 % 4);
    *b = OperandShape(k % 4);
    return true;
  }
  return false;
}

bool CompilerFusesRoutines() {
  // A trace shows every element, so none is folded into its parent's routine.
  if (CompiledElementHook != nullptr) return false;
  // Just the exact value "1" turns folding off; an unset variable or another value leaves it on.
  const char* plain = std::getenv("KOLVO_PLAIN_CODE");
  return plain == nullptr || std::strcmp(plain, "1") != 0;
}

}  // namespace kolvo
