/*
 * Turns key messages into state that programs poll or wait on, all of it kept in the global
 * Keyboard. InstallInputHooks hands the preprocessing to the message loop; from then on key
 * presses and releases update the key map and the key ring, and typed characters go into a ring of
 * their own. The waiting calls do not fetch messages themselves, so they depend on messages being
 * preprocessed during WaitTicks.
 */
#include "input/keyboard.h"

#include "base/code.h"
#include "base/number_conversion.h"
#include "input/message_loop.h"
#include "input/mouse.h"
#include "system/console.h"

namespace kolvo {

KeyboardState Keyboard;

namespace {

// One slot always stays unused, since equal positions mean empty: 21 slots hold 20 codes. This
// must match the size of InputRing::codes.
constexpr int32_t kRingSlots = kInputRingCapacity + 1;

LockKeyState& Lock(LockKey key) { return Keyboard.locks[static_cast<int>(key)]; }

// The lock key with this key code, or false.
bool LockKeyOfCode(uint32_t code, LockKey* key) {
  switch (code) {
    case kKeyNumLock: *key = LockKey::kNumLock; return true;
    case kKeyCapsLock: *key = LockKey::kCapsLock; return true;
    case kKeyScrollLock: *key = LockKey::kScrollLock; return true;
    case kKeyInsert: *key = LockKey::kInsert; return true;
    default: return false;
  }
}

// Counts a key only when its entry goes from 0 to 1, so auto-repeat does not count it twice.
// KeyTest(0) relies on held_count matching the number of marked entries.
void Mark(uint32_t code) {
  if (code < 256 && Keyboard.key_map[code] == 0) {
    Keyboard.key_map[code] = 1;
    ++Keyboard.held_count;
  }
}

// A release whose press is not in the map, for instance after WM_SETFOCUS cleared it, leaves the
// count alone instead of taking it below zero.
void Unmark(uint32_t code) {
  if (code < 256 && Keyboard.key_map[code] != 0) {
    Keyboard.key_map[code] = 0;
    --Keyboard.held_count;
  }
}

// Expects the untranslated key: right Alt still arrives here as 18, although TranslateKey makes it
// 165.
bool IsSystemMenuKey(uintptr_t virtual_key) {
  return virtual_key == kKeyAlt || virtual_key == kKeyF10;
}

bool KeyDown(const HostMessage& message) {
  const uint32_t k = TranslateKey(static_cast<uint32_t>(message.wParam), message.lParam);
  // The key that ends a pause does nothing else.
  if (PauseFlag) {
    PauseFlag = false;
    return false;
  }
  // Has to come before Mark below, which would make Ctrl look held already.
  if (k == kKeyCtrl) Keyboard.ctrl_already_held = Keyboard.key_map[kKeyCtrl] != 0;
  if (k == kKeyPause) {
    PauseFlag = true;
    return false;
  }
  LockKey lock;
  // A state the program has set but the system has not yet received must not be overwritten by the
  // system's old one.
  if (LockKeyOfCode(k, &lock) && !Lock(lock).pending) {
    Lock(lock).on = CurrentHost().IsKeyToggled(k);
  }
  // AltGr arrives as a Ctrl press followed by right Alt: the Ctrl was not
  // the user's.
  if (k == kKeyRightAlt) {
    // The empty check is needed because Take leaves codes in their slots: LastWritten could still
    // show a Ctrl that the program has already read.
    if (!Keyboard.keys.IsEmpty() && Keyboard.keys.LastWritten() == kKeyCtrl) {
      Keyboard.keys.RemoveLastWritten();
    }
    if (!Keyboard.ctrl_already_held) Unmark(kKeyCtrl);
  }
  Mark(k);
  Keyboard.keys.Put(k);
  return IsSystemMenuKey(message.wParam);
}

bool KeyUp(const HostMessage& message) {
  const uint32_t k = TranslateKey(static_cast<uint32_t>(message.wParam), message.lParam);
  Unmark(k);
  // With both Shift keys down the system may report only one release.
  if (k == kKeyShift || k == kKeyRightShift) {
    const uint32_t other = k == kKeyShift ? kKeyRightShift : kKeyShift;
    // If only the left Shift's release arrives while 161 is marked and the host reports no Shift
    // down, 161 is unmarked too. Otherwise held_count would stay above 0 and KeyTest(0) would stay
    // false.
    if (Keyboard.key_map[other] != 0 && !CurrentHost().IsKeyDown(kKeyShift)) Unmark(other);
  }
  return IsSystemMenuKey(message.wParam);
}

}  // namespace

// ---- the rings ----

void InputRing::Put(uint32_t code) {
  // With read at 0 and write at 20 the ring is full: the code goes into slot 20, write wraps to 0
  // and meets read, and read moves to 1, dropping the oldest code.
  codes[write] = code;
  write = (write + 1) % kRingSlots;
  if (write == read) read = (read + 1) % kRingSlots;
}

uint32_t InputRing::Take() {
  if (IsEmpty()) return 0;
  const uint32_t code = codes[read];
  read = (read + 1) % kRingSlots;
  return code;
}

// Adding kRingSlots - 1 steps back without going negative: from write 0 it gives slot 20.
uint32_t InputRing::LastWritten() const { return codes[(write + kRingSlots - 1) % kRingSlots]; }

void InputRing::RemoveLastWritten() {
  if (!IsEmpty()) write = (write + kRingSlots - 1) % kRingSlots;
}

uint32_t LockKeyCode(LockKey key) {
  switch (key) {
    case LockKey::kNumLock: return kKeyNumLock;
    case LockKey::kCapsLock: return kKeyCapsLock;
    case LockKey::kScrollLock: return kKeyScrollLock;
    case LockKey::kInsert: return kKeyInsert;
  }
  return 0;
}

// ---- the preprocessing ----

uint32_t TranslateKey(uint32_t virtual_key, intptr_t key_data) {
  const uint32_t scan = static_cast<uint32_t>(key_data >> 16) & 0xFF;
  if (virtual_key == kKeyShift) return scan == 0x36 ? kKeyRightShift : kKeyShift;
  if ((key_data & kKeyDataExtended) != 0) {
    switch (virtual_key) {
      case 13: return kKeyKeypadEnter;
      case kKeyCtrl: return kKeyRightCtrl;
      case kKeyAlt: return kKeyRightAlt;
      default: return virtual_key;
    }
  }
  // Not extended: the keypad's keys with Num Lock off.
  switch (virtual_key) {
    case 12: return 101;
    case 33: return 105;
    case 34: return 99;
    case 35: return 97;
    case 36: return 103;
    case 37: return 100;
    case 38: return 104;
    case 39: return 102;
    case 40: return 98;
    case 45: return 96;
    case 46: return 110;
    default: return virtual_key;
  }
}

bool PreprocessKeyMessage(const HostMessage& message) {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return KeyDown(message);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return KeyUp(message);
    case WM_CHAR:
    case WM_SYSCHAR:
      Keyboard.characters.Put(static_cast<uint32_t>(message.wParam & 0xFF));
      return false;
    case WM_SETFOCUS:
      // Keys released while another window had the focus sent no release here, so they would
      // otherwise stay held. The count must be reset together with the map.
      for (uint8_t& flag : Keyboard.key_map) flag = 0;
      Keyboard.held_count = 0;
      ReadLockKeys();
      return false;
    default:
      return false;
  }
}

bool PreprocessMessage(const HostMessage& message) {
  if (PreprocessKeyMessage(message)) return true;
  return PreprocessMouseMessage(message);
}

void InstallInputHooks() {
  LoopHooks.preprocess = PreprocessMessage;
  LoopHooks.apply_lock_keys = ApplyLockKeys;
  LoopHooks.update_mouse = UpdateMousePosition;
  ReadLockKeys();
}

// ---- lock keys ----

void SetLockKey(LockKey key, bool on) {
  // The new state is readable at once; pending shields it from ReadLockKeys and KeyDown until
  // ApplyLockKeys has written it.
  Lock(key).on = on;
  Lock(key).pending = true;
}

bool LockKeyOn(LockKey key) { return Lock(key).on; }

void ApplyLockKeys() {
  for (int k = 0; k < kLockKeyCount; ++k) {
    LockKeyState& lock = Keyboard.locks[k];
    if (!lock.pending) continue;
    CurrentHost().SetKeyToggled(LockKeyCode(static_cast<LockKey>(k)), lock.on);
    lock.pending = false;
  }
}

void ReadLockKeys() {
  for (int k = 0; k < kLockKeyCount; ++k) {
    LockKeyState& lock = Keyboard.locks[k];
    if (!lock.pending) lock.on = CurrentHost().IsKeyToggled(LockKeyCode(static_cast<LockKey>(k)));
  }
}

// ---- what programs read ----

uint32_t NextKey() { return Keyboard.keys.Take(); }

int32_t NextCharacter() {
  // Take returns 0 for an empty ring as well as for character 0, so emptiness is tested first.
  if (Keyboard.characters.IsEmpty()) return -1;
  return static_cast<int32_t>(Keyboard.characters.Take() & 0xFF);
}

uint32_t WaitForKey() {
  for (;;) {
    // The ring is checked before the stop flags, so a key already queued is still delivered during
    // a stop.
    if (!Keyboard.keys.IsEmpty()) return Keyboard.keys.Take();
    // Nobody types into the hidden window of a console program.
    if (StopFlags != 0 || Console.mode) return 0;
    WaitTicks(1);
  }
}

int32_t WaitForCharacter() {
  for (;;) {
    if (!Keyboard.characters.IsEmpty()) return NextCharacter();
    if (StopFlags != 0 || Console.mode) return -1;
    WaitTicks(1);
  }
}

void ClearKeyBuffers() {
  Keyboard.keys.Clear();
  Keyboard.characters.Clear();
}

bool KeyTest(double n) {
  const int32_t key = NumberToInt(n);
  // Pause needs its own case because KeyDown returns before marking it in the key map.
  if (key == kKeyPause) return PauseFlag;
  if (key == 0) return Keyboard.held_count == 0 && !PauseFlag;
  if (key >= 1 && key <= 255) return Keyboard.key_map[key] != 0;
  return false;
}

void ResetKeyboard() { Keyboard = KeyboardState(); }

}  // namespace kolvo
