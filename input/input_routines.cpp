// The element routines of the keyboard and the mouse.
#include "base/code.h"
#include "input/input_bindings.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "values/icon_value.h"
#include "values/text_value.h"

namespace kolvo {
namespace {

using namespace binding_contexts;
// A value-initialized Routine that fills the last field of every row in both tables below.
constexpr Routine kNone{};

// ---- keyboard ----

double NextKeyRoutine() { return NextKey(); }
double WaitKeyRoutine() { return WaitForKey(); }
// Waits exactly as WaitKeyRoutine does and also takes the key out of the ring, but drops its code,
// so a later read does not see that key again.
void WaitKeyCommand() { WaitForKey(); }
void WaitCharacterCommand() { WaitForCharacter(); }

// Only a negative code means "no character", because 0 is a code the ring can hold: -1 gives the
// empty text, while 0 and 65 each give a text of one character. The narrowing cast loses nothing,
// since NextCharacter has already masked the code to 0..255.
void CharacterText(int32_t character, TextValue& result) {
  if (character < 0) {
    result.ResetToEmpty();
  } else {
    result = TextValue::FromCharacter(static_cast<uint8_t>(character));
  }
}
void WaitCharacterRoutine(TextValue& result) { CharacterText(WaitForCharacter(), result); }
void NextCharacterRoutine(TextValue& result) { CharacterText(NextCharacter(), result); }

void ClearKeysRoutine() { ClearKeyBuffers(); }
uint8_t KeyTestRoutine() { return KeyTest(EvaluateNumber()) ? 1 : 0; }

// The lock key is a template argument because the routines in the table take no key parameter;
// each instantiation is a separate function with its key built in.
template <LockKey kKey>
uint8_t LockKeyRoutine() {
  return LockKeyOn(kKey) ? 1 : 0;
}
template <LockKey kKey>
void SetLockKeyRoutine() {
  // This changes only the stored state, so LockKeyRoutine reports the new value at once, while the
  // system gets it when ApplyLockKeys next runs.
  SetLockKey(kKey, EvaluateLogic() != 0);
}

// A number may appear twice with different second fields, which then tell the rows apart: 347
// either waits and returns nothing or waits and returns the key code, and 354 either sets Num Lock
// or reads it.
constexpr RoutineBinding kKeyboardBindings[] = {
    {124, kL, Routine(&KeyTestRoutine), kNone},
    {125, kN, Routine(&NextKeyRoutine), kNone},
    {126, kT, Routine(&NextCharacterRoutine), kNone},
    {347, kC, Routine(&WaitKeyCommand), kNone},
    {347, kN, Routine(&WaitKeyRoutine), kNone},
    {348, kC, Routine(&WaitCharacterCommand), kNone},
    {348, kT, Routine(&WaitCharacterRoutine), kNone},
    {354, kC, Routine(&SetLockKeyRoutine<LockKey::kNumLock>), kNone},
    {354, kL, Routine(&LockKeyRoutine<LockKey::kNumLock>), kNone},
    {355, kC, Routine(&SetLockKeyRoutine<LockKey::kCapsLock>), kNone},
    {355, kL, Routine(&LockKeyRoutine<LockKey::kCapsLock>), kNone},
    {356, kC, Routine(&SetLockKeyRoutine<LockKey::kScrollLock>), kNone},
    {356, kL, Routine(&LockKeyRoutine<LockKey::kScrollLock>), kNone},
    {357, kC, Routine(&SetLockKeyRoutine<LockKey::kInsert>), kNone},
    {357, kL, Routine(&LockKeyRoutine<LockKey::kInsert>), kNone},
    {639, kC, Routine(&ClearKeysRoutine), kNone},
};

// ---- mouse ----

uint8_t LeftHeldRoutine() { return Mouse.left_held ? 1 : 0; }
// Reading the flag does not clear it, so repeated calls agree until the mouse state changes.
uint8_t RightHeldRoutine() { return Mouse.right_held ? 1 : 0; }
uint8_t LeftClickRoutine() { return TakeLeftClick() ? 1 : 0; }
uint8_t RightClickRoutine() { return TakeRightClick() ? 1 : 0; }
uint8_t LeftDoubleClickRoutine() { return TakeLeftDoubleClick() ? 1 : 0; }
uint8_t RightDoubleClickRoutine() { return TakeRightDoubleClick() ? 1 : 0; }

// x, y, width, height.
uint8_t MouseInAreaRoutine() {
  // Each value gets its own statement because C++ leaves the evaluation order of function
  // arguments unspecified; nested in the call below, x and height could be swapped.
  const double x = EvaluateNumber();
  const double y = EvaluateNumber();
  const double width = EvaluateNumber();
  const double height = EvaluateNumber();
  return MouseInArea(x, y, width, height) ? 1 : 0;
}

double MouseXRoutine() { return Mouse.x; }
double MouseYRoutine() { return Mouse.y; }
void SetMouseXRoutine() { SetMouseX(EvaluateNumber()); }
void SetMouseYRoutine() { SetMouseY(EvaluateNumber()); }

// icon, x, y, width, height.
void CursorAreaRoutine() {
  IconValue icon;
  // The icon comes first in the argument order, so it has to be evaluated before the four numbers.
  EvaluateIcon(icon);
  const double x = EvaluateNumber();
  const double y = EvaluateNumber();
  const double width = EvaluateNumber();
  const double height = EvaluateNumber();
  AddCursorArea(icon, x, y, width, height);
}

// Whether the mouse is over a window object (740) comes with the window objects.
constexpr RoutineBinding kMouseBindings[] = {
    {235, kL, Routine(&LeftHeldRoutine), kNone},
    {236, kL, Routine(&RightHeldRoutine), kNone},
    {237, kC, Routine(&SetMouseXRoutine), kNone},
    {237, kN, Routine(&MouseXRoutine), kNone},
    {238, kC, Routine(&SetMouseYRoutine), kNone},
    {238, kN, Routine(&MouseYRoutine), kNone},
    {358, kL, Routine(&LeftClickRoutine), kNone},
    {359, kL, Routine(&RightClickRoutine), kNone},
    {360, kL, Routine(&LeftDoubleClickRoutine), kNone},
    {361, kL, Routine(&RightDoubleClickRoutine), kNone},
    {362, kL, Routine(&MouseInAreaRoutine), kNone},
    {404, kC, Routine(&CursorAreaRoutine), kNone},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run, and
// its length follows the table when rows are added.
std::span<const RoutineBinding> KeyboardBindings() { return kKeyboardBindings; }
std::span<const RoutineBinding> MouseBindings() { return kMouseBindings; }

}  // namespace kolvo
