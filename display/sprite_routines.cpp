// The element routines of sprite motion: the properties of sprite
// variables in their four addressing forms, the commands and values of the
// two predefined sprites, scrolling and the sprite clip rectangle.
#include <numbers>

#include "base/code.h"
#include "display/sprite_bindings.h"
#include "display/sprite_motion.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

using namespace binding_contexts;
// Binds numeric codes to functions that act on the entries of Stacks.sprites. For a sprite
// variable, Locate works out the entry from the running item, a command then evaluates its operand
// and applies a setter, and Advance moves the list index; reads take the same path without an
// operand. The templates produce a plain function for each form and property, so those choices are
// settled at compile time. The predefined sprites have fixed entry numbers and skip the locating.
// FindSpritePropertyRoutines looks up the first group by code and context, and
// SpriteMotionBindings hands out the second as a whole table.
constexpr double kQuarterTurn = std::numbers::pi / 2;
constexpr double kHalfTurn = std::numbers::pi;

// ---- addressing a sprite variable ------------------------------------------------
//
// As for every variable use: global entry p1 (plus the index of descriptor
// p2 for a list element), local entry (length - p1) (plus the index of the
// descriptor at (descriptor count - p2)). A list access uses the index, then
// moves it on by the step.

constexpr bool IsLocal(VariableForm form) {
  return form == VariableForm::kLocal || form == VariableForm::kLocalListElement;
}
constexpr bool IsListElement(VariableForm form) {
  return form == VariableForm::kGlobalListElement || form == VariableForm::kLocalListElement;
}

// A value outside 0 to INT32_MAX becomes -1, so a difference such as 3 - 5 or an oversized sum is
// never narrowed into the number of some other entry.
int32_t EntryIndex(int64_t i) { return i >= 0 && i <= INT32_MAX ? static_cast<int32_t>(i) : -1; }

// Holds numbers, not pointers, worked out once by Locate, so a later change of the list index does
// not move the target. A descriptor of -1 marks a plain variable, which has no index to move on.
struct SpriteTarget {
  int32_t sprite = -1;
  int32_t descriptor = -1;
};

template <VariableForm kForm>
SpriteTarget Locate() {
  const CodeItem& item = OwnItem();
  // Locals count back from the top of the stack: with length 20 and p1 = 3 the base is entry 17.
  // The arithmetic is 64-bit, and the range check is left to EntryIndex.
  const int64_t base = IsLocal(kForm) ? int64_t{Stacks.sprites.length()} - item.p1 : item.p1;
  if constexpr (IsListElement(kForm)) {
    // Only the subtraction for a local goes through EntryIndex; a global p2 is used as it stands.
    const int32_t descriptor =
        IsLocal(kForm) ? EntryIndex(int64_t{Stacks.lists.length()} - item.p2) : item.p2;
    // With base 17 and list index 2 this gives entry 19. The index is only read here, so a caller
    // that uses Locate must also call Advance once.
    return {EntryIndex(base + Stacks.lists.Get(descriptor).index), descriptor};
  } else {
    return {EntryIndex(base), -1};
  }
}

// Plain forms come here too, with descriptor -1. A null descriptor, a zero step or an empty list
// leaves the index alone, and the size test also keeps the remainder below from dividing by zero.
void Advance(const SpriteTarget& target) {
  ListDescriptor* d = Stacks.lists.At(target.descriptor);
  if (d == nullptr || d->step == 0 || d->size <= 0) return;
  // The index wraps at both ends: in a list of 5, index 4 with step 1 gives 5 % 5 = 0. The 64-bit
  // sum cannot overflow, even with a large step.
  int64_t next = (int64_t{d->index} + d->step) % d->size;
  // The remainder takes the sign of the dividend: index 0 with step -1 in a list of 5 gives -1,
  // which becomes 4 here.
  if (next < 0) next += d->size;
  d->index = static_cast<int32_t>(next);
}

// A read: the entry, then the list index moves on.
template <VariableForm kForm>
const SpriteEntry& ReadTarget() {
  // The entry number is taken before Advance runs, so the read gets the element the index pointed
  // to on entry.
  const SpriteTarget target = Locate<kForm>();
  Advance(target);
  return Stacks.sprites.Get(target.sprite);
}

// ---- the property operations, by what they do with the entry -------------------

using NumberCommand = void (*)(int32_t sprite, double value);
using NumberRead = double (*)(const SpriteEntry& entry);
using LogicRead = uint8_t (*)(const SpriteEntry& entry);

// Passes on the other axis's target, not its current position, so a move still under way in y
// keeps its destination. Setting x and then y therefore combines into one target point.
void MoveToX(int32_t sprite, double x) {
  MoveTo(sprite, x, Stacks.sprites.Get(sprite).target_y);
}
void MoveToY(int32_t sprite, double y) {
  MoveTo(sprite, Stacks.sprites.Get(sprite).target_x, y);
}

// The position reads return the current coordinates, while MoveToX and MoveToY work on the target
// ones.
double CurrentX(const SpriteEntry& entry) { return entry.current_x; }
double CurrentY(const SpriteEntry& entry) { return entry.current_y; }
double Angle(const SpriteEntry& entry) { return entry.angle; }
double Next(const SpriteEntry& entry) { return NextPhase(entry); }
double Indicator(const SpriteEntry& entry) { return entry.indicator_value; }
uint8_t Moving(const SpriteEntry& entry) { return IsMoving(entry) ? 1 : 0; }
uint8_t Visible(const SpriteEntry& entry) { return entry.visible ? 1 : 0; }

// The target is fixed before the operand runs, as for an assignment.
template <VariableForm kForm, NumberCommand kCommand>
void NumberProperty() {
  // If the operand reads the same list, it moves the index itself, yet the value still goes to the
  // entry located here. Advance then steps from wherever the operand left the index.
  const SpriteTarget target = Locate<kForm>();
  const double value = EvaluateNumber();
  kCommand(target.sprite, value);
  Advance(target);
}

template <VariableForm kForm>
void VisibleProperty() {
  // Same order as NumberProperty; it is separate because the operand is a logic value.
  const SpriteTarget target = Locate<kForm>();
  const bool visible = EvaluateLogic() != 0;
  SetVisible(target.sprite, visible);
  Advance(target);
}

template <VariableForm kForm>
void ValueProperty() {
  const SpriteTarget target = Locate<kForm>();
  SpriteValue value;
  EvaluateSprite(value);
  SetSpriteValue(target.sprite, value);
  Advance(target);
}

template <VariableForm kForm, NumberRead kRead>
double ReadNumberProperty() {
  return kRead(ReadTarget<kForm>());
}

template <VariableForm kForm, LogicRead kRead>
uint8_t ReadLogicProperty() {
  return kRead(ReadTarget<kForm>());
}

using enum VariableForm;

// The order global, global list element, local, local list element is the same in all three
// builders and in the rows written out by hand in kProperties. Keep them in step.
template <NumberCommand kCommand>
constexpr SpritePropertyRoutines NumberCommands() {
  return {{Routine(&NumberProperty<kGlobal, kCommand>),
           Routine(&NumberProperty<kGlobalListElement, kCommand>),
           Routine(&NumberProperty<kLocal, kCommand>),
           Routine(&NumberProperty<kLocalListElement, kCommand>)}};
}

template <NumberRead kRead>
constexpr SpritePropertyRoutines NumberReads() {
  return {{Routine(&ReadNumberProperty<kGlobal, kRead>),
           Routine(&ReadNumberProperty<kGlobalListElement, kRead>),
           Routine(&ReadNumberProperty<kLocal, kRead>),
           Routine(&ReadNumberProperty<kLocalListElement, kRead>)}};
}

template <LogicRead kRead>
constexpr SpritePropertyRoutines LogicReads() {
  return {{Routine(&ReadLogicProperty<kGlobal, kRead>),
           Routine(&ReadLogicProperty<kGlobalListElement, kRead>),
           Routine(&ReadLogicProperty<kLocal, kRead>),
           Routine(&ReadLogicProperty<kLocalListElement, kRead>)}};
}

// Code and context together form the key, since one code can serve as both a command and a read,
// as 250 does.
struct PropertyEntry {
  int16_t code;
  CodeType context;
  SpritePropertyRoutines routines;
};

// Codes 49 and 254 list their commands in full because their operands are not numbers, so
// NumberCommands does not fit them.
constexpr PropertyEntry kProperties[] = {
    {49, kC,
     {{Routine(&ValueProperty<kGlobal>), Routine(&ValueProperty<kGlobalListElement>),
       Routine(&ValueProperty<kLocal>), Routine(&ValueProperty<kLocalListElement>)}}},
    {250, kC, NumberCommands<MoveToX>()},
    {250, kN, NumberReads<CurrentX>()},
    {251, kC, NumberCommands<MoveToY>()},
    {251, kN, NumberReads<CurrentY>()},
    {252, kC, NumberCommands<SetAngle>()},
    {252, kN, NumberReads<Angle>()},
    {253, kL, LogicReads<Moving>()},
    {254, kC,
     {{Routine(&VisibleProperty<kGlobal>), Routine(&VisibleProperty<kGlobalListElement>),
       Routine(&VisibleProperty<kLocal>), Routine(&VisibleProperty<kLocalListElement>)}}},
    {254, kL, LogicReads<Visible>()},
    {636, kC, NumberCommands<SetPendingPhase>()},
    {636, kN, NumberReads<Next>()},
    {637, kC, NumberCommands<SetIndicatorValue>()},
    {637, kN, NumberReads<Indicator>()},
};

// ---- the predefined sprites -------------------------------------------------------

template <int32_t kSprite>
void StepRoutine() {
  // The first sprite's step returns once it has arrived, the second's at once.
  StepForward(kSprite, kSprite == kFirstSprite);
}

// A positive angle turns left. Angles are in radians, so this adds about 1.571.
template <int32_t kSprite>
void TurnLeftRoutine() {
  TurnBy(kSprite, kQuarterTurn);
}
template <int32_t kSprite>
void TurnRightRoutine() {
  TurnBy(kSprite, -kQuarterTurn);
}
template <int32_t kSprite>
void TurnBackRoutine() {
  TurnBy(kSprite, kHalfTurn);
}

template <int32_t kSprite>
void SetVisibleRoutine() {
  // The wait comes before the operand is evaluated, so an operand that reads this sprite sees its
  // state after the wait. VisibleProperty has no such wait.
  WaitForSprite(kSprite);
  SetVisible(kSprite, EvaluateLogic() != 0);
}
template <int32_t kSprite>
uint8_t VisibleRoutine() {
  return Stacks.sprites.Get(kSprite).visible ? 1 : 0;
}

template <int32_t kSprite>
void SetAngleRoutine() {
  // Waits first, as in SetVisibleRoutine; code 252 sets the angle of a sprite variable without
  // waiting.
  WaitForSprite(kSprite);
  SetAngle(kSprite, EvaluateNumber());
}
template <int32_t kSprite>
double AngleRoutine() {
  return Stacks.sprites.Get(kSprite).angle;
}

template <int32_t kSprite>
void MoveXRoutine() {
  // The operand is evaluated before MoveToX reads the target y, so a target changed by the operand
  // is respected.
  MoveToX(kSprite, EvaluateNumber());
}
template <int32_t kSprite>
void MoveYRoutine() {
  MoveToY(kSprite, EvaluateNumber());
}
template <int32_t kSprite>
double XRoutine() {
  return Stacks.sprites.Get(kSprite).current_x;
}
template <int32_t kSprite>
double YRoutine() {
  return Stacks.sprites.Get(kSprite).current_y;
}

template <int32_t kSprite, bool kInFront>
void SetCellIconRoutine() {
  IconValue icon;
  EvaluateIcon(icon);
  SetCellIcon(kSprite, kInFront, icon);
}
template <int32_t kSprite, bool kInFront>
void CellIconRoutine(IconValue& result) {
  result = CellIcon(kSprite, kInFront);
}

// ---- scrolling and clipping -----------------------------------------------------------

void ScrollXRoutine() { ScrollSpritesX(EvaluateNumber()); }
void ScrollYRoutine() { ScrollSpritesY(EvaluateNumber()); }

template <ClipSide kSide>
void SetClipRoutine() {
  SetSpriteClip(kSide, EvaluateNumber());
}
template <ClipSide kSide>
double ClipRoutine() {
  return SpriteClip(kSide);
}

constexpr Routine kNone{};
constexpr int32_t k0 = kFirstSprite;
constexpr int32_t k1 = kSecondSprite;

// The second sprite's codes lie 10, 2, 4 or 1 above the first's, depending on the group, so one
// cannot be computed from the other.
constexpr RoutineBinding kBindings[] = {
    {58, kC, Routine(&StepRoutine<k0>), kNone},
    {59, kC, Routine(&TurnLeftRoutine<k0>), kNone},
    {60, kC, Routine(&TurnRightRoutine<k0>), kNone},
    {61, kC, Routine(&TurnBackRoutine<k0>), kNone},
    {68, kC, Routine(&StepRoutine<k1>), kNone},
    {69, kC, Routine(&TurnLeftRoutine<k1>), kNone},
    {70, kC, Routine(&TurnRightRoutine<k1>), kNone},
    {71, kC, Routine(&TurnBackRoutine<k1>), kNone},
    {72, kC, Routine(&SetVisibleRoutine<k0>), kNone},
    {72, kL, Routine(&VisibleRoutine<k0>), kNone},
    {74, kC, Routine(&SetVisibleRoutine<k1>), kNone},
    {74, kL, Routine(&VisibleRoutine<k1>), kNone},
    {76, kC, Routine(&SetCellIconRoutine<k0, true>), kNone},
    {76, kI, Routine(&CellIconRoutine<k0, true>), kNone},
    {77, kC, Routine(&SetAngleRoutine<k0>), kNone},
    {77, kN, Routine(&AngleRoutine<k0>), kNone},
    {78, kC, Routine(&MoveXRoutine<k0>), kNone},
    {78, kN, Routine(&XRoutine<k0>), kNone},
    {79, kC, Routine(&MoveYRoutine<k0>), kNone},
    {79, kN, Routine(&YRoutine<k0>), kNone},
    {80, kC, Routine(&SetCellIconRoutine<k1, true>), kNone},
    {80, kI, Routine(&CellIconRoutine<k1, true>), kNone},
    {81, kC, Routine(&SetAngleRoutine<k1>), kNone},
    {81, kN, Routine(&AngleRoutine<k1>), kNone},
    {82, kC, Routine(&MoveXRoutine<k1>), kNone},
    {82, kN, Routine(&XRoutine<k1>), kNone},
    {83, kC, Routine(&MoveYRoutine<k1>), kNone},
    {83, kN, Routine(&YRoutine<k1>), kNone},
    {385, kC, Routine(&SetCellIconRoutine<k0, false>), kNone},
    {385, kI, Routine(&CellIconRoutine<k0, false>), kNone},
    {386, kC, Routine(&SetCellIconRoutine<k1, false>), kNone},
    {386, kI, Routine(&CellIconRoutine<k1, false>), kNone},
    {570, kC, Routine(&ScrollXRoutine), kNone},
    {571, kC, Routine(&ScrollYRoutine), kNone},
    {572, kC, Routine(&SetClipRoutine<ClipSide::kLeft>), kNone},
    {572, kN, Routine(&ClipRoutine<ClipSide::kLeft>), kNone},
    {573, kC, Routine(&SetClipRoutine<ClipSide::kBottom>), kNone},
    {573, kN, Routine(&ClipRoutine<ClipSide::kBottom>), kNone},
    {574, kC, Routine(&SetClipRoutine<ClipSide::kRight>), kNone},
    {574, kN, Routine(&ClipRoutine<ClipSide::kRight>), kNone},
    {575, kC, Routine(&SetClipRoutine<ClipSide::kTop>), kNone},
    {575, kN, Routine(&ClipRoutine<ClipSide::kTop>), kNone},
};

}  // namespace

std::span<const RoutineBinding> SpriteMotionBindings() { return kBindings; }

// A linear search that returns null when the pair is absent, as for 253 as a command. A found
// pointer refers to the constant table and stays valid for the whole run.
const SpritePropertyRoutines* FindSpritePropertyRoutines(int code, CodeType context) {
  for (const PropertyEntry& entry : kProperties) {
    if (entry.code == code && entry.context == context) return &entry.routines;
  }
  return nullptr;
}

}  // namespace kolvo
