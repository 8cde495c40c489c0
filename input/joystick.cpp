#include "input/joystick.h"

#include <cmath>

#include "base/code.h"
#include "base/number_conversion.h"
#include "host/host.h"
#include "input/input_bindings.h"
#include "input/message_loop.h"

namespace kolvo {

std::array<JoystickState, kJoystickCount> Joysticks;

namespace {

// One axis of a reading: the value moves only when the position leaves the
// dead band of range div 512 around the last accepted one. y grows upwards.
void UpdateAxis(JoystickState& stick, int axis, uint32_t min, uint32_t max, uint32_t raw) {
  const int64_t m = min;
  const int64_t big_m = max;
  const int64_t range = big_m - m + 1;
  if (range <= 2) {
    stick.axis[axis] = 0;
    return;
  }
  int64_t p = raw;
  if (p < m) p = m;
  if (p > big_m) p = big_m;
  const int64_t band = range / 512;
  const int64_t last = stick.last_raw[axis];
  if (!(p - last > band || last - p > band)) return;
  stick.last_raw[axis] = static_cast<int32_t>(p);
  const int64_t twice = axis == 1 ? m + big_m - 2 * p + 1 : 2 * p - m - big_m - 1;
  const double scaled = 1000.0 * static_cast<double>(twice) / static_cast<double>(range);
  // Whole thousandths, so that a centred stick reads +0, never -0.
  stick.axis[axis] = static_cast<double>(static_cast<int64_t>(std::nearbyint(scaled))) / 1000.0;
}

// A failed read also forgets the last positions: otherwise a stick held
// still while it was away would read centred until it moved.
void ClearReading(JoystickState& stick) {
  stick.last_raw = {kJoystickNoPosition, kJoystickNoPosition, kJoystickNoPosition};
  stick.axis = {0, 0, 0};
  stick.button = {false, false, false, false};
}

bool tick_installed = false;

int StickNumber(double number) {
  const int32_t n = NumberToInt(number);
  return n >= 0 && n < kJoystickCount ? n : -1;
}

}  // namespace

void ReadJoystick(int n) {
  // The tick matters only once a joystick has been asked for.
  if (!tick_installed) InstallJoysticks();
  JoystickState& stick = Joysticks[n];
  if (stick.read_this_tick) return;
  stick.read_this_tick = true;
  if (stick.retry_countdown >= 0) return;
  Host& host = CurrentHost();
  JoystickCaps caps;
  JoystickReading reading;
  if (!host.JoystickCapabilities(n, &caps) || !host.JoystickPosition(n, &reading)) {
    ClearReading(stick);
    stick.retry_countdown = kJoystickRetryTicks;
    return;
  }
  UpdateAxis(stick, 0, caps.x_min, caps.x_max, reading.x);
  UpdateAxis(stick, 1, caps.y_min, caps.y_max, reading.y);
  UpdateAxis(stick, 2, caps.z_min, caps.z_max, reading.z);
  for (int b = 0; b < 4; ++b) stick.button[b] = (reading.buttons >> b & 1) != 0;
}

void JoystickTick() {
  for (JoystickState& stick : Joysticks) {
    stick.read_this_tick = false;
    --stick.retry_countdown;
    // Keeps a long idle run from wrapping the countdown.
    if (stick.retry_countdown < -1) stick.retry_countdown = -1;
  }
}

void InstallJoysticks() {
  RegisterTickService(TickStage::kJoysticks, JoystickTick);
  tick_installed = true;
}

void ResetJoysticks() {
  Joysticks = {};
  UnregisterTickService(TickStage::kJoysticks, JoystickTick);
  tick_installed = false;
}

double JoystickAxis(double number, int axis) {
  const int n = StickNumber(number);
  if (n < 0) return 0;
  ReadJoystick(n);
  return Joysticks[n].axis[axis];
}

bool JoystickButton(double number, int button) {
  const int n = StickNumber(number);
  if (n < 0) return false;
  ReadJoystick(n);
  return Joysticks[n].button[button];
}

namespace {

constexpr CodeType kN = CodeType::kNumber;
constexpr CodeType kL = CodeType::kLogic;
constexpr Routine kNone{};

template <int kAxis>
double AxisRoutine() {
  return JoystickAxis(EvaluateNumber(), kAxis);
}

template <int kButton>
uint8_t ButtonRoutine() {
  return JoystickButton(EvaluateNumber(), kButton) ? 1 : 0;
}

constexpr RoutineBinding kBindings[] = {
    {585, kN, Routine(AxisRoutine<0>), kNone},   {586, kN, Routine(AxisRoutine<1>), kNone},
    {587, kN, Routine(AxisRoutine<2>), kNone},   {588, kL, Routine(ButtonRoutine<0>), kNone},
    {589, kL, Routine(ButtonRoutine<1>), kNone}, {590, kL, Routine(ButtonRoutine<2>), kNone},
    {591, kL, Routine(ButtonRoutine<3>), kNone},
};

}  // namespace

std::span<const RoutineBinding> JoystickBindings() { return kBindings; }

}  // namespace kolvo
