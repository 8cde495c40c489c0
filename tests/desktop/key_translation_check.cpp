/*
 * Checks how a Qt key becomes a virtual key, a scan code and an extended flag, and how these are
 * packed with state flags into the lParam of a key message. The first table gives a native X11
 * keycode with each key and covers cases where Qt's key alone is ambiguous, such as left and right
 * Shift. The second has keycode 0 or one out of range, so the translation must work from Qt's key
 * and the keypad flag. The KeyData test builds its keys by hand and does not depend on the
 * translation.
 */
#include "host/desktop/key_translation.h"

#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

namespace kolvo {
namespace {

// The tables fill this by position, so a change in the order of fields must be made in each row
// too.
struct KeyCase {
  const char* what;
  int qt_key;
  // Separates keys that share a Qt key: Key_Up gives scan code 0x48 either way, but is extended
  // only when this is false.
  bool keypad;
  uint32_t x11_keycode;  // evdev + 8; 0: no native code
  uint32_t vk;
  uint32_t scan;
  bool extended;
};

TEST(TranslateQtKeyTest, PhysicalKeysGiveScanCodeAndExtendedFlag) {
  const KeyCase cases[] = {
      {"A", Qt::Key_A, false, 38, 65, 0x1E, false},
      {"Esc", Qt::Key_Escape, false, 9, 27, 0x01, false},
      {"main Enter", Qt::Key_Return, false, 36, 13, 0x1C, false},
      {"keypad Enter", Qt::Key_Enter, true, 104, 13, 0x1C, true},
      {"left Shift", Qt::Key_Shift, false, 50, 16, 0x2A, false},
      // Right Shift differs only by its scan code (the keyboard code turns 0x36 into 161).
      {"right Shift", Qt::Key_Shift, false, 62, 16, 0x36, false},
      {"left Ctrl", Qt::Key_Control, false, 37, 17, 0x1D, false},
      {"right Ctrl", Qt::Key_Control, false, 105, 17, 0x1D, true},
      {"right Alt", Qt::Key_Alt, false, 108, 18, 0x38, true},
      {"AltGr", Qt::Key_AltGr, false, 108, 18, 0x38, true},
      // The cursor block is extended; the keypad with Num Lock off is not.
      {"cursor Up", Qt::Key_Up, false, 111, 38, 0x48, true},
      {"keypad 8, Num Lock off", Qt::Key_Up, true, 80, 38, 0x48, false},
      {"keypad 8, Num Lock on", Qt::Key_8, true, 80, 104, 0x48, false},
      {"keypad 5, Num Lock off", Qt::Key_Clear, true, 84, 12, 0x4C, false},
      {"Delete", Qt::Key_Delete, false, 119, 46, 0x53, true},
      {"keypad Delete", Qt::Key_Delete, true, 91, 46, 0x53, false},
      {"keypad divide", Qt::Key_Slash, true, 106, 111, 0x35, true},
      {"keypad times", Qt::Key_Asterisk, true, 63, 106, 0x37, false},
      {"Num Lock", Qt::Key_NumLock, false, 77, 144, 0x45, true},
      {"Pause", Qt::Key_Pause, false, 127, 19, 0x45, false},
      {"F10", Qt::Key_F10, false, 76, 121, 0x44, false},
      {"F12", Qt::Key_F12, false, 96, 123, 0x58, false},
      // Punctuation is named by its position, whatever Shift made of it.
      {"Shift+1", Qt::Key_Exclam, false, 10, 49, 0x02, false},
      {"Shift+semicolon", Qt::Key_Colon, false, 47, 186, 0x27, false},
      {"grave", Qt::Key_QuoteLeft, false, 49, 192, 0x29, false},
      {"Windows key", Qt::Key_Meta, false, 133, 91, 0x5B, true},
      // A German layout's Z sits where the US layout has Y: letters follow the layout.
      {"German Z", Qt::Key_Z, false, 29, 90, 0x15, false},
  };
  // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
  for (const KeyCase& c : cases) {
    const VirtualKey key = TranslateQtKey(c.qt_key, c.keypad, c.x11_keycode);
    EXPECT_EQ(key.vk, c.vk) << c.what;
    EXPECT_EQ(key.scan, c.scan) << c.what;
    EXPECT_EQ(key.extended, c.extended) << c.what;
  }
}

TEST(TranslateQtKeyTest, WithoutNativeCodesTheUsKeyboardIsAssumed) {
  // A key with no translation, such as Key_VolumeUp, must come back as all zeros.
  const KeyCase cases[] = {
      {"Q", Qt::Key_Q, false, 0, 81, 0x10, false},
      {"0", Qt::Key_0, false, 0, 48, 0x0B, false},
      {"keypad 0", Qt::Key_0, true, 0, 96, 0x52, false},
      {"keypad Enter", Qt::Key_Enter, true, 0, 13, 0x1C, true},
      {"Home", Qt::Key_Home, false, 0, 36, 0x47, true},
      {"keypad Home", Qt::Key_Home, true, 0, 36, 0x47, false},
      {"keypad plus", Qt::Key_Plus, true, 0, 107, 0x4E, false},
      {"plus", Qt::Key_Plus, false, 0, 187, 0x0D, false},
      {"Tab", Qt::Key_Backtab, false, 0, 9, 0x0F, false},
      {"unknown", Qt::Key_VolumeUp, false, 0, 0, 0, false},
      // A native code outside the table falls back to Qt's key.
      {"out of range", Qt::Key_Space, false, 300, 32, 0x39, false},
  };
  for (const KeyCase& c : cases) {
    const VirtualKey key = TranslateQtKey(c.qt_key, c.keypad, c.x11_keycode);
    EXPECT_EQ(key.vk, c.vk) << c.what;
    EXPECT_EQ(key.scan, c.scan) << c.what;
    EXPECT_EQ(key.extended, c.extended) << c.what;
  }
}

// For 0x1C the base is 1 + (0x1C << 16) + (1 << 24) = 0x011C0001. The three flags then add
// 0x20000000, 0x40000000 and 0x80000000 in argument order, so the last two together give
// 0xC11C0001.
TEST(KeyDataTest, PacksRepeatScanExtendedContextAndTransition) {
  const VirtualKey enter{13, 0x1C, true};
  EXPECT_EQ(KeyData(enter, false, false, false), intptr_t{0x011C0001});
  EXPECT_EQ(KeyData(enter, true, false, false), intptr_t{0x211C0001});
  EXPECT_EQ(KeyData(enter, false, true, false), intptr_t{0x411C0001});
  EXPECT_EQ(KeyData(enter, false, true, true), intptr_t{0xC11C0001});
  // Bits 16..23 are the scan code alone.
  const VirtualKey shift{16, 0x36, false};
  EXPECT_EQ((KeyData(shift, false, false, false) >> 16) & 0xFF, 0x36);
}

}  // namespace
}  // namespace kolvo
