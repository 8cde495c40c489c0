#pragma once
// The keyboard as programs see it: a ring of key codes (virtual keys, with
// the keypad and the right-hand modifiers told apart), a ring of typed
// characters, the map of keys held, and the four lock keys. Everything is
// fed by the preprocessing of the key messages that the pump takes from the
// queue, before they are dispatched.
#include <cstdint>

#include "host/host.h"

namespace kolvo {

// Key codes that the preprocessing treats specially.
constexpr uint32_t kKeyShift = 16;
constexpr uint32_t kKeyCtrl = 17;
constexpr uint32_t kKeyAlt = 18;
constexpr uint32_t kKeyPause = 19;
constexpr uint32_t kKeyCapsLock = 20;
constexpr uint32_t kKeyInsert = 45;
constexpr uint32_t kKeyF10 = 121;
constexpr uint32_t kKeyNumLock = 144;
constexpr uint32_t kKeyScrollLock = 145;
constexpr uint32_t kKeyRightShift = 161;
constexpr uint32_t kKeyRightCtrl = 163;
constexpr uint32_t kKeyRightAlt = 165;  // also AltGr
constexpr uint32_t kKeyKeypadEnter = 173;

// A ring of codes: empty when the read and write positions are equal; a
// write into a full ring drops the oldest entry, so it keeps the latest 20.
constexpr int32_t kInputRingCapacity = 20;
struct InputRing {
  uint32_t codes[kInputRingCapacity + 1] = {};
  int32_t write = 0;
  int32_t read = 0;

  bool IsEmpty() const { return write == read; }
  void Put(uint32_t code);
  // 0 when empty.
  uint32_t Take();
  // The entry written last (callers check IsEmpty), and its removal.
  uint32_t LastWritten() const;
  void RemoveLastWritten();
  void Clear() { write = read = 0; }
};

enum class LockKey : uint8_t { kNumLock, kCapsLock, kScrollLock, kInsert };
constexpr int kLockKeyCount = 4;
uint32_t LockKeyCode(LockKey key);

struct LockKeyState {
  bool on = false;
  // Set by the program; the next pump writes it to the system.
  bool pending = false;
};

struct KeyboardState {
  InputRing keys;
  InputRing characters;  // low byte of each entry: the character
  uint8_t key_map[256] = {};
  int32_t held_count = 0;
  // Whether Ctrl was held before its latest press (AltGr sends a false one).
  bool ctrl_already_held = false;
  LockKeyState locks[kLockKeyCount];
};
extern KeyboardState Keyboard;

// The key code of a key message: extended Enter, Ctrl and Alt become 173,
// 163, 165; the keypad's navigation keys (not extended) become their digit
// codes; Shift becomes 161 for the right key (scan code 0x36).
uint32_t TranslateKey(uint32_t virtual_key, intptr_t key_data);

// WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR and
// the main window's WM_SETFOCUS; true when the message is consumed (Alt and
// F10, so that no system menu opens).
bool PreprocessKeyMessage(const HostMessage& message);

// Keyboard and mouse preprocessing of every message the pump takes; true
// when consumed. The message loop calls it before dispatching.
bool PreprocessMessage(const HostMessage& message);

// Installs the preprocessing, the lock keys' update and the mouse position
// update into the message loop and reads the lock keys from the system.
void InstallInputHooks();

// ---- lock keys ----
// Program-set states are written to the system by the next pump.
void SetLockKey(LockKey key, bool on);
bool LockKeyOn(LockKey key);
void ApplyLockKeys();
// Reads the toggle states from the system, except those pending.
void ReadLockKeys();

// ---- what programs read ----
// 0 when the ring is empty.
uint32_t NextKey();
// The next character code, or -1 when none.
int32_t NextCharacter();
// Wait one tick at a time for a key or a character; 0 (or -1 for a
// character) when a stop flag ends the wait, or at once in console mode
// with an empty ring.
uint32_t WaitForKey();
int32_t WaitForCharacter();
void ClearKeyBuffers();
// n rounded: 19 the pause flag; 0 no key held and not paused; 1..255 that
// key held; anything else false.
bool KeyTest(double n);

// Everything back to the start (tests).
void ResetKeyboard();

}  // namespace kolvo
