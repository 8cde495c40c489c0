#pragma once
// Joysticks 0 to 3: three axes from -1 to +1 in steps of 0.001 and four
// buttons. Each is asked at most once a tick; a failed read backs off for
// 90 ticks, and small movements inside the dead band keep the last value.
#include <array>
#include <cstdint>

namespace kolvo {

constexpr int kJoystickCount = 4;
constexpr int32_t kJoystickRetryTicks = 90;
// Far from any real position, so that the first reading is always taken.
constexpr int32_t kJoystickNoPosition = static_cast<int32_t>(0x80200000u);

struct JoystickState {
  bool read_this_tick = false;
  int32_t retry_countdown = -1;
  std::array<int32_t, 3> last_raw{kJoystickNoPosition, kJoystickNoPosition, kJoystickNoPosition};
  std::array<double, 3> axis{0, 0, 0};  // x, y, z
  std::array<bool, 4> button{false, false, false, false};
};

extern std::array<JoystickState, kJoystickCount> Joysticks;

// Asks the host for joystick n (0..3) unless it was asked this tick or is
// backing off.
void ReadJoystick(int n);

// The joystick tick: clears the read flags and counts the back-offs down.
void JoystickTick();

// Registers the tick; the first read does it.
void InstallJoysticks();

// Back to the initial state (tests).
void ResetJoysticks();

// The stored values after a read; a number outside 0..3 gives 0 or false
// without touching any joystick. `axis` is 0, 1, 2 for x, y, z; `button`
// is 0..3 for buttons 1..4.
double JoystickAxis(double number, int axis);
bool JoystickButton(double number, int button);

}  // namespace kolvo
