/*
 * Checks joysticks at two levels. The first tests read through JoystickAxis and JoystickButton,
 * which get their data from the current host, here a StickHost whose range and reading a test
 * changes as it goes; `queries` shows when the device was really asked. That layer keeps state
 * between calls, so ResetJoysticks gives a fresh start and JoystickTick opens a new tick. The last
 * tests parse script text and apply its events by tick through ScriptedInput.
 */
#include "input/joystick.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/input_script.h"
#include "host/headless/message_queue.h"
#include "input/message_loop.h"

namespace kolvo {
namespace {

// A joystick host whose device can be plugged, moved and pulled, and which
// counts how often it is asked.
class StickHost : public HeadlessHost {
 public:
  bool JoystickCapabilities(int index, JoystickCaps* caps) override {
    ++queries;
    if (index != 0 || !plugged) return false;
    *caps = range;
    return true;
  }
  // Not counted, so a read that asks for the capabilities and then for the position adds one to
  // `queries`.
  bool JoystickPosition(int index, JoystickReading* out) override {
    if (index != 0 || !plugged) return false;
    *out = reading;
    return true;
  }
  bool plugged = true;
  JoystickCaps range{0, 65535, 0, 65535, 0, 65535};
  JoystickReading reading{32768, 32768, 32768, 0};
  int queries = 0;
};

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJoysticks();
    SetCurrentHost(&host_);
  }
  void TearDown() override {
    ResetJoysticks();
    // The host is a member of the fixture, so the pointer to it is dropped before it is destroyed.
    SetCurrentHost(nullptr);
  }
  StickHost host_;
};

// An axis is (2 * raw - (min + max + 1)) / size, with size = max - min + 1, rounded to three
// decimals; y has its sign turned. A raw 49152 gives (98304 - 65536) / 65536 = 0.5, and 32767
// gives -2 / 65536, which rounds to 0.
TEST_F(JoystickTest, AxisValuesFollowTheRangeRule) {
  struct Case {
    JoystickCaps range;
    uint32_t raw;
    double x, y;
  };
  const std::vector<Case> cases = {
      {{0, 65535, 0, 65535, 0, 65535}, 32768, 0, 0},
      {{0, 65535, 0, 65535, 0, 65535}, 32767, 0, 0},  // -0.03 rounds to 0
      {{0, 65535, 0, 65535, 0, 65535}, 0, -1, 1},     // y grows upwards
      {{0, 65535, 0, 65535, 0, 65535}, 65535, 1, -1},
      {{0, 65535, 0, 65535, 0, 65535}, 49152, 0.5, -0.5},
      {{0, 65535, 0, 65535, 0, 65535}, 99999, 1, -1},  // clamped to the range
      {{100, 199, 100, 199, 0, 0}, 151, 0.02, -0.02},  // (302 - 300) / 100
      {{0, 1, 0, 1, 0, 1}, 1, 0, 0},                   // a range of 2 is no axis
  };
  for (const Case& c : cases) {
    // Within one tick the first reading is kept, so without this a later case would get the values
    // of the first.
    ResetJoysticks();
    host_.range = c.range;
    host_.reading = {c.raw, c.raw, c.raw, 0};
    EXPECT_DOUBLE_EQ(JoystickAxis(0, 0), c.x) << c.raw;
    EXPECT_DOUBLE_EQ(JoystickAxis(0, 1), c.y) << c.raw;
  }
}

TEST_F(JoystickTest, NumbersOutsideTheFourGiveZeroWithoutAsking) {
  // -0.6 rounds to -1 and so falls outside 0 to 3.
  for (double n : {-1.0, 4.0, 1e300, -0.6}) {
    EXPECT_EQ(JoystickAxis(n, 0), 0);
    EXPECT_FALSE(JoystickButton(n, 0));
  }
  EXPECT_EQ(host_.queries, 0);
  // 0.4 rounds to joystick 0.
  host_.reading.x = 65535;
  EXPECT_EQ(JoystickAxis(0.4, 0), 1);
}

TEST_F(JoystickTest, OneQueryATickAndTheDeadBand) {
  // Bits 1 and 3 are set, and JoystickButton counts from 0.
  host_.reading = {40000, 32768, 32768, 0b1010};
  const double first = JoystickAxis(0, 0);
  EXPECT_DOUBLE_EQ(first, 0.221);  // (80000 - 65536) / 65536 = 0.2207
  EXPECT_FALSE(JoystickButton(0, 0));
  EXPECT_TRUE(JoystickButton(0, 1));
  EXPECT_TRUE(JoystickButton(0, 3));
  EXPECT_EQ(host_.queries, 1);
  // Within the same tick the device is not asked again.
  host_.reading.x = 65535;
  EXPECT_DOUBLE_EQ(JoystickAxis(0, 0), first);
  EXPECT_EQ(host_.queries, 1);
  // Next tick: a move of 128 (65536 div 512) stays inside the dead band...
  JoystickTick();
  host_.reading.x = 40128;
  // Without the dead band 40128 would read (80256 - 65536) / 65536 = 0.2246, so 0.225. The old
  // 0.221 together with a second query shows that the device was asked and its small move held
  // back.
  EXPECT_DOUBLE_EQ(JoystickAxis(0, 0), first);
  EXPECT_EQ(host_.queries, 2);
  // ...and 129 leaves it.
  JoystickTick();
  host_.reading.x = 40129;
  EXPECT_DOUBLE_EQ(JoystickAxis(0, 0), 0.225);
}

TEST_F(JoystickTest, AFailedReadBacksOffForNinetyTicks) {
  host_.reading = {65535, 0, 65535, 1};
  EXPECT_EQ(JoystickAxis(0, 0), 1);
  host_.plugged = false;
  JoystickTick();
  EXPECT_EQ(JoystickAxis(0, 0), 0);  // unplugged: centred, no buttons
  EXPECT_FALSE(JoystickButton(0, 0));
  // Taken after the failed read, so it includes that query. The stick is back from here on, yet
  // the next 90 ticks give 0 without asking, and the 91st asks again.
  const int asked = host_.queries;
  host_.plugged = true;
  for (int tick = 0; tick < 90; ++tick) {
    JoystickTick();
    EXPECT_EQ(JoystickAxis(0, 0), 0) << tick;
  }
  EXPECT_EQ(host_.queries, asked);
  JoystickTick();
  EXPECT_EQ(JoystickAxis(0, 0), 1);
  EXPECT_EQ(host_.queries, asked + 1);
}

TEST(ScriptedJoystickTest, LinesPlugMoveAndPressByTick) {
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("0 joystick 2 plug\n"
                               "3 joystick 2 axis y 0\n"
                               "3 joystick 2 button 4 down\n"
                               "5 joystick 2 button 4 up\n"
                               "5 joystick 2 axis z 0x10\n"
                               "8 joystick 2 unplug\n",
                               &events, &error))
      << error;
  ScriptedInput input(std::move(events));
  MessageQueue queue;
  EXPECT_FALSE(input.Joystick(2).plugged);
  input.Deliver(0, queue);
  EXPECT_TRUE(input.Joystick(2).plugged);
  EXPECT_EQ(input.Joystick(2).axis[1], 32768u);  // a new stick is centred
  // Deliver applies what is due up to the given tick, so 4 brings the two lines of tick 3.
  input.Deliver(4, queue);
  EXPECT_EQ(input.Joystick(2).axis[1], 0u);
  // Script buttons count from 1: button 4 is bit 3, which is 8.
  EXPECT_EQ(input.Joystick(2).buttons, 8u);
  input.Deliver(5, queue);
  EXPECT_EQ(input.Joystick(2).buttons, 0u);
  EXPECT_EQ(input.Joystick(2).axis[2], 16u);
  input.Deliver(8, queue);
  EXPECT_FALSE(input.Joystick(2).plugged);
  EXPECT_EQ(input.Joystick(2).axis[2], 32768u);
  EXPECT_FALSE(input.Joystick(0).plugged);
}

TEST(ScriptedJoystickTest, BadLinesAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 joystick 4 plug", "line 1: bad joystick number \"4\" (0..3)"},
      {"1 joystick 0 axis w 5", "line 1: expected x, y or z, found \"w\""},
      {"1 joystick 0 axis x 65536", "line 1: bad axis position \"65536\" (0..65535)"},
      {"1 joystick 0 button 0 down", "line 1: bad joystick button \"0\" (1..4)"},
      {"1 joystick 0 button 1 held", "line 1: expected down or up, found \"held\""},
      {"1 joystick 0 plug now", "line 1: expected \"TICK joystick N plug|unplug"},
      {"1 joystick 0", "line 1: expected \"TICK joystick N plug|unplug"},
  };
  for (const auto& [text, message] : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(text, &events, &error)) << text;
    // This rfind can match at position 0 alone, so the expected text is a prefix; the last two
    // cases stop before the end of the usage message.
    EXPECT_EQ(error.rfind(message, 0), 0u) << text << "\ngave: " << error;
  }
}

}  // namespace
}  // namespace kolvo
