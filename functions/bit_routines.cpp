// Bit operations on the low 32 bits of numbers (NumberToBits); results are
// unsigned, 0 to 4294967295.
#include <bit>
#include <cstdint>

#include "base/code.h"
#include "functions/function_bindings.h"
#include "base/number_conversion.h"

namespace kolvo {
namespace {

// Operands are evaluated in order, reduced to 32-bit words, combined and returned as a double,
// which holds any such word exactly.
constexpr CodeType kN = CodeType::kNumber;

// Item field p1 counts the operands after the first. For And with p1 = 1, operands 12 and 10 give
// 8.
template <uint32_t (*Step)(uint32_t, uint32_t)>
double FoldBitsRoutine() {
  int32_t rest = OwnItem().p1;
  uint32_t value = NumberToBits(EvaluateNumber());
  while (rest-- > 0) value = Step(value, NumberToBits(EvaluateNumber()));
  return value;
}

template <uint32_t (*Function)(uint32_t)>
double ApplyBitsRoutine() {
  return Function(NumberToBits(EvaluateNumber()));
}

uint32_t And(uint32_t a, uint32_t b) { return a & b; }
uint32_t Or(uint32_t a, uint32_t b) { return a | b; }
uint32_t ExclusiveOr(uint32_t a, uint32_t b) { return a ^ b; }
uint32_t Bits(uint32_t a) { return a; }
// Working on an unsigned word keeps the result non-negative: 0 becomes 4294967295.
uint32_t Not(uint32_t a) { return ~a; }
// The top bit comes back in at the bottom: 2147483648 becomes 1.
uint32_t RotateLeft(uint32_t a) { return std::rotl(a, 1); }
uint32_t RotateRight(uint32_t a) { return std::rotr(a, 1); }

constexpr NumberRoutine kNone = nullptr;

// With a single operand, the three folds have nothing to combine, so Bits returns just its low 32
// bits.
constexpr RoutineBinding kBindings[] = {
    {733, kN, FoldBitsRoutine<And>, ApplyBitsRoutine<Bits>},
    {734, kN, FoldBitsRoutine<Or>, ApplyBitsRoutine<Bits>},
    {735, kN, FoldBitsRoutine<ExclusiveOr>, ApplyBitsRoutine<Bits>},
    {736, kN, ApplyBitsRoutine<Not>, kNone},
    {738, kN, ApplyBitsRoutine<RotateLeft>, kNone},
    {739, kN, ApplyBitsRoutine<RotateRight>, kNone},
};

}  // namespace

std::span<const RoutineBinding> BitFunctionBindings() { return kBindings; }

}  // namespace kolvo
