// Number routines: the n-ary arithmetic operators with their one-operand
// forms, the one-operand mathematical functions, the factorial, the random
// function, the two vector functions and the numbers measured from texts and
// pictures. Each is a number routine that reads its operands by the cursor
// discipline; n-ary heads carry the operand count minus one in p1.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/code.h"
#include "functions/factorial_table.h"
#include "functions/function_bindings.h"
#include "functions/number_steps.h"
#include "base/number_conversion.h"
#include "functions/random_generator.h"
#include "values/number_text.h"
#include "values/picture_value.h"
#include "values/text_value.h"

namespace kolvo {
namespace {

constexpr CodeType kN = CodeType::kNumber;

// ---- shapes --------------------------------------------------------------

// The first operand is the running value; each further one is folded in from
// the left. Two operands are by far the most common list: they take the
// straight path, longer lists the loop, kept out of line.
template <double (*Step)(double, double)>
[[gnu::noinline]] double FoldRest(double value, int32_t rest) {
  while (rest-- > 0) value = Step(value, EvaluateNumber());
  return value;
}

template <double (*Step)(double, double)>
double FoldRoutine() {
  const int32_t rest = OwnItem().p1;
  const double first = EvaluateNumber();
  if (rest == 1) [[likely]] {
    return Step(first, EvaluateNumber());
  }
  return FoldRest<Step>(first, rest);
}

template <double (*Function)(double)>
double ApplyRoutine() {
  return Function(EvaluateNumber());
}

// The one-operand form of +, *, modulo and power.
double OperandRoutine() { return EvaluateNumber(); }

// ---- arithmetic steps ----------------------------------------------------

using number_steps::Add;
using number_steps::Divide;
using number_steps::Multiply;
using number_steps::Subtract;

// Floored remainder: the result has the sign of the divisor.
double Modulo(double x, double y) {
  if (y == 0) return 0.0;
  if (y < 0) return -Modulo(-x, -y);
  if (x < 0) {
    const double r = y - Modulo(-x, y);
    return r == y ? 0.0 : r;
  }
  return std::fmod(x, y);  // exact truncated remainder
}

double Power(double r, double y) { return std::pow(r, y); }

// ---- one-operand functions -----------------------------------------------

double Negate(double x) { return -x; }
double Reciprocal(double x) { return 1.0 / x; }
double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }
double Tangent(double x) { return std::tan(x); }
double Cotangent(double x) { return 1.0 / std::tan(x); }
double Arcsine(double x) { return std::asin(x); }
double Arccosine(double x) { return std::acos(x); }
double Arctangent(double x) { return std::atan(x); }
// atan(1 / x), so 0 gives pi/2 and negative x a negative angle.
double Arccotangent(double x) { return std::atan(1.0 / x); }
double IntegerPart(double x) { return NumberTruncate(x); }
double Fraction(double x) { return x - NumberTruncate(x); }
double Absolute(double x) { return std::fabs(x); }
double SquareRoot(double x) { return std::sqrt(x); }
double DegreesToRadians(double x) { return x * 0.017453292519943295; }
double RadiansToDegrees(double x) { return x * 57.29577951308232; }
double CommonLogarithm(double x) { return std::log10(x); }
double NaturalLogarithm(double x) { return std::log(x); }
double Exponential(double x) { return std::exp(x); }
double Square(double x) { return x * x; }
double Increment(double x) { return x + 1.0; }
double Decrement(double x) { return x - 1.0; }

// Negative arguments give the factorial of the magnitude, negated when the
// magnitude is odd; the table's entry 171 is +infinity.
double Factorial(double x) {
  const int32_t n = NumberToInt(x);
  constexpr int32_t kLast = kFactorialTableSize - 1;
  if (n >= 0) return FactorialTable[n <= kLast ? n : kLast];
  if (n < -(kLast - 1)) return -FactorialTable[kLast];
  const double magnitude = FactorialTable[-n];
  return (-n) % 2 != 0 ? -magnitude : magnitude;
}

// ---- random --------------------------------------------------------------

// The operand first, then the generator steps.
double RandomTimesOperand() {
  const double scale = EvaluateNumber();
  return scale * NextRandomValue();
}

double RandomValue() { return NextRandomValue(); }

// ---- vectors (parameters x, then y) --------------------------------------

double VectorLength() {
  const double x = EvaluateNumber();
  const double y = EvaluateNumber();
  if (std::isnan(x) || std::isnan(y)) return std::nan("");
  // hypot does not overflow in the squares, as the extended-precision sum
  // of squares does not.
  return std::hypot(x, y);
}

// Counter-clockwise from the positive x axis, 0 <= angle < 2 pi.
double VectorAngle() {
  const double x = EvaluateNumber();
  const double y = EvaluateNumber();
  const double angle = std::atan2(y, x);
  return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

// ---- numbers measured from texts and pictures ----------------------------

double TextLength() {
  TextValue text;
  EvaluateText(text);
  return text.Length();
}

double TextNumber() {
  TextValue text;
  EvaluateText(text);
  return TextToNumber(text.CStr());
}

// Parameters: the text sought, then the text searched.
double TextPosition() {
  TextValue sought;
  EvaluateText(sought);
  TextValue searched;
  EvaluateText(searched);
  return searched.Find(sought);
}

double FirstCharacterCode() {
  TextValue text;
  EvaluateText(text);
  return text.CharacterAt(0);
}

double TextLineCount() {
  TextValue text;
  EvaluateText(text);
  return text.LineCount();
}

constexpr double kUnitsPerPixel = 0.03125;

double PictureWidth() {
  PictureValue picture;
  EvaluatePicture(picture);
  return picture.width() * kUnitsPerPixel;
}

double PictureHeight() {
  PictureValue picture;
  EvaluatePicture(picture);
  return picture.height() * kUnitsPerPixel;
}

constexpr NumberRoutine kNone = nullptr;

constexpr RoutineBinding kBindings[] = {
    {39, kN, FoldRoutine<Add>, OperandRoutine},
    {40, kN, FoldRoutine<Subtract>, ApplyRoutine<Negate>},
    {41, kN, FoldRoutine<Multiply>, OperandRoutine},
    {42, kN, FoldRoutine<Divide>, ApplyRoutine<Reciprocal>},
    {89, kN, FoldRoutine<Modulo>, OperandRoutine},
    {90, kN, ApplyRoutine<Sine>, kNone},
    {91, kN, ApplyRoutine<Cosine>, kNone},
    {92, kN, ApplyRoutine<Tangent>, kNone},
    {93, kN, ApplyRoutine<Cotangent>, kNone},
    {94, kN, ApplyRoutine<Arcsine>, kNone},
    {95, kN, ApplyRoutine<Arccosine>, kNone},
    {96, kN, ApplyRoutine<Arctangent>, kNone},
    {97, kN, ApplyRoutine<Arccotangent>, kNone},
    {99, kN, ApplyRoutine<IntegerPart>, kNone},
    {100, kN, ApplyRoutine<Fraction>, kNone},
    {101, kN, ApplyRoutine<Absolute>, kNone},
    {102, kN, ApplyRoutine<SquareRoot>, kNone},
    {103, kN, ApplyRoutine<Factorial>, kNone},
    {104, kN, RandomTimesOperand, RandomValue},
    {106, kN, ApplyRoutine<DegreesToRadians>, kNone},
    {107, kN, ApplyRoutine<RadiansToDegrees>, kNone},
    {108, kN, ApplyRoutine<CommonLogarithm>, kNone},
    {109, kN, ApplyRoutine<NaturalLogarithm>, kNone},
    {110, kN, ApplyRoutine<Exponential>, kNone},
    {111, kN, FoldRoutine<Power>, OperandRoutine},
    {284, kN, TextLength, kNone},
    {286, kN, TextNumber, kNone},
    {291, kN, TextPosition, kNone},
    {296, kN, FirstCharacterCode, kNone},
    {380, kN, TextLineCount, kNone},
    {424, kN, ApplyRoutine<Square>, kNone},
    {683, kN, ApplyRoutine<Increment>, kNone},
    {684, kN, ApplyRoutine<Decrement>, kNone},
    {687, kN, PictureWidth, kNone},
    {688, kN, PictureHeight, kNone},
    {886, kN, VectorLength, kNone},
    {887, kN, VectorAngle, kNone},
};

}  // namespace

std::span<const RoutineBinding> NumberFunctionBindings() { return kBindings; }

}  // namespace kolvo
