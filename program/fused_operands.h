/*
 * Supplies compile-time building blocks for fused number routines: Take fetches an operand by its
 * shape and moves ExecPointer past it, while Apply and Fails pick the step or test. Shape and step
 * are template arguments, so choosing them costs nothing at run time. Operands must be taken in
 * code order.
 */
#pragma once
// The operand access and the steps that the fused routines share (the
// routines themselves are in fused_routines.cpp and control_flow.cpp).
#include <cstdint>
#include <cstring>

#include "base/code.h"
#include "functions/number_steps.h"
#include "program/fused_routines.h"
#include "values/program_stacks.h"

namespace kolvo::fused {

using enum OperandShape;

// An operand of the given shape, taken by the cursor discipline.
template <OperandShape kShape>
inline double Take() {
  if constexpr (kShape == kExpression) {
    return EvaluateNumber();
  } else {
    const CodeItem& item = *ExecPointer++;
    if constexpr (kShape == kConstant) {
      // p1 holds the low half of the double and p2 the high half. Going through uint32_t stops a
      // negative p1 from filling the upper bits with ones; 1.0 is p1 = 0, p2 = 0x3FF00000.
      const uint64_t bits = uint64_t{static_cast<uint32_t>(item.p1)} |
                            uint64_t{static_cast<uint32_t>(item.p2)} << 32;
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    } else if constexpr (kShape == kGlobal) {
      return Stacks.numbers.Get(item.p1);
    } else {
      return Stacks.numbers.GetFromTop(item.p1);
    }
  }
}

template <NumberStep kStep>
inline double Apply(double a, double b) {
  if constexpr (kStep == NumberStep::kAdd) return number_steps::Add(a, b);
  if constexpr (kStep == NumberStep::kSubtract) return number_steps::Subtract(a, b);
  if constexpr (kStep == NumberStep::kMultiply) return number_steps::Multiply(a, b);
  if constexpr (kStep == NumberStep::kDivide) return number_steps::Divide(a, b);
}

// Gives true when the comparison does not hold, so a caller that wants the comparison's result
// must invert it.
template <NumberComparison kComparison>
inline bool Fails(double held, double y) {
  using enum NumberComparison;
  if constexpr (kComparison == kEqual) return number_steps::EqualFails(held, y);
  if constexpr (kComparison == kNotEqual) return number_steps::NotEqualFails(held, y);
  if constexpr (kComparison == kGreaterOrEqual) return number_steps::GreaterOrEqualFails(held, y);
  if constexpr (kComparison == kLessOrEqual) return number_steps::LessOrEqualFails(held, y);
  if constexpr (kComparison == kGreater) return number_steps::GreaterFails(held, y);
  if constexpr (kComparison == kLess) return number_steps::LessFails(held, y);
}

}  // namespace kolvo::fused
