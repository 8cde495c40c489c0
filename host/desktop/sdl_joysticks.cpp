/*
 * Opens up to four SDL joysticks on demand and reports their axis ranges and current state. Asking
 * for a stick's capabilities starts SDL's joystick subsystem the first time, refreshes the slot
 * and opens its device; reading a position only uses a device opened that way, so capabilities
 * come first. The slots hold the open handles until a stick is found detached or the object is
 * destroyed.
 */
#include "host/desktop/sdl_joysticks.h"

#include <SDL2/SDL.h>

namespace kolvo {

namespace {

SDL_Joystick* Handle(void* device) { return static_cast<SDL_Joystick*>(device); }

uint32_t RawAxis(SDL_Joystick* stick, int axis) {
  // A missing axis reads as 32768, the middle of the range; SDL's -32768..32767 is shifted to
  // 0..65535.
  if (axis >= SDL_JoystickNumAxes(stick)) return 32768;
  return static_cast<uint32_t>(SDL_JoystickGetAxis(stick, axis) + 32768);
}

}  // namespace

SdlJoysticks::~SdlJoysticks() {
  // The subsystem is given back only if its start succeeded, and after the handles that belong to
  // it are closed.
  if (!usable_) return;
  for (void*& device : devices_) {
    if (device != nullptr) SDL_JoystickClose(Handle(device));
    device = nullptr;
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void* SdlJoysticks::Device(int index) {
  if (index < 0 || index > 3) return nullptr;
  // One attempt is made for the life of the object; after a failure each later call returns null
  // without asking SDL again.
  if (!tried_) {
    tried_ = true;
    // Background input keeps a game pad working while another window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    usable_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (usable_) SDL_JoystickEventState(SDL_IGNORE);
  }
  if (!usable_) return nullptr;
  // Also notices sticks plugged in or pulled out since the last look.
  SDL_JoystickUpdate();
  // A reference into the slot, so closing and opening below update devices_ itself.
  void*& device = devices_[index];
  if (device != nullptr && !SDL_JoystickGetAttached(Handle(device))) {
    SDL_JoystickClose(Handle(device));
    device = nullptr;
  }
  if (device == nullptr && index < SDL_NumJoysticks()) device = SDL_JoystickOpen(index);
  return device;
}

bool SdlJoysticks::Capabilities(int index, JoystickCaps* caps) {
  SDL_Joystick* stick = Handle(Device(index));
  if (stick == nullptr) return false;
  // An axis the stick lacks reads as a range of one position, which gives 0.
  const int axes = SDL_JoystickNumAxes(stick);
  *caps = JoystickCaps{0, axes > 0 ? 65535u : 0u, 0, axes > 1 ? 65535u : 0u,
                       0, axes > 2 ? 65535u : 0u};
  return true;
}

bool SdlJoysticks::Position(int index, JoystickReading* reading) {
  if (index < 0 || index > 3 || devices_[index] == nullptr) return false;
  SDL_Joystick* stick = Handle(devices_[index]);
  if (!SDL_JoystickGetAttached(stick)) return false;
  reading->x = RawAxis(stick, 0);
  reading->y = RawAxis(stick, 1);
  reading->z = RawAxis(stick, 2);
  reading->buttons = 0;
  const int buttons = SDL_JoystickNumButtons(stick);
  // Button b sets bit b: buttons 0 and 2 held give 1 + 4 = 5.
  for (int b = 0; b < 4 && b < buttons; ++b) {
    if (SDL_JoystickGetButton(stick, b) != 0) reading->buttons |= 1u << b;
  }
  return true;
}

}  // namespace kolvo
