/*
 * Checks how sprites walk, turn, cycle phases and join or leave the moving and standing lists,
 * with a headless host supplying virtual ticks. The fixture rebuilds the program stacks, screen
 * and message loop, which are global; a typical test then adds a sprite, gives it a target and
 * calls Tick, reading the entry afterwards. Many table tests call SetUp again for each row so that
 * no sprite or list carries over. Later tests reach the same state through element routines looked
 * up by code and context, so they cover the bindings too. Positions are in tiles of 32 pixels, and
 * y grows upward.
 */
#include "display/sprite_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "base/memory_manager.h"
#include "display/frame_buffer.h"
#include "values/palette.h"
#include "display/renderer.h"
#include "display/sprite_bindings.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "tests/functions/code_builder.h"
#include "values/empty_values.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

using test::Code;
using test::Element;
using test::Num;

constexpr double kPi = std::numbers::pi;

// Global set-up that GoogleTest runs once before the first test, so the fixture can clear the
// stacks and screen per test without rebuilding these tables.
class TablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Memory comes first, and ASSERT_TRUE leaves SetUp on failure, so none of the builders below
    // runs without it.
    ASSERT_TRUE(memory::Initialise());
    BuildStdPalette();
    BuildIndexToColorTable();
    BuildShadeTable();
    CreateSharedEmptyValues();
  }
};
// The initialiser registers the environment before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TablesEnvironment);

// Filled by position in the tables below, so the field order matters: {5, 1, 2} means five phases,
// one direction and two rest phases, with the default delay and steps. Phases below `rest` are
// shown standing, the others walking. `steps` is the number of steps per tile.
struct SpriteShape {
  int32_t phases = 1;
  int32_t directions = 1;
  int32_t rest = 1;
  int32_t delay = 55;
  double steps = 8.0;
};

SpriteValue MakeSprite(const SpriteShape& shape) {
  SpriteValue value(shape.phases, shape.directions);
  SpriteBody& body = value.MutableBody();
  body.rest_phases = shape.rest;
  body.delay = shape.delay;
  body.steps = shape.steps;
  return value;
}

// A 6 x 5 scene with the two predefined sprites, a timer that ticks in
// virtual time, and the motion steps registered with the message loop.
class SpriteMotionTest : public ::testing::Test {
 protected:
  // Also called directly by table tests in the middle of a test, so it must bring every piece of
  // global state it relies on back to the start, whatever the previous row left behind.
  void SetUp() override {
    ClearProgramStacks();
    ReleaseScreen();
    ResetSpriteMotion();
    ResetMessageLoop();
    StopFlags = 0;
    RunOptions options;
    options.ticks = 100000;
    host_ = std::make_unique<HeadlessHost>(options);
    // Assigning host_ destroys the host of an earlier SetUp, so the current host has to be pointed
    // at the new one before the timer or the message loop is used.
    SetCurrentHost(host_.get());
    host_->SetTimer(kProgramTimerId, 55);
    // The map is pushed before the screen is set up, and the icon tests read it back as map 0. Its
    // columns run from 0 to 5 and its rows from 0 to 4.
    Stacks.maps.PushValue(MapValue(6, 5));
    SetupScreen();
    // These two entries are the ones addressed as kFirstSprite and kSecondSprite, so they go in
    // before any sprite a test adds.
    Stacks.sprites.PushNew();
    Stacks.sprites.PushNew();
    InstallSpriteMotion();
  }
  // Detaches the host while it still exists, as host_ is destroyed only with the fixture.
  // PauseFlag is cleared here because SetUp does not touch it; a flag left on would keep the
  // sprites of later tests from moving.
  void TearDown() override {
    SetCurrentHost(nullptr);
    StopFlags = 0;
    PauseFlag = false;
  }

  // A visible sprite standing at (x, y).
  int32_t AddSprite(const SpriteShape& shape, double x = 1, double y = 1) {
    const int32_t index = Stacks.sprites.PushValue(SpriteEntry(MakeSprite(shape)));
    // Placed while still hidden, so the move takes effect at once. Made visible first, the sprite
    // would start walking to (x, y) and the test would begin with a walk under way.
    MoveTo(index, x, y);
    SetVisible(index, true);
    return index;
  }
  SpriteEntry& Sprite(int32_t index) { return *Stacks.sprites.At(index); }

  // Ticks until the sprite has stopped moving; the tick of the arrival.
  int TicksToArrive(int32_t index, int limit = 200) {
    for (int tick = 1; tick <= limit; ++tick) {
      Tick();
      if (!Sprite(index).moving) return tick;
    }
    // No arrival within the limit; -1 cannot be mistaken for a tick, since counting starts at 1.
    return -1;
  }

  std::unique_ptr<HeadlessHost> host_;
};

// ---- timing ------------------------------------------------------------------------

TEST(PhaseTicksTest, DelayToTicks) {
  // The change from one count to the next falls below the middle of the 55 ms period's upper half,
  // not at .5: 32 / 55 = 0.58 still gives 0, and 33 / 55 = 0.6 gives 1. The second boundary
  // repeats this at 87 and 88.
  struct Case {
    int32_t delay;
    int32_t ticks;
  };
  for (const Case& c : {Case{0, 0}, Case{32, 0}, Case{33, 1}, Case{55, 1}, Case{87, 1},
                        Case{88, 2}, Case{110, 2}, Case{165, 3}, Case{3600000, 65454}}) {
    EXPECT_EQ(PhaseTicks(c.delay), c.ticks) << c.delay;
  }
}

// A walk of n steps changes steps_left n + 1 times: n steps down to 0, then the arrival, which
// sets it to -1. The step count is distance times steps per tile, rounded, with a minimum of 1:
// 0.02 x 8 = 0.16 still gives one step.
TEST_F(SpriteMotionTest, WalkTakesOneTickPerStepPlusTheArrival) {
  struct Case {
    int32_t delay;
    double steps;
    double dx, dy;
    int step_interval;  // ticks between two steps
    int step_count;
  };
  const Case cases[] = {
      {55, 8, 1, 0, 1, 8},    // the default: one tile in 9 ticks
      {32, 8, 1, 0, 1, 8},    // timer 0: still a step every tick
      {0, 8, 0, -1, 1, 8},
      {110, 8, 1, 0, 2, 8},   // a step every second tick
      {165, 8, -1, 0, 3, 8},
      {55, 4, 2, 0, 1, 8},
      {55, 8, 0.5, 0, 1, 4},
      {55, 8, 1, 1, 1, 11},   // 8 x sqrt 2 rounded
      {55, 8, 0.02, 0, 1, 1}, // under half a step: still one step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " steps " << c.steps << " to +("
                                    << c.dx << ", " << c.dy << ")");
    // Starts each row from an empty scene; the sprites and lists of the row before would otherwise
    // still be there.
    SetUp();
    const int32_t s = AddSprite({1, 1, 1, c.delay, c.steps}, 2, 2);
    MoveTo(s, 2 + c.dx, 2 + c.dy);
    EXPECT_EQ(Sprite(s).steps_left, c.step_count);
    std::vector<int> step_ticks;
    int arrival = -1;
    int32_t steps_left = Sprite(s).steps_left;
    for (int tick = 1; tick <= 100 && arrival < 0; ++tick) {
      Tick();
      // Records the tick of each change, the arrival's step from 0 to -1 included, which is why
      // the expected list has one entry more than step_count.
      if (Sprite(s).steps_left != steps_left) step_ticks.push_back(tick);
      steps_left = Sprite(s).steps_left;
      if (!Sprite(s).moving) arrival = tick;
    }
    std::vector<int> expected;
    // The first step falls on tick 1 whatever the delay, and only the later ones are spaced out.
    // With delay 110 the interval is 2, so the changes come at 1, 3, 5 and so on, with the arrival
    // at 1 + 8 x 2 = 17.
    for (int k = 0; k <= c.step_count; ++k) expected.push_back(1 + k * c.step_interval);
    EXPECT_EQ(step_ticks, expected);
    EXPECT_EQ(arrival, expected.back());
    EXPECT_DOUBLE_EQ(Sprite(s).current_x, 2 + c.dx);
    EXPECT_DOUBLE_EQ(Sprite(s).current_y, 2 + c.dy);
    EXPECT_EQ(Sprite(s).pixel_x, std::lround(32 * (2 + c.dx)));
    EXPECT_EQ(Sprite(s).steps_left, -1);
    EXPECT_TRUE(MovingList().empty());
  }
}

TEST_F(SpriteMotionTest, EachStepMovesByAnEqualShareAndRoundsThePixels) {
  struct Case {
    double steps;
    double dx, dy;
    std::vector<int32_t> pixel_x;  // after each step
    std::vector<int32_t> pixel_y;
  };
  const Case cases[] = {
      // Half a tile in 4 steps of (0.075, 0.1): 34.4, 36.8, 39.2, 41.6 and 35.2, 38.4, ...
      {8, 0.3, 0.4, {34, 37, 39, 42}, {35, 38, 42, 45}},
      // Steps of 1/64 tile: half pixels round to even.
      {64, 3.0 / 64, 0, {32, 33, 34}, {32, 32, 32}},
  };
  for (const Case& c : cases) {
    SetUp();
    const int32_t s = AddSprite({1, 1, 1, 55, c.steps}, 1, 1);
    MoveTo(s, 1 + c.dx, 1 + c.dy);
    ASSERT_EQ(Sprite(s).steps_left, static_cast<int32_t>(c.pixel_x.size()));
    // Clears the marks made while the sprite was placed, so that the dirty check after the first
    // step can only see what that step marked.
    std::memset(Screen.dirty, 0, static_cast<size_t>(Screen.tile_count()));
    for (size_t k = 0; k < c.pixel_x.size(); ++k) {
      Tick();
      EXPECT_NEAR(Sprite(s).current_x, 1 + c.dx * (k + 1) / c.pixel_x.size(), 1e-12) << k;
      EXPECT_EQ(Sprite(s).pixel_x, c.pixel_x[k]) << k;
      EXPECT_EQ(Sprite(s).pixel_y, c.pixel_y[k]) << k;
      if (k == 0) {
        // The place it left is recomposed and the sprite drawn anew.
        EXPECT_EQ(Screen.DirtyAt(1, 1), 1);
        bool listed = false;
        for (const DrawListEntry& entry : DrawList()) listed |= entry.sprite == s;
        EXPECT_TRUE(listed);
      }
    }
    // The last step reaches the target but does not end the walk: the sprite counts as moving
    // until one more tick handles the arrival.
    EXPECT_EQ(Sprite(s).steps_left, 0);
    EXPECT_TRUE(Sprite(s).moving);
  }
}

// Paused ticks leave both the position and the step timing alone. After five of them the walk
// still needs its full 8 steps and the arrival, 9 ticks in all.
TEST_F(SpriteMotionTest, NothingMovesWhilePaused) {
  const int32_t s = AddSprite({}, 1, 1);
  MoveTo(s, 2, 1);
  PauseFlag = true;
  for (int k = 0; k < 5; ++k) Tick();
  EXPECT_EQ(Sprite(s).steps_left, 8);
  EXPECT_DOUBLE_EQ(Sprite(s).current_x, 1);
  PauseFlag = false;
  EXPECT_EQ(TicksToArrive(s), 9);
}

// ---- MoveTo ---------------------------------------------------------------------------

TEST_F(SpriteMotionTest, DirectionFollowsTheWayToTheTarget) {
  // The direction is the angle of the way divided by the sector size, rounded with halves to even
  // and wrapped into 0 to directions - 1. For (-1, -2) with 16 directions the angle is about
  // -116.6 degrees; over 22.5 that is -5.18, so -5, which wraps to 11.
  struct Case {
    int32_t directions;
    double dx, dy;
    int32_t direction;
  };
  const Case cases[] = {
      {8, 1, 1, 1},  {8, 1, 0, 0},  {8, -1, 0, 4}, {8, 0, -1, 6}, {8, 1, -1, 7},
      {4, 1, -1, 0},  // -0.5 sectors rounds to even: 0
      {4, -1, 1, 2},  // 1.5 sectors rounds to even: 2
      {6, 0, 1, 2},   // 1.5 again
      {1, -3, 2, 0},  {16, -1, -2, 11},
  };
  for (const Case& c : cases) {
    SetUp();
    const int32_t s = AddSprite({1, c.directions}, 2, 2);
    MoveTo(s, 2 + c.dx, 2 + c.dy);
    EXPECT_EQ(Sprite(s).direction, c.direction) << c.directions << ": " << c.dx << ", " << c.dy;
    // The stored angle is that of the chosen direction, not of the exact way to the target.
    EXPECT_DOUBLE_EQ(Sprite(s).angle, c.direction * 2 * kPi / c.directions);
  }
}

// Without being visible there is no walk: the target becomes the current position in the same
// call, no tick is needed and the moving list stays empty. The pixels follow at once, 2.5 x 32 =
// 80 and 1.25 x 32 = 40.
TEST_F(SpriteMotionTest, AHiddenSpriteIsPlacedAtOnce) {
  const int32_t s = Stacks.sprites.PushValue(SpriteEntry(MakeSprite({})));
  MoveTo(s, 2.5, 1.25);
  EXPECT_FALSE(Sprite(s).moving);
  EXPECT_DOUBLE_EQ(Sprite(s).current_x, 2.5);
  EXPECT_EQ(Sprite(s).pixel_x, 80);
  EXPECT_EQ(Sprite(s).pixel_y, 40);
  EXPECT_TRUE(MovingList().empty());
}

// Two ways for a visible sprite to arrive inside MoveTo itself: zero steps per tile, and a target
// that rounds to the pixel the sprite already stands on. Both leave steps_left at -1 and the
// moving list empty.
TEST_F(SpriteMotionTest, NoStepsPerTileJumpsAndTheSamePixelArrivesAtOnce) {
  const int32_t jumper = AddSprite({3, 1, 2, 55, 0.0}, 1, 1);
  MoveTo(jumper, 4, 3);
  EXPECT_FALSE(Sprite(jumper).moving);
  EXPECT_EQ(Sprite(jumper).steps_left, -1);
  EXPECT_EQ(Sprite(jumper).pixel_x, 128);
  EXPECT_EQ(Sprite(jumper).pixel_y, 96);
  EXPECT_TRUE(MovingList().empty());

  // Within half a pixel of where it stands: there already, even mid-walk.
  const int32_t walker = AddSprite({}, 1, 1);
  MoveTo(walker, 2, 1);
  Tick();
  ASSERT_TRUE(Sprite(walker).moving);
  const int32_t pixel = Sprite(walker).pixel_x;
  // After one step the sprite is at 1.125, pixel 36. The new target 1.135 is 36.32 pixels, which
  // rounds to 36 again, so the walk ends here. The exact target is still stored, not the pixel's
  // position.
  MoveTo(walker, pixel / 32.0 + 0.01, 1);
  EXPECT_FALSE(Sprite(walker).moving);
  EXPECT_EQ(Sprite(walker).steps_left, -1);
  EXPECT_DOUBLE_EQ(Sprite(walker).current_x, pixel / 32.0 + 0.01);
  EXPECT_TRUE(MovingList().empty());
}

// Hiding finishes the walk in one go: the position jumps to the target and a walking phase is
// replaced by a rest phase. With two rest phases a visible sprite would now join the standing
// list, but a hidden one stays out of it.
TEST_F(SpriteMotionTest, HidingAWalkingSpritePlacesItAtItsTarget) {
  const int32_t s = AddSprite({5, 1, 2}, 1, 1);
  MoveTo(s, 3, 2);
  Tick();
  Tick();
  ASSERT_TRUE(Sprite(s).moving);
  ASSERT_GE(Sprite(s).phase, 2);
  SetVisible(s, false);
  EXPECT_FALSE(Sprite(s).moving);
  EXPECT_DOUBLE_EQ(Sprite(s).current_x, 3);
  EXPECT_DOUBLE_EQ(Sprite(s).current_y, 2);
  EXPECT_EQ(Sprite(s).pixel_x, 96);
  EXPECT_EQ(Sprite(s).pixel_y, 64);
  EXPECT_LT(Sprite(s).phase, 2);
  EXPECT_TRUE(MovingList().empty());
  EXPECT_TRUE(StandingList().empty());
  for (int32_t visible : VisibleList()) EXPECT_NE(visible, s);
}

// ---- phases -----------------------------------------------------------------------------

TEST_F(SpriteMotionTest, WalkingCyclesTheWalkingPhasesAndArrivesAtARestPhase) {
  // With R rest phases the walking phases run from R to the last one and wrap back to R. The
  // arrival takes (phase + 1) mod R: in the first row the eighth step shows 3, and 4 mod 2 = 0.
  // When every phase is a rest phase, the walk cycles through all of them.
  struct Case {
    int32_t phases;
    int32_t rest;
    std::vector<int32_t> after_each_tick;  // 8 steps and the arrival
  };
  const Case cases[] = {
      {5, 2, {2, 3, 4, 2, 3, 4, 2, 3, 0}},
      {4, 1, {1, 2, 3, 1, 2, 3, 1, 2, 0}},
      {3, 3, {1, 2, 0, 1, 2, 0, 1, 2, 0}},  // no walking phases
      {1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phases << " phases, " << c.rest << " at rest");
    SetUp();
    const int32_t s = AddSprite({c.phases, 1, c.rest}, 1, 1);
    MoveTo(s, 2, 1);
    std::vector<int32_t> phases;
    for (int k = 0; k < 9; ++k) {
      Tick();
      phases.push_back(Sprite(s).phase);
    }
    EXPECT_EQ(phases, c.after_each_tick);
    EXPECT_FALSE(Sprite(s).moving);
  }
}

// A standing sprite waits a full delay before its first change, unlike a walking one, which steps
// on the first tick: with delay 110 the phase changes on ticks 2, 4 and 6. A delay of 10 counts as
// 0 ticks, yet the phase still changes on every tick.
TEST_F(SpriteMotionTest, StandingSpritesCycleTheirRestPhases) {
  struct Case {
    int32_t delay;
    std::vector<int32_t> after_each_tick;
  };
  const Case cases[] = {
      {55, {1, 2, 0, 1, 2, 0}},
      {110, {0, 1, 1, 2, 2, 0}},
      {10, {1, 2, 0, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    SetUp();
    const int32_t s = AddSprite({4, 1, 3, c.delay}, 1, 1);
    ASSERT_EQ(StandingList().size(), 1u);
    std::vector<int32_t> phases;
    for (size_t k = 0; k < c.after_each_tick.size(); ++k) {
      Tick();
      phases.push_back(Sprite(s).phase);
    }
    EXPECT_EQ(phases, c.after_each_tick) << "delay " << c.delay;
  }
  // One rest phase: nothing to animate.
  SetUp();
  AddSprite({4, 1, 1}, 1, 1);
  EXPECT_TRUE(StandingList().empty());
}

// Arrival and the standing pass happen in the same tick. If that pass already counted, the sprite
// would show phase 1 right away; instead the arrival phase, (3 + 1) mod 2 = 0, stays for one full
// delay.
TEST_F(SpriteMotionTest, AfterArrivalTheFirstStandingPassOnlyStartsTheTimer) {
  const int32_t s = AddSprite({4, 1, 2}, 1, 1);
  MoveTo(s, 2, 1);
  EXPECT_TRUE(StandingList().empty());
  for (int k = 0; k < 8; ++k) Tick();
  ASSERT_TRUE(Sprite(s).moving);
  Tick();  // the arrival, then the standing pass that starts the timer
  EXPECT_FALSE(Sprite(s).moving);
  ASSERT_EQ(StandingList().size(), 1u);
  EXPECT_TRUE(Sprite(s).in_standing_list);
  EXPECT_EQ(Sprite(s).phase, 0);
  Tick();
  EXPECT_EQ(Sprite(s).phase, 1);
  Tick();
  EXPECT_EQ(Sprite(s).phase, 0);
  // Starting to walk leaves the standing list.
  MoveTo(s, 3, 1);
  EXPECT_TRUE(StandingList().empty());
  EXPECT_FALSE(Sprite(s).in_standing_list);
}

TEST_F(SpriteMotionTest, APendingPhaseIsShownAtTheNextChange) {
  // While walking: the next step takes it instead of the next walking phase.
  const int32_t walker = AddSprite({6, 1, 2}, 1, 1);
  MoveTo(walker, 2, 1);
  SetPendingPhase(walker, 4.6);  // rounded: 5
  // NextPhase only reports the pending phase; it is used up when a tick shows it, which sets
  // pending_phase back to -1.
  EXPECT_EQ(NextPhase(Sprite(walker)), 5);
  Tick();
  EXPECT_EQ(Sprite(walker).phase, 5);
  EXPECT_EQ(Sprite(walker).pending_phase, -1);
  Tick();
  EXPECT_EQ(Sprite(walker).phase, 2);  // wraps to the first walking phase
  // On arrival.
  SetPendingPhase(walker, 3);
  for (int k = 0; k < 6; ++k) Tick();
  SetPendingPhase(walker, 1);
  Tick();
  ASSERT_FALSE(Sprite(walker).moving);
  EXPECT_EQ(Sprite(walker).phase, 1);
  // Beyond the phases, or negative: not a phase at all.
  SetPendingPhase(walker, 6);
  // The sprite stands at phase 1 of two rest phases, so with the pending value ignored the
  // ordinary rule applies: (1 + 1) mod 2 = 0. The negative value below gives the same.
  EXPECT_EQ(NextPhase(Sprite(walker)), 0);
  SetPendingPhase(walker, -3);
  EXPECT_EQ(NextPhase(Sprite(walker)), 0);
}

// Works on entries outside the stacks, as NextPhase depends only on the entry passed in. The state
// picks the rule: standing and about to arrive (moving with steps_left 0) both stay within the
// rest phases, while steps still to make lead into the walking phases.
TEST_F(SpriteMotionTest, NextPhaseByState) {
  struct Case {
    bool moving;
    int32_t steps_left;
    int32_t phase;
    int32_t next;
  };
  // Six phases, two at rest.
  const Case cases[] = {
      {false, -1, 0, 1}, {false, -1, 1, 0}, {false, -1, 4, 1},  // standing: (phase + 1) mod R
      {true, 0, 1, 0},   {true, 0, 4, 1},   {true, 0, 3, 0},    // about to arrive
      {true, 3, 1, 2},   {true, 3, 4, 5},   {true, 3, 5, 2},    // walking
  };
  for (const Case& c : cases) {
    SpriteEntry entry(MakeSprite({6, 1, 2}));
    entry.moving = c.moving;
    entry.steps_left = c.steps_left;
    entry.phase = c.phase;
    EXPECT_EQ(NextPhase(entry), c.next) << c.moving << " " << c.steps_left << " " << c.phase;
  }
  // One rest phase is a case of its own: a standing sprite keeps its phase, even 2, where (2 + 1)
  // mod 1 would give 0. Walking, 2 is the last of three phases and wraps to 1, the first walking
  // phase.
  SpriteEntry single(MakeSprite({3, 1, 1}));
  single.phase = 2;
  EXPECT_EQ(NextPhase(single), 2);
  single.moving = true;
  single.steps_left = 2;
  EXPECT_EQ(NextPhase(single), 1);
}

// The corrections apply in order: a walking phase moves by the change in rest phases, then a phase
// past the end becomes the first walking one, then 0 if that does not exist either. In the first
// row 3 + (3 - 2) = 4 is within six phases and stays.
TEST_F(SpriteMotionTest, AnotherSpriteValueKeepsThePhaseMeaningful) {
  struct Case {
    SpriteShape old_shape;
    SpriteShape new_shape;
    int32_t phase;
    int32_t expected;
  };
  const Case cases[] = {
      {{5, 1, 2}, {6, 1, 3}, 3, 4},  // a walking phase shifts with the rest phases
      {{5, 1, 2}, {4, 1, 2}, 4, 2},  // and beyond the phases becomes the first walking one
      {{5, 1, 2}, {3, 1, 1}, 1, 0},  // a rest phase beyond the new rest phases
      {{5, 1, 2}, {5, 1, 3}, 1, 1},
      {{3, 1, 1}, {2, 1, 2}, 2, 0},  // shifted to 3, then 2, then beyond the phases
  };
  for (const Case& c : cases) {
    SetUp();
    const int32_t s = AddSprite(c.old_shape, 1, 1);
    // Set directly, so the row can start from a given phase without ticking the sprite there.
    Sprite(s).phase = c.phase;
    SetSpriteValue(s, MakeSprite(c.new_shape));
    EXPECT_EQ(Sprite(s).phase, c.expected) << c.phase;
  }

  // The angle is quantised again for the new directions; the standing list
  // follows the rest phases.
  SetUp();
  const int32_t s = AddSprite({4, 8, 2}, 1, 1);
  SetAngle(s, kPi / 2);
  ASSERT_EQ(Sprite(s).direction, 2);
  ASSERT_EQ(StandingList().size(), 1u);
  SetSpriteValue(s, MakeSprite({4, 4, 1}));
  // The angle pi/2 stays the same while its number changes: it is sector 2 of 8 but sector 1 of 4.
  EXPECT_EQ(Sprite(s).direction, 1);
  EXPECT_DOUBLE_EQ(Sprite(s).angle, kPi / 2);
  // The new value has a single rest phase, so the sprite leaves the list; the next value has three
  // and brings it back, without any tick in between.
  EXPECT_TRUE(StandingList().empty());
  SetSpriteValue(s, MakeSprite({4, 2, 3}));
  EXPECT_EQ(Sprite(s).direction, 0);  // pi/2 over pi: half a sector, rounded to even
  EXPECT_EQ(StandingList().size(), 1u);
}

// SetAngle keeps only the nearest direction, so reading the angle back rarely gives what was set.
// With 8 directions, 1.0 / (pi/4) = 1.27 rounds to sector 1 and pi/4 is stored. Negative angles
// and those past a full turn wrap into the range from 0 to below 2 pi.
TEST_F(SpriteMotionTest, AnglesAreStoredQuantised) {
  struct Case {
    int32_t directions;
    double angle;
    double stored;
  };
  const Case cases[] = {
      {8, 1.0, kPi / 4},   {8, -kPi / 4, 7 * kPi / 4}, {8, 9 * kPi / 4, kPi / 4},
      {4, 3.0, kPi},       {1, 2.0, 0.0},               {3, 2.0, 2 * kPi / 3},
  };
  for (const Case& c : cases) {
    SetUp();
    const int32_t s = AddSprite({1, c.directions}, 1, 1);
    SetAngle(s, c.angle);
    EXPECT_NEAR(Sprite(s).angle, c.stored, 1e-12) << c.directions << " " << c.angle;
  }
}

// ---- lists --------------------------------------------------------------------------------

TEST_F(SpriteMotionTest, AWalkerWhoseVariableIsGoneIsDropped) {
  // The moving list holds indices, so an entry can outlive its variable. The next tick must drop
  // such an index and still make the step of the other sprite, whose steps_left goes from 8 to 7.
  const int32_t kept = AddSprite({}, 1, 1);
  const int32_t local = AddSprite({}, 2, 2);
  MoveTo(kept, 2, 1);
  MoveTo(local, 3, 3);
  ASSERT_EQ(MovingList().size(), 2u);
  Stacks.sprites.Delete(1);  // the frame that held `local` is popped
  Tick();
  ASSERT_EQ(MovingList().size(), 1u);
  EXPECT_EQ(MovingList()[0], kept);
  EXPECT_EQ(Sprite(kept).steps_left, 7);
  // A fresh variable in the same place does not walk.
  Stacks.sprites.PushNew();
  // Had the old index stayed in the list, it would now point at the new variable and walk it.
  Tick();
  EXPECT_EQ(MovingList().size(), 1u);
  EXPECT_FALSE(Sprite(local).moving);
}

// ---- element routines ------------------------------------------------------------------------

const RoutineBinding& Binding(int code, CodeType context) {
  // The context is part of the key because one code can have several routines: 76 is both a
  // command that sets an icon and an expression that reads one.
  for (const RoutineBinding& binding : SpriteMotionBindings()) {
    if (binding.code == code && binding.context == context) return binding;
  }
  ADD_FAILURE() << "no binding " << code;
  // Static because the function returns a reference, which must stay valid after a failed lookup.
  static const RoutineBinding none{};
  return none;
}

Element Bound(int code, CodeType context, std::vector<Element> operands = {}) {
  Element element(Binding(code, context).routine);
  element.operands = std::move(operands);
  return element;
}

// Builds an element for one of a property's routines, chosen by how the variable is addressed. p1
// locates the sprite and p2 the list descriptor; the calls for plain variables pass -1 for p2.
Element Property(int code, CodeType context, VariableForm form, int32_t p1, int32_t p2,
                 std::vector<Element> operands = {}) {
  const SpritePropertyRoutines* routines = FindSpritePropertyRoutines(code, context);
  // EXPECT_NE records the failure but carries on, so the null pointer is checked again below
  // before it is used.
  EXPECT_NE(routines, nullptr) << code;
  Element element(routines != nullptr ? routines->forms[static_cast<int>(form)] : Routine(),
                  p1, p2);
  element.operands = std::move(operands);
  return element;
}

TEST_F(SpriteMotionTest, PropertiesAddressTheirSpriteInEveryForm) {
  const int32_t s = AddSprite({1, 8}, 1, 1);
  // Global: entry p1. Setting the angle 1.0 reads back as pi/4.
  Code(Property(252, CodeType::kCommand, VariableForm::kGlobal, s, -1, {Num(1.0)})).Command();
  EXPECT_NEAR(Code(Property(252, CodeType::kNumber, VariableForm::kGlobal, s, -1)).Number(),
              kPi / 4, 1e-12);
  // Local: entry length - p1.
  const int32_t local_offset = Stacks.sprites.length() - s;
  Code(Property(250, CodeType::kCommand, VariableForm::kLocal, local_offset, -1, {Num(3.0)}))
      .Command();
  EXPECT_DOUBLE_EQ(Sprite(s).target_x, 3.0);
  EXPECT_DOUBLE_EQ(Sprite(s).target_y, 1.0);
  EXPECT_EQ(Code(Property(253, CodeType::kLogic, VariableForm::kLocal, local_offset, -1)).Logic(),
            1);

  // A global list of two with step 1: each access uses one element, then the next.
  const int32_t first = AddSprite({}, 4, 1);
  AddSprite({}, 5, 2);
  // The descriptor's index advances with each access and wraps after two elements, so the three
  // reads give 4, 5 and 4 and leave it on the second element. That is why the write below lands on
  // `first + 1` and brings the index back to 0.
  const int32_t descriptor = Stacks.lists.PushValue(ListDescriptor{0, 2, 1, 0});
  const Element read_x =
      Property(250, CodeType::kNumber, VariableForm::kGlobalListElement, first, descriptor);
  EXPECT_DOUBLE_EQ(Code(read_x).Number(), 4.0);
  EXPECT_DOUBLE_EQ(Code(read_x).Number(), 5.0);
  EXPECT_DOUBLE_EQ(Code(read_x).Number(), 4.0);
  // A local list element: the descriptor counted from the top as well.
  Code(Property(251, CodeType::kCommand, VariableForm::kLocalListElement,
                Stacks.sprites.length() - first, Stacks.lists.length() - descriptor, {Num(3.0)}))
      .Command();
  EXPECT_DOUBLE_EQ(Sprite(first + 1).target_y, 3.0);
  EXPECT_EQ(Stacks.lists.Get(descriptor).index, 0);

  // Visibility and the sprite value.
  Code(Property(254, CodeType::kCommand, VariableForm::kGlobal, s, -1, {test::Bool(false)}))
      .Command();
  EXPECT_FALSE(Sprite(s).visible);
  EXPECT_EQ(Code(Property(254, CodeType::kLogic, VariableForm::kGlobal, s, -1)).Logic(), 0);
  const SpriteValue other = MakeSprite({2, 4});
  Code(Property(49, CodeType::kCommand, VariableForm::kGlobal, s, -1, {test::Sprite(other)}))
      .Command();
  EXPECT_TRUE(Sprite(s).value.SameBody(other));
  EXPECT_EQ(Sprite(s).direction, 0);  // pi/4 in four directions: half a sector, to even

  // Out of range: reads give the empty entry's values, writes do nothing.
  EXPECT_EQ(Code(Property(250, CodeType::kNumber, VariableForm::kGlobal, 999, -1)).Number(), 0);
  Code(Property(250, CodeType::kCommand, VariableForm::kGlobal, -5, -1, {Num(1)})).Command();
}

TEST_F(SpriteMotionTest, TheIndicatorShowsAboveMinusOne) {
  const int32_t s = AddSprite({}, 1, 1);
  const auto set = [&](double value) {
    Code(Property(637, CodeType::kCommand, VariableForm::kGlobal, s, -1, {Num(value)})).Command();
  };
  // Clears the marks left by placing the sprite, so that the first check shows an unchanged value
  // marks nothing and the second that a real change does.
  std::memset(Screen.dirty, 0, static_cast<size_t>(Screen.tile_count()));
  set(-1);  // unchanged: nothing is marked
  EXPECT_FALSE(Sprite(s).indicator_on);
  EXPECT_EQ(Screen.DirtyAt(1, 1), 0);
  set(0.3);
  EXPECT_TRUE(Sprite(s).indicator_on);
  EXPECT_EQ(Screen.DirtyAt(1, 1), 1);
  EXPECT_DOUBLE_EQ(
      Code(Property(637, CodeType::kNumber, VariableForm::kGlobal, s, -1)).Number(), 0.3);
  set(-1);
  EXPECT_FALSE(Sprite(s).indicator_on);
  set(-0.5);
  EXPECT_TRUE(Sprite(s).indicator_on);
}

// The direction is scaled to sixteenths of a turn. Only the exact sectors 0, 4, 8 and 12 give a
// neighbour along an axis; those between give a diagonal one. With 3 directions, direction 1 is 16
// / 3 = 5.33, between 4 and 8, so the cell is up and to the left.
TEST_F(SpriteMotionTest, CellInFrontBySixteenSectors) {
  struct Case {
    int32_t directions;
    int32_t direction;
    int32_t dc, dr;
  };
  const Case cases[] = {
      {16, 0, 1, 0},   {16, 1, 1, 1},   {16, 3, 1, 1},   {16, 4, 0, 1},   {16, 5, -1, 1},
      {16, 7, -1, 1},  {16, 8, -1, 0},  {16, 9, -1, -1}, {16, 11, -1, -1}, {16, 12, 0, -1},
      {16, 13, 1, -1}, {16, 15, 1, -1}, {8, 1, 1, 1},    {4, 3, 0, -1},   {3, 1, -1, 1},
      {3, 2, -1, -1},  {1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SpriteEntry entry(MakeSprite({1, c.directions}));
    // The cell comes from the target rounded to whole tiles, so a walking sprite already looks
    // ahead from where it is going.
    entry.target_x = 2.4;  // the cell under it: (2, 3)
    entry.target_y = 2.6;
    entry.direction = c.direction;
    const MapCellPosition front = CellInFront(entry);
    EXPECT_EQ(front.column, 2 + c.dc) << c.directions << "/" << c.direction;
    EXPECT_EQ(front.row, 3 + c.dr) << c.directions << "/" << c.direction;
  }
}

// Code 58 runs the ticks itself and returns after the eighth step, before the arrival tick. Code
// 68 sets the target and returns with no tick spent; called again, it first spends the 8 ticks of
// the walk under way, so no step is lost.
TEST_F(SpriteMotionTest, TheFirstSpritesStepWaitsForTheArrivalTheSecondsDoesNot) {
  for (int32_t s : {kFirstSprite, kSecondSprite}) {
    SetUp();
    SpriteEntry& sprite = Sprite(s);
    sprite.value = MakeSprite({1, 4});
    MoveTo(s, 2, 2);
    SetVisible(s, true);
    SetAngle(s, kPi / 2);  // facing up
    const uint64_t before = host_->virtual_ticks();
    Code(Bound(s == kFirstSprite ? 58 : 68, CodeType::kCommand)).Command();
    EXPECT_DOUBLE_EQ(Sprite(s).target_y, 3);
    if (s == kFirstSprite) {
      // Back when the last step is made: the sprite stands on its target.
      EXPECT_EQ(Sprite(s).steps_left, 0);
      EXPECT_DOUBLE_EQ(Sprite(s).current_y, 3);
      EXPECT_EQ(host_->virtual_ticks() - before, 8u);
    } else {
      EXPECT_EQ(Sprite(s).steps_left, 8);
      EXPECT_EQ(host_->virtual_ticks(), before);
      // A second step first waits for this one.
      Code(Bound(68, CodeType::kCommand)).Command();
      EXPECT_EQ(host_->virtual_ticks() - before, 8u);
      EXPECT_DOUBLE_EQ(Sprite(s).current_y, 3);
      EXPECT_DOUBLE_EQ(Sprite(s).target_y, 4);
    }
  }
}

// A step is made only if the cell in front is on the map; otherwise target and position stay as
// they are. Turns add to the direction modulo 4: left +1, back +2, right -1, giving 1, 3 and 2
// here.
TEST_F(SpriteMotionTest, AStepOffTheMapAndTurnsWithoutMoving) {
  SpriteEntry& sprite = Sprite(kFirstSprite);
  sprite.value = MakeSprite({1, 4});
  MoveTo(kFirstSprite, 5, 4);  // the top-right cell of the 6 x 5 map
  SetVisible(kFirstSprite, true);
  Code(Bound(58, CodeType::kCommand)).Command();  // facing right: off the map
  EXPECT_DOUBLE_EQ(Sprite(kFirstSprite).target_x, 5);
  EXPECT_FALSE(Sprite(kFirstSprite).moving);
  Code(Bound(59, CodeType::kCommand)).Command();  // left turn: up
  EXPECT_EQ(Sprite(kFirstSprite).direction, 1);
  Code(Bound(58, CodeType::kCommand)).Command();
  EXPECT_DOUBLE_EQ(Sprite(kFirstSprite).target_y, 4);
  Code(Bound(61, CodeType::kCommand)).Command();  // turn back: down
  EXPECT_EQ(Sprite(kFirstSprite).direction, 3);
  Code(Bound(60, CodeType::kCommand)).Command();  // right turn: left
  EXPECT_EQ(Sprite(kFirstSprite).direction, 2);
  Code(Bound(58, CodeType::kCommand)).Command();
  // The step has been waited for, so the current position, and not just the target, is already one
  // tile to the left.
  EXPECT_DOUBLE_EQ(Sprite(kFirstSprite).current_x, 4);
  EXPECT_NEAR(Code(Bound(77, CodeType::kNumber)).Number(), kPi, 1e-12);
  EXPECT_DOUBLE_EQ(Code(Bound(78, CodeType::kNumber)).Number(), 4);
  EXPECT_DOUBLE_EQ(Code(Bound(79, CodeType::kNumber)).Number(), 4);
  // Moving by coordinates does not wait.
  Code(Bound(82, CodeType::kCommand, {Num(3)})).Command();
  Code(Bound(83, CodeType::kCommand, {Num(1)})).Command();
  EXPECT_DOUBLE_EQ(Sprite(kSecondSprite).target_x, 3);
  EXPECT_DOUBLE_EQ(Sprite(kSecondSprite).target_y, 1);
  Code(Bound(74, CodeType::kCommand, {test::Bool(true)})).Command();
  EXPECT_EQ(Code(Bound(74, CodeType::kLogic)).Logic(), 1);
  EXPECT_EQ(Code(Bound(72, CodeType::kLogic)).Logic(), 1);
}

// Makes an icon of one colour on a body of its own, with one byte per pixel.
IconValue FilledIcon(uint8_t color) {
  IconValue icon(IconValue::NewBody());
  std::memset(icon.MutablePixels(), color, kIconPixels);
  return icon;
}

TEST_F(SpriteMotionTest, CellIconsInFrontOfAndUnderTheSprite) {
  SpriteEntry& sprite = Sprite(kFirstSprite);
  sprite.value = MakeSprite({1, 8});
  MoveTo(kFirstSprite, 2, 1);
  SetVisible(kFirstSprite, true);
  SetAngle(kFirstSprite, kPi / 4);  // up and right: cell (3, 2)
  const IconValue red = FilledIcon(2);
  std::memset(Screen.dirty, 0, static_cast<size_t>(Screen.tile_count()));
  Code(Bound(76, CodeType::kCommand, {test::Icon(red)})).Command();
  EXPECT_TRUE(Stacks.maps.Get(0).Cell(3, 2).icon.SameBody(red));
  // Only the changed cell is marked, not the one the sprite stands on.
  EXPECT_EQ(Screen.DirtyAt(3, 2), 1);
  EXPECT_EQ(Screen.DirtyAt(2, 1), 0);
  IconValue read;
  // EvaluateIcon fills its argument instead of returning a value, so it runs inside the code
  // through a lambda whose own result is not used.
  Code code(Bound(76, CodeType::kIcon));
  code.Run([&] {
    EvaluateIcon(read);
    return 0;
  });
  EXPECT_TRUE(read.SameBody(red));

  const IconValue blue = FilledIcon(134);
  Code(Bound(385, CodeType::kCommand, {test::Icon(blue)})).Command();
  EXPECT_TRUE(Stacks.maps.Get(0).Cell(2, 1).icon.SameBody(blue));
  // The empty icon changes nothing.
  Code(Bound(385, CodeType::kCommand, {test::Icon(IconValue())})).Command();
  EXPECT_TRUE(Stacks.maps.Get(0).Cell(2, 1).icon.SameBody(blue));
  // Outside the map: nothing set, the empty icon read.
  MoveTo(kFirstSprite, 5, 4);
  for (int k = 0; k < 30; ++k) Tick();
  Code(Bound(76, CodeType::kCommand, {test::Icon(red)})).Command();
  EXPECT_TRUE(CellIcon(kFirstSprite, true).IsEmpty());
  // Goes over the whole map to show that the write from (5, 4), aimed at column 6 and row 5,
  // changed no other cell.
  for (int32_t row = 0; row < 5; ++row) {
    for (int32_t column = 0; column < 6; ++column) {
      const bool set = (column == 3 && row == 2) || (column == 2 && row == 1);
      EXPECT_EQ(Stacks.maps.Get(0).Cell(column, row).icon.IsEmpty(), !set) << column << row;
    }
  }
}

// Scrolling shifts target and current position by the same amount, for hidden sprites too, as the
// second sprite shows. An offset of 0 marks nothing for redrawing.
TEST_F(SpriteMotionTest, ScrollingMovesEverySpriteAndRedrawsEverything) {
  const int32_t s = AddSprite({}, 1, 1);
  MoveTo(s, 2, 1);
  Tick();
  std::memset(Screen.dirty, 0, static_cast<size_t>(Screen.tile_count()));
  Code(Bound(570, CodeType::kCommand, {Num(0)})).Command();
  EXPECT_EQ(Screen.DirtyAt(4, 3), 0);
  Code(Bound(570, CodeType::kCommand, {Num(1.5)})).Command();
  Code(Bound(571, CodeType::kCommand, {Num(-0.5)})).Command();
  EXPECT_DOUBLE_EQ(Sprite(s).target_x, 3.5);
  EXPECT_DOUBLE_EQ(Sprite(s).current_x, 1.125 + 1.5);
  EXPECT_DOUBLE_EQ(Sprite(s).target_y, 0.5);
  // One step took x to 1.125 and the scroll to 2.625, and 2.625 x 32 = 84.
  EXPECT_EQ(Sprite(s).pixel_x, 84);
  EXPECT_EQ(Sprite(s).pixel_y, 16);
  EXPECT_DOUBLE_EQ(Sprite(kSecondSprite).current_x, 1.5);
  for (int32_t row = 0; row < 5; ++row) {
    for (int32_t column = 0; column < 6; ++column) EXPECT_EQ(Screen.DirtyAt(column, row), 1);
  }
  // The walk goes on toward the moved target.
  EXPECT_EQ(TicksToArrive(s), 8);
  EXPECT_DOUBLE_EQ(Sprite(s).current_x, 3.5);
}

// Units are multiplied by 32 and rounded to pixels, with halves to even, and limited to a million
// tiles either way so that the result fits an int32_t. Reading back divides the stored pixels by
// 32, so 0.015625 comes back as 0.
TEST_F(SpriteMotionTest, TheClipRectangleInTileUnits) {
  struct Case {
    int code;
    ClipSide side;
    double units;
    int32_t pixels;
  };
  const Case cases[] = {
      {572, ClipSide::kLeft, 1.5, 48},          {573, ClipSide::kBottom, -0.25, -8},
      {574, ClipSide::kRight, 1e12, 32000000},  {575, ClipSide::kTop, -1e12, -32000000},
      {572, ClipSide::kLeft, 0.015625, 0},      // half a pixel, to even
  };
  for (const Case& c : cases) {
    Code(Bound(c.code, CodeType::kCommand, {Num(c.units)})).Command();
    EXPECT_EQ(SpriteClipSide(c.side), c.pixels) << c.code << " " << c.units;
    EXPECT_DOUBLE_EQ(Code(Bound(c.code, CodeType::kNumber)).Number(), c.pixels / 32.0);
  }
}

}  // namespace
}  // namespace kolvo
