// Comparison chains. With one operand a number is compared against 0, a text
// or object value tested for emptiness. With several, each step compares the
// next operand with the held one (the first operand for the equalities, the
// previous operand otherwise); the first failing step ends the chain with
// false and the next operand's skip distance carries the cursor past the rest.
// The relations are written as "below or above" and "does not hold" so that
// an operand that is not a number makes equality, less-or-equal and less
// succeed and the others fail.
#include <cstdint>

#include "base/code.h"
#include "functions/function_bindings.h"
#include "functions/number_steps.h"
#include "values/icon_value.h"
#include "values/map_value.h"
#include "values/music_value.h"
#include "values/picture_value.h"
#include "values/sound_value.h"
#include "values/sprite_value.h"
#include "values/text_value.h"

namespace kolvo {
namespace {

constexpr CodeType kL = CodeType::kLogic;

// ---- numbers ---------------------------------------------------------------

using number_steps::BelowOrAbove;
using number_steps::EqualFails;
using number_steps::GreaterFails;
using number_steps::GreaterOrEqualFails;
using number_steps::LessFails;
using number_steps::LessOrEqualFails;
using number_steps::NotEqualFails;

bool EqualsZero(double x) { return !BelowOrAbove(x, 0); }
bool NotZero(double x) { return BelowOrAbove(x, 0); }
bool NotNegative(double x) { return x >= 0; }
bool NotPositive(double x) { return !(x > 0); }
bool Positive(double x) { return x > 0; }
bool Negative(double x) { return !(x >= 0); }

// Two operands, the common chain, need no skip: nothing follows the second.
template <bool (*Fails)(double, double), bool kHoldFirst>
uint8_t NumberChainRoutine() {
  int32_t rest = OwnItem().p1;
  double held = EvaluateNumber();
  if (rest == 1) [[likely]] {
    return Fails(held, EvaluateNumber()) ? 0 : 1;
  }
  while (rest-- > 0) {
    const double y = EvaluateNumber();
    if (Fails(held, y)) {
      if (rest > 0) SkipElement();
      return 0;
    }
    if (!kHoldFirst) held = y;
  }
  return 1;
}

template <bool (*Test)(double)>
uint8_t AgainstZeroRoutine() {
  return Test(EvaluateNumber()) ? 1 : 0;
}

// ---- texts and object values ---------------------------------------------

bool TextsDiffer(const TextValue& first, const TextValue& y) { return first != y; }
// Descending: a step fails when the held text sorts before the next or equal to it.
bool NotDescending(const TextValue& held, const TextValue& y) { return LessOrEqual(held, y); }

template <class Value>
bool IsEmptyValue(const Value& value) {
  return value.SameBody(Value());
}
template <class Value>
bool DifferentBodies(const Value& first, const Value& y) {
  return !first.SameBody(y);
}
bool TextEmpty(const TextValue& text) { return text.IsEmpty(); }
bool TextNotEmpty(const TextValue& text) { return !text.IsEmpty(); }

// Each further operand lives in a temporary released after its step; the held
// operand lives to the end.
template <class Value, void (*Evaluate)(Value&), bool (*Fails)(const Value&, const Value&),
          bool kHoldFirst>
uint8_t ValueChainRoutine() {
  int32_t rest = OwnItem().p1;
  Value held;
  Evaluate(held);
  while (rest-- > 0) {
    Value y;
    Evaluate(y);
    if (Fails(held, y)) {
      if (rest > 0) SkipElement();
      return 0;
    }
    if (!kHoldFirst) held = y;
  }
  return 1;
}

template <class Value, void (*Evaluate)(Value&), bool (*Test)(const Value&)>
uint8_t ValueTestRoutine() {
  Value value;
  Evaluate(value);
  return Test(value) ? 1 : 0;
}

template <class Value, void (*Evaluate)(Value&)>
constexpr RoutineBinding IdentityBinding(int16_t code) {
  return {code, kL, ValueChainRoutine<Value, Evaluate, DifferentBodies<Value>, true>,
          ValueTestRoutine<Value, Evaluate, IsEmptyValue<Value>>};
}

constexpr RoutineBinding kBindings[] = {
    {29, kL, NumberChainRoutine<EqualFails, true>, AgainstZeroRoutine<EqualsZero>},
    {30, kL, NumberChainRoutine<NotEqualFails, false>, AgainstZeroRoutine<NotZero>},
    {31, kL, NumberChainRoutine<GreaterOrEqualFails, false>, AgainstZeroRoutine<NotNegative>},
    {32, kL, NumberChainRoutine<LessOrEqualFails, false>, AgainstZeroRoutine<NotPositive>},
    {33, kL, NumberChainRoutine<GreaterFails, false>, AgainstZeroRoutine<Positive>},
    {34, kL, NumberChainRoutine<LessFails, false>, AgainstZeroRoutine<Negative>},
    {239, kL, ValueChainRoutine<TextValue, EvaluateText, TextsDiffer, true>,
     ValueTestRoutine<TextValue, EvaluateText, TextEmpty>},
    {288, kL, ValueChainRoutine<TextValue, EvaluateText, NotDescending, false>,
     ValueTestRoutine<TextValue, EvaluateText, TextNotEmpty>},
    IdentityBinding<IconValue, EvaluateIcon>(240),
    IdentityBinding<MapValue, EvaluateMap>(643),
    IdentityBinding<PictureValue, EvaluatePicture>(644),
    IdentityBinding<SpriteValue, EvaluateSprite>(645),
    IdentityBinding<SoundValue, EvaluateSound>(646),
    IdentityBinding<MusicValue, EvaluateMusic>(647),
};

}  // namespace

std::span<const RoutineBinding> ComparisonFunctionBindings() { return kBindings; }

}  // namespace kolvo
