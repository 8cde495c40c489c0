/*
 * Turns a Qt key event into the virtual-key code, scan code and extended flag of a Windows key
 * message, and packs them into the message's key data. A key is looked at in two ways: FromQtKey
 * goes by the Qt key code, as if typed on a US keyboard, and kPhysical goes by the key's position.
 * TranslateQtKey starts from the physical entry where there is one and takes the layout's
 * virtual-key code for letters and keypad keys. The tables are constants, so no state passes from
 * one key to the next.
 */
#include "host/desktop/key_translation.h"

#include <QtCore/qnamespace.h>

namespace kolvo {

namespace {

// A scan of 0 marks a slot that no key was set for; TranslateQtKey then falls back to the Qt view.
// For keys marked keypad, vk is only a fallback, since Num Lock changes their meaning.
struct PhysicalKey {
  uint8_t scan;
  bool extended;
  uint8_t vk;  // the code on a US layout with Num Lock on
  bool keypad;
};

// Indexed by the evdev code (X11 keycode - 8). Evdev codes below 0x59 are
// the set-1 scan codes; the keys that need an E0 prefix come further up.
constexpr int kEvdevKeys = 128;
struct PhysicalTable {
  PhysicalKey keys[kEvdevKeys] = {};
  constexpr void Set(int evdev, uint8_t scan, bool extended, uint8_t vk, bool keypad = false) {
    keys[evdev] = PhysicalKey{scan, extended, vk, keypad};
  }
};

// Runs at compile time, because kPhysical is constexpr: a Set with an index outside 0..127 stops
// the build instead of writing past the array.
constexpr PhysicalTable MakePhysicalTable() {
  PhysicalTable t;
  t.Set(1, 0x01, false, 27);
  const uint8_t digits[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
  for (int i = 0; i < 10; ++i) t.Set(2 + i, static_cast<uint8_t>(0x02 + i), false, digits[i]);
  t.Set(12, 0x0C, false, 189);
  t.Set(13, 0x0D, false, 187);
  t.Set(14, 0x0E, false, 8);
  t.Set(15, 0x0F, false, 9);
  const char* top = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) t.Set(16 + i, static_cast<uint8_t>(0x10 + i), false, top[i]);
  t.Set(26, 0x1A, false, 219);
  t.Set(27, 0x1B, false, 221);
  t.Set(28, 0x1C, false, 13);
  t.Set(29, 0x1D, false, 17);
  const char* middle = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) t.Set(30 + i, static_cast<uint8_t>(0x1E + i), false, middle[i]);
  t.Set(39, 0x27, false, 186);
  t.Set(40, 0x28, false, 222);
  t.Set(41, 0x29, false, 192);
  t.Set(42, 0x2A, false, 16);
  t.Set(43, 0x2B, false, 220);
  const char* bottom = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) t.Set(44 + i, static_cast<uint8_t>(0x2C + i), false, bottom[i]);
  t.Set(51, 0x33, false, 188);
  t.Set(52, 0x34, false, 190);
  t.Set(53, 0x35, false, 191);
  t.Set(54, 0x36, false, 16);
  t.Set(55, 0x37, false, 106, true);
  t.Set(56, 0x38, false, 18);
  t.Set(57, 0x39, false, 32);
  t.Set(58, 0x3A, false, 20);
  // F1 to F10 are consecutive: i = 9 gives evdev 68, scan 0x44 and code 121. F11 and F12 do not
  // continue the run and are set at 87 and 88.
  for (int i = 0; i < 10; ++i) t.Set(59 + i, static_cast<uint8_t>(0x3B + i), false, static_cast<uint8_t>(112 + i));
  // Num Lock and Pause share scan 0x45; only the extended flag, true here and false at 119, tells
  // them apart.
  t.Set(69, 0x45, true, 144);
  t.Set(70, 0x46, false, 145);
  t.Set(71, 0x47, false, 103, true);
  t.Set(72, 0x48, false, 104, true);
  t.Set(73, 0x49, false, 105, true);
  t.Set(74, 0x4A, false, 109, true);
  t.Set(75, 0x4B, false, 100, true);
  t.Set(76, 0x4C, false, 101, true);
  t.Set(77, 0x4D, false, 102, true);
  t.Set(78, 0x4E, false, 107, true);
  t.Set(79, 0x4F, false, 97, true);
  t.Set(80, 0x50, false, 98, true);
  t.Set(81, 0x51, false, 99, true);
  t.Set(82, 0x52, false, 96, true);
  t.Set(83, 0x53, false, 110, true);
  t.Set(86, 0x56, false, 226);
  t.Set(87, 0x57, false, 122);
  t.Set(88, 0x58, false, 123);
  // The keypad's Enter has the scan 0x1C of the main Enter at 28, and right Ctrl the 0x1D of left
  // Ctrl at 29; the extended flag carries the difference.
  t.Set(96, 0x1C, true, 13, true);
  t.Set(97, 0x1D, true, 17);
  t.Set(98, 0x35, true, 111, true);
  t.Set(99, 0x37, true, 44);
  t.Set(100, 0x38, true, 18);
  t.Set(102, 0x47, true, 36);
  t.Set(103, 0x48, true, 38);
  t.Set(104, 0x49, true, 33);
  t.Set(105, 0x4B, true, 37);
  t.Set(106, 0x4D, true, 39);
  t.Set(107, 0x4F, true, 35);
  t.Set(108, 0x50, true, 40);
  t.Set(109, 0x51, true, 34);
  t.Set(110, 0x52, true, 45);
  t.Set(111, 0x53, true, 46);
  t.Set(119, 0x45, false, 19);
  t.Set(125, 0x5B, true, 91);
  t.Set(126, 0x5C, true, 92);
  t.Set(127, 0x5D, true, 93);
  return t;
}

constexpr PhysicalTable kPhysical = MakePhysicalTable();

// Indexed by letter, not by position: the scan code of the place where a US keyboard has that
// letter, so B (index 1) is 0x30.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
constexpr uint8_t kKeypadDigitScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                          0x4C, 0x4D, 0x47, 0x48, 0x49};

VirtualKey Key(uint32_t vk, uint32_t scan, bool extended = false) {
  return VirtualKey{vk, scan, extended};
}

// The key from Qt's view alone, with the scan code of a US keyboard.
VirtualKey FromQtKey(int key, bool keypad) {
  // Qt's letter codes equal the capital ASCII letters, which are the virtual-key codes too, so the
  // value passes through unchanged.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    return Key(static_cast<uint32_t>(key), kLetterScan[key - Qt::Key_A]);
  }
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    const int d = key - Qt::Key_0;
    if (keypad) return Key(static_cast<uint32_t>(96 + d), kKeypadDigitScan[d]);
    // Zero comes after 9 on the row and can't follow the 0x01 + d rule: 9 gives 0x0A, but 0 needs
    // 0x0B.
    return Key(static_cast<uint32_t>(key), d == 0 ? 0x0B : static_cast<uint32_t>(0x01 + d));
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
    const int n = key - Qt::Key_F1;
    uint32_t scan = 0;
    if (n < 10) scan = static_cast<uint32_t>(0x3B + n);
    if (n == 10) scan = 0x57;
    if (n == 11) scan = 0x58;
    return Key(static_cast<uint32_t>(112 + n), scan);
  }
  switch (key) {
    // The navigation block; the same keys of the keypad (Num Lock off) are
    // not extended.
    case Qt::Key_Home: return Key(36, 0x47, !keypad);
    case Qt::Key_End: return Key(35, 0x4F, !keypad);
    case Qt::Key_Left: return Key(37, 0x4B, !keypad);
    case Qt::Key_Up: return Key(38, 0x48, !keypad);
    case Qt::Key_Right: return Key(39, 0x4D, !keypad);
    case Qt::Key_Down: return Key(40, 0x50, !keypad);
    case Qt::Key_PageUp: return Key(33, 0x49, !keypad);
    case Qt::Key_PageDown: return Key(34, 0x51, !keypad);
    case Qt::Key_Insert: return Key(45, 0x52, !keypad);
    case Qt::Key_Delete: return Key(46, 0x53, !keypad);
    // Clear is what the keypad's 5 sends with Num Lock off, hence that key's scan code.
    case Qt::Key_Clear: return Key(12, 0x4C);
    case Qt::Key_Return: return Key(13, 0x1C);
    case Qt::Key_Enter: return Key(13, 0x1C, true);
    case Qt::Key_Escape: return Key(27, 0x01);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key(9, 0x0F);
    case Qt::Key_Backspace: return Key(8, 0x0E);
    case Qt::Key_Space: return Key(32, 0x39);
    case Qt::Key_Shift: return Key(16, 0x2A);
    case Qt::Key_Control: return Key(17, 0x1D);
    case Qt::Key_Alt: return Key(18, 0x38);
    case Qt::Key_AltGr: return Key(18, 0x38, true);
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return Key(91, 0x5B, true);
    case Qt::Key_Super_R: return Key(92, 0x5C, true);
    case Qt::Key_Menu: return Key(93, 0x5D, true);
    case Qt::Key_CapsLock: return Key(20, 0x3A);
    case Qt::Key_NumLock: return Key(144, 0x45, true);
    case Qt::Key_ScrollLock: return Key(145, 0x46);
    case Qt::Key_Pause: return Key(19, 0x45);
    case Qt::Key_Print: return Key(44, 0x37, true);
    // Without the keypad modifier these characters belong to main keys of a US keyboard: * is
    // Shift+8 and becomes '8', + becomes 187, the code of the = key.
    case Qt::Key_Asterisk: return keypad ? Key(106, 0x37) : Key('8', 0x09);
    case Qt::Key_Plus: return keypad ? Key(107, 0x4E) : Key(187, 0x0D);
    case Qt::Key_Minus: return keypad ? Key(109, 0x4A) : Key(189, 0x0C);
    case Qt::Key_Slash: return keypad ? Key(111, 0x35, true) : Key(191, 0x35);
    case Qt::Key_Period: return keypad ? Key(110, 0x53) : Key(190, 0x34);
    case Qt::Key_Comma: return keypad ? Key(110, 0x53) : Key(188, 0x33);
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return Key(192, 0x29);
    case Qt::Key_Underscore: return Key(189, 0x0C);
    case Qt::Key_Equal: return Key(187, 0x0D);
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return Key(219, 0x1A);
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return Key(221, 0x1B);
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return Key(220, 0x2B);
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return Key(186, 0x27);
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return Key(222, 0x28);
    case Qt::Key_Less: return Key(188, 0x33);
    case Qt::Key_Greater: return Key(190, 0x34);
    case Qt::Key_Question: return Key(191, 0x35);
    // Shifted digits keep their digit's code.
    case Qt::Key_Exclam: return Key('1', 0x02);
    case Qt::Key_At: return Key('2', 0x03);
    case Qt::Key_NumberSign: return Key('3', 0x04);
    case Qt::Key_Dollar: return Key('4', 0x05);
    case Qt::Key_Percent: return Key('5', 0x06);
    case Qt::Key_AsciiCircum: return Key('6', 0x07);
    case Qt::Key_Ampersand: return Key('7', 0x08);
    case Qt::Key_ParenLeft: return Key('9', 0x0A);
    case Qt::Key_ParenRight: return Key('0', 0x0B);
    default: return Key(0, 0);
  }
}

}  // namespace

VirtualKey TranslateQtKey(int qt_key, bool keypad, uint32_t x11_keycode) {
  const VirtualKey layout = FromQtKey(qt_key, keypad);
  // The table covers X11 keycodes 8 to 135. Anything outside, including the 0 of a platform
  // without native codes, keeps the Qt view, as does an empty slot below.
  if (x11_keycode < 8 || x11_keycode - 8 >= static_cast<uint32_t>(kEvdevKeys)) return layout;
  const PhysicalKey& physical = kPhysical.keys[x11_keycode - 8];
  if (physical.scan == 0) return layout;
  VirtualKey key{physical.vk, physical.scan, physical.extended};
  // Letters follow the layout, and the keypad keys Num Lock; the rest (the
  // digit row, punctuation, modifiers) is named by its position.
  const bool letter = qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z;
  // On a German layout the key at evdev 44 is Y: the scan stays 0x2C while vk changes from 'Z' to
  // 'Y'. Keypad 7 with Num Lock off arrives as Key_Home, so its 103 becomes 36. If FromQtKey found
  // no code, the physical one stays.
  if ((letter || physical.keypad) && layout.vk != 0) key.vk = layout.vk;
  return key;
}

intptr_t KeyData(const VirtualKey& key, bool alt_held, bool was_down, bool release) {
  // Pressing A (scan 0x1E) gives 0x001E0001 and releasing it 0xC01E0001; a release sets bit 30
  // whatever was_down says, as the key was down until then. Building the value in 64 unsigned bits
  // keeps bit 31 from being extended as a sign where intptr_t has 64 bits.
  uint64_t data = 1;
  data |= uint64_t{key.scan & 0xFF} << 16;
  if (key.extended) data |= uint64_t{1} << 24;
  if (alt_held) data |= uint64_t{1} << 29;
  if (was_down || release) data |= uint64_t{1} << 30;
  if (release) data |= uint64_t{1} << 31;
  return static_cast<intptr_t>(data);
}

}  // namespace kolvo
