#pragma once
// Joysticks 0 to 3 of the desktop host through SDL2's joystick subsystem,
// in the order SDL lists them; axes 0, 1, 2 become x, y, z on 0..65535 and
// buttons 0 to 3 the four buttons. Polled only: SDL's events are ignored.
#include "host/host.h"

namespace kolvo {

class SdlJoysticks {
 public:
  SdlJoysticks() = default;
  ~SdlJoysticks();
  SdlJoysticks(const SdlJoysticks&) = delete;
  SdlJoysticks& operator=(const SdlJoysticks&) = delete;

  bool Capabilities(int index, JoystickCaps* caps);
  bool Position(int index, JoystickReading* reading);

 private:
  // The open device of `index` after a fresh look at what is plugged in;
  // null when there is none.
  void* Device(int index);

  bool tried_ = false;
  bool usable_ = false;
  void* devices_[4] = {};
};

}  // namespace kolvo
