#pragma once
// The two-operand steps of the arithmetic operators and of the number
// comparisons, shared by their general routines and by the routines the
// compiler chooses for common operand shapes, so that both compute alike.
#include <cmath>

namespace kolvo::number_steps {

inline double Add(double r, double y) { return r + y; }
inline double Subtract(double r, double y) { return r - y; }
inline double Multiply(double r, double y) { return r * y; }

// Equal operands and anything involving not-a-number divide to 1, so 0 / 0
// is 1 rather than not a number.
inline double Divide(double r, double y) {
  if (y == r || std::isnan(r) || std::isnan(y)) return 1.0;
  return r / y;
}

// The relations are written as "below or above" and "does not hold" so that
// an operand that is not a number makes equality, less-or-equal and less
// succeed and the others fail. A step fails when Fails(held, next).
inline bool BelowOrAbove(double a, double b) { return a < b || a > b; }
inline bool EqualFails(double held, double y) { return BelowOrAbove(y, held); }
inline bool NotEqualFails(double held, double y) { return !BelowOrAbove(y, held); }
inline bool GreaterOrEqualFails(double held, double y) { return !(y <= held); }
inline bool LessOrEqualFails(double held, double y) { return y < held; }
inline bool GreaterFails(double held, double y) { return !(y < held); }
inline bool LessFails(double held, double y) { return y <= held; }

}  // namespace kolvo::number_steps
