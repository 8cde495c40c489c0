#pragma once
// From a Qt key event to the key message a Windows program gets: the
// virtual-key code, the set-1 scan code and the extended flag. Qt-free so
// that the tables can be tested without a display.
#include <cstdint>

namespace kolvo {

struct VirtualKey {
  uint32_t vk = 0;  // 0: a key the runtime has no code for
  uint32_t scan = 0;
  bool extended = false;
};

// `qt_key` is Qt::Key, `keypad` whether Qt::KeypadModifier was set, and
// `x11_keycode` the event's native scan code on X11 (the evdev code + 8), 0
// where the platform gives none. The physical key decides the scan code,
// the extended flag and which of the two Shift, Ctrl and Alt keys it was;
// the layout's key decides the code of letters, digits and the keypad.
VirtualKey TranslateQtKey(int qt_key, bool keypad, uint32_t x11_keycode);

// The key data (lParam) of a key message: repeat count 1, the scan code,
// the extended flag, Alt held (context), the previous state and the
// transition bit of a release.
intptr_t KeyData(const VirtualKey& key, bool alt_held, bool was_down, bool release);

}  // namespace kolvo
