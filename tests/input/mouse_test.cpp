/*
 * Feeds mouse messages and cursor positions to the input code through a headless host, then checks
 * the state that results. The fixture builds a small screen and clears the global state, and its
 * helpers set the host's cursor before sending a message, because some paths read the message and
 * others the cursor. Early tests look at position, clicks and held buttons, later ones at moving
 * the cursor and at screen areas with their own cursor. The last test reaches the same state
 * through the bound routines that programs call.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/memory_manager.h"
#include "display/frame_buffer.h"
#include "values/palette.h"
#include "display/zoom.h"
#include "host/headless/headless_host.h"
#include "input/input_bindings.h"
#include "input/keyboard.h"
#include "input/message_loop.h"
#include "tests/functions/code_builder.h"
#include "values/empty_values.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

using test::Code;
using test::Element;
using test::Num;

// Runs once before the tests of the process. ASSERT_TRUE returns from SetUp on failure, so the
// palette and the shared empty values are built only once memory is ready.
class TablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(memory::Initialise());
    BuildStdPalette();
    CreateSharedEmptyValues();
  }
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TablesEnvironment);

// Packs a position as the lParam of a mouse message, x in the low word and y in the high word. The
// masks keep the sign bits of a negative x out of y: Point(-5, -20) gives 0xFFECFFFB.
intptr_t Point(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                               (static_cast<uint32_t>(y) & 0xFFFF) << 16);
}

// A 6 x 5 tile screen (192 x 160 pixels) on the headless host.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearProgramStacks();
    ReleaseScreen();
    ResetMouse();
    ResetMessageLoop();
    LoopHooks = MessageHooks();
    host_ = std::make_unique<HeadlessHost>();
    SetCurrentHost(host_.get());
    // The map value has to be on its stack, and the host current, before SetupScreen runs.
    Stacks.maps.PushValue(MapValue(6, 5));
    SetupScreen();
    Show(1.0, 0, 0);
  }
  void TearDown() override {
    // The current host is a plain pointer to an object this fixture owns, so it is cleared before
    // host_ is destroyed.
    SetCurrentHost(nullptr);
    LoopHooks = MessageHooks();
  }

  // The offset is the client position of the display's top-left corner, and zoom scales its size:
  // zoom 2 at (10, 20) covers client x 10..393 and y 20..339.
  static void Show(double zoom, int32_t offset_x, int32_t offset_y) {
    SetZoom(zoom);
    SetDisplayOffset(offset_x, offset_y);
  }
  // A message of the mouse at client (x, y); the cursor is there too.
  bool Send(uint32_t message, int32_t x, int32_t y, uintptr_t buttons = 0) {
    host_->SetCursorPosition({x, y});
    return PreprocessMessage({kNoWindow, message, buttons, Point(x, y)});
  }
  // WM_SETCURSOR carries a hit-test code (1 is the client area) and no position, so the result
  // depends on where the host's cursor was put beforehand. True means the message was consumed.
  bool SetCursorMessage() { return PreprocessMessage({kNoWindow, WM_SETCURSOR, 0, 1}); }

  std::unique_ptr<HeadlessHost> host_;
};

// x is (client x - offset x) / (32 * zoom); y counts up from the bottom pixel row, (offset y +
// display height - 1 - client y) / (32 * zoom). At zoom 1.5 and offset (3, 4), client (51, 100)
// gives 48 / 48 and (4 + 240 - 1 - 100) / 48 = 143 / 48.
TEST_F(MouseTest, PositionInTileUnitsThroughZoomAndOffsets) {
  struct Case {
    double zoom;
    int32_t offset_x, offset_y;
    int32_t client_x, client_y;
    double x, y;
  };
  const Case cases[] = {
      {1.0, 0, 0, 0, 159, 0.0, 0.0},          // bottom-left pixel
      {1.0, 0, 0, 64, 0, 2.0, 159 / 32.0},     // top row
      {1.0, 0, 0, 191, 95, 191 / 32.0, 2.0},
      {2.0, 10, 20, 74, 339, 1.0, 0.0},        // display 384 x 320 at (10, 20)
      {2.0, 10, 20, 10, 20, 0.0, 319 / 64.0},
      {1.5, 3, 4, 51, 100, 1.0, 143 / 48.0},   // display 288 x 240
      {0.5, 0, 0, 16, 63, 1.0, 1.0},           // display 96 x 80
      {1.0, 8, 8, 0, 200, -0.25, -33 / 32.0},  // outside the display: no limits
  };
  for (const Case& c : cases) {
    Show(c.zoom, c.offset_x, c.offset_y);
    Send(WM_MOUSEMOVE, c.client_x, c.client_y);
    EXPECT_DOUBLE_EQ(Mouse.x, c.x) << c.zoom << " at " << c.client_x << ", " << c.client_y;
    EXPECT_DOUBLE_EQ(Mouse.y, c.y) << c.zoom << " at " << c.client_x << ", " << c.client_y;
  }
  // Another window: plain client pixels from the bottom of its client area.
  MouseWindow.screen_graphics = false;
  // The last row left the offset at (8, 8), which must not count here: x is 32 / 32, and y is (100
  // - 1 - 67) / 32 = 1.
  MouseWindow.client_height = 100;
  Send(WM_MOUSEMOVE, 32, 67);
  EXPECT_DOUBLE_EQ(Mouse.x, 1.0);
  EXPECT_DOUBLE_EQ(Mouse.y, 1.0);
}

TEST_F(MouseTest, AStalePositionIsReadFromTheCursor) {
  // SetUp emptied the loop's hooks; without them the pump would not reach the mouse code.
  InstallInputHooks();
  host_->SetCursorPosition({96, 127});
  Pump(false);  // stale since the start: the pump reads the cursor
  EXPECT_DOUBLE_EQ(Mouse.x, 3.0);
  EXPECT_DOUBLE_EQ(Mouse.y, 1.0);
  host_->SetCursorPosition({0, 159});
  Pump(false);  // fresh: no new reading until the next tick
  EXPECT_DOUBLE_EQ(Mouse.x, 3.0);
  // The tick makes the position stale again, so the next pump picks up the cursor at (0, 159).
  Tick();
  Pump(false);
  EXPECT_DOUBLE_EQ(Mouse.x, 0.0);
  EXPECT_DOUBLE_EQ(Mouse.y, 0.0);
}

// A press is remembered until it is taken, and taking it clears it. A double click also counts as
// a single one, while releases and non-client presses leave no event.
TEST_F(MouseTest, ClicksAreReportedOnce) {
  struct Case {
    uint32_t message;
    bool left_click, right_click, left_double, right_double;
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, true, false, false, false},
      {WM_LBUTTONDBLCLK, true, false, true, false},
      {WM_RBUTTONDOWN, false, true, false, false},
      {WM_RBUTTONDBLCLK, false, true, false, true},
      {WM_LBUTTONUP, false, false, false, false},
      {WM_MOUSEMOVE, false, false, false, false},
      {WM_NCLBUTTONDOWN, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Send(c.message, 40, 40));
    for (int read = 0; read < 2; ++read) {
      // The second reading finds the events cleared.
      const bool first = read == 0;
      EXPECT_EQ(TakeLeftClick(), first && c.left_click) << c.message;
      EXPECT_EQ(TakeRightClick(), first && c.right_click) << c.message;
      EXPECT_EQ(TakeLeftDoubleClick(), first && c.left_double) << c.message;
      EXPECT_EQ(TakeRightDoubleClick(), first && c.right_double) << c.message;
    }
  }
}

TEST_F(MouseTest, ButtonsHeldFollowTheMessages) {
  Send(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  EXPECT_TRUE(Mouse.left_held);
  // The held state comes from the button mask of the message, so a plain move can report a right
  // button whose press was not seen.
  Send(WM_MOUSEMOVE, 12, 10, MK_LBUTTON | MK_RBUTTON);
  EXPECT_TRUE(Mouse.left_held);
  EXPECT_TRUE(Mouse.right_held);
  Send(WM_RBUTTONUP, 12, 10, MK_LBUTTON);
  EXPECT_TRUE(Mouse.left_held);
  EXPECT_FALSE(Mouse.right_held);
  // Released over the frame: the window gets only the non-client release.
  PreprocessMessage({kNoWindow, WM_NCLBUTTONUP, 2, Point(-5, -20)});
  EXPECT_FALSE(Mouse.left_held);
  EXPECT_EQ(Mouse.client_x, -5);  // non-client positions are signed
  EXPECT_EQ(Mouse.client_y, -20);
  Send(WM_MOUSEMOVE, 12, 10, MK_LBUTTON | MK_RBUTTON);
  PreprocessMessage({kNoWindow, WM_ACTIVATEAPP, 1, 0});
  EXPECT_TRUE(Mouse.left_held && Mouse.right_held);
  // A wParam of 0 means the application is being deactivated. Both buttons are dropped, since
  // their releases may go to another window.
  PreprocessMessage({kNoWindow, WM_ACTIVATEAPP, 0, 0});
  EXPECT_FALSE(Mouse.left_held || Mouse.right_held);
}

// The new cursor position on the set axis is the target pixel plus what the user moved since the
// last message; the other axis stays at the live cursor. In the first row 3.0 * 32 = 96, plus 3 is
// 99, and y remains 98.
TEST_F(MouseTest, SettingThePositionMovesTheCursorAndKeepsTheUsersMovement) {
  struct Case {
    double zoom;
    int32_t offset_x, offset_y;
    bool set_x;
    double value;
    int32_t cursor_x, cursor_y;  // where the cursor goes
  };
  // The last message saw the cursor at (64, 100); it has moved by (3, -2) since.
  const Case cases[] = {
      {1.0, 0, 0, true, 3.0, 99, 98},
      {1.0, 0, 0, false, 1.0, 67, 125},    // 160 - 1 - 32, less 2
      {2.0, 10, 20, true, 1.0, 77, 98},    // 64 + 10
      {2.0, 10, 20, false, 0.5, 67, 305},  // 20 + 320 - 1 - 32, less 2
      {1.0, 0, 0, true, 1.015625, 35, 98}, // 32.5 rounds to even
  };
  for (const Case& c : cases) {
    Show(c.zoom, c.offset_x, c.offset_y);
    Send(WM_MOUSEMOVE, 64, 100);
    host_->SetCursorPosition({67, 98});
    if (c.set_x) {
      SetMouseX(c.value);
    } else {
      SetMouseY(c.value);
    }
    EXPECT_EQ(host_->CursorPosition().x, c.cursor_x) << c.value;
    EXPECT_EQ(host_->CursorPosition().y, c.cursor_y) << c.value;
    EXPECT_EQ(Mouse.client_x, c.cursor_x);
    EXPECT_EQ(Mouse.client_y, c.cursor_y);
  }
  // The current value: nothing moves.
  Send(WM_MOUSEMOVE, 64, 96);
  host_->SetCursorPosition({70, 70});
  // Mouse.x is already 64 / 32 = 2.0. The target pixel 64 plus the user's 6 is again 70.
  SetMouseX(2.0);
  EXPECT_EQ(host_->CursorPosition().x, 70);
}

IconValue FilledIcon(uint8_t color) {
  IconValue icon(IconValue::NewBody());
  std::memset(icon.MutablePixels(), color, kIconPixels);
  return icon;
}

TEST_F(MouseTest, CursorAreasLaterAndSmallerTakePrecedence) {
  const IconValue red = FilledIcon(2);
  const IconValue blue = FilledIcon(134);
  const IconValue green = FilledIcon(80);
  const CursorHandle red_cursor = CursorForIcon(red);
  const CursorHandle blue_cursor = CursorForIcon(blue);
  EXPECT_EQ(CursorForIcon(red), red_cursor);  // made once per icon
  EXPECT_NE(red_cursor, blue_cursor);
  EXPECT_EQ(CursorForIcon(IconValue()), kArrowCursor);

  AddCursorArea(red, 0, 0, 4, 4);       // pixels 0..127
  AddCursorArea(blue, 1, 1, 1, 1);      // 32..63, inside the red one
  AddCursorArea(red, 0, 0, 0, 3);       // no width: nothing
  AddCursorArea(red, 0, 0, 3, -1);      // no height: nothing
  // Only the two areas with a positive width and height are stored.
  ASSERT_EQ(CursorAreaCount(), 2);
  EXPECT_EQ(CursorAreaAt(1).left, 32);
  // Left and bottom belong to an area, right and top do not: one tile starting at 32 ends at 64,
  // and pixel 64 is already outside.
  EXPECT_EQ(CursorAreaAt(1).top, 64);

  struct Probe {
    int32_t client_x, client_y;  // display at zoom 1: buffer y = 160 - client y
    bool consumed;
    CursorHandle cursor;
  };
  const auto probe = [&](const Probe& p) {
    // Cleared first, so that a cursor left by the previous probe cannot satisfy the check.
    host_->SetCursor(0);
    host_->SetCursorPosition({p.client_x, p.client_y});
    EXPECT_EQ(SetCursorMessage(), p.consumed) << p.client_x << ", " << p.client_y;
    EXPECT_EQ(host_->current_cursor(), p.cursor) << p.client_x << ", " << p.client_y;
  };
  // Areas are searched with y = 160 - client y, one more than the pixel row behind Mouse.y. Client
  // (32, 128) therefore gives (32, 32), the blue corner, where row 31 would miss it.
  for (const Probe& p : {Probe{40, 120, true, blue_cursor},   // (40, 40): both, the later wins
                         Probe{32, 128, true, blue_cursor},   // (32, 32): its corner
                         Probe{64, 120, true, red_cursor},    // x 64 is past the blue one
                         Probe{10, 150, true, red_cursor},
                         Probe{150, 150, false, kArrowCursor},  // no area
                         Probe{300, 10, false, kArrowCursor}}) {  // outside the display
    probe(p);
  }

  // An area with the arrow ends the search where it lies.
  AddCursorArea(IconValue(), 0.5, 3.5, 0.25, 0.25);  // 16..23 x 112..119
  // Client (20, 45) is (20, 115), which the red area holds too, but the newer arrow area is found
  // first and the message is left unconsumed.
  probe({20, 45, false, kArrowCursor});
  probe({40, 120, true, blue_cursor});

  // A new area covering the older ones removes them.
  AddCursorArea(green, 0, 0, 4, 4);
  EXPECT_EQ(CursorAreaCount(), 1);
  probe({40, 120, true, CursorForIcon(green)});

  // The cursor changes at once when the mouse is inside the new area.
  host_->SetCursorPosition({100, 100});
  host_->SetCursor(0);
  // This area covers x 160..191, so the mouse at x 100 is outside and the cursor stays as it was.
  AddCursorArea(blue, 5, 0, 1, 1);
  EXPECT_EQ(host_->current_cursor(), 0u);
  AddCursorArea(red, 3, 1, 1, 1);  // 96..127 x 32..63 holds (100, 60)
  EXPECT_EQ(host_->current_cursor(), red_cursor);
}

TEST_F(MouseTest, FullScreenHoldsThePointerAtTheDisplayEdge) {
  MouseWindow.full_screen = true;
  Show(1.0, 100, 50);  // display 192 x 160 at (100, 50)
  const IconValue red = FilledIcon(2);
  AddCursorArea(red, 0, 0, 1, 1);
  // The display spans client x 100..291 and y 50..209. Held to it, the pointer becomes (100, 209),
  // and 50 + 160 - 209 = 1 is the lowest row.
  host_->SetCursorPosition({20, 400});  // left of and below the display: its corner (0, 1)
  EXPECT_TRUE(SetCursorMessage());
  EXPECT_EQ(host_->current_cursor(), CursorForIcon(red));
  host_->SetCursorPosition({250, 60});  // no area: the runtime's own cursor
  // In full screen the message is consumed even where no area lies, unlike in a window.
  EXPECT_TRUE(SetCursorMessage());
  EXPECT_EQ(host_->current_cursor(), kRuntimeCursor);
}

// ---- the element routines -----------------------------------------------------------------

const RoutineBinding& Binding(int code, CodeType context) {
  for (const RoutineBinding& binding : MouseBindings()) {
    // The code alone is not enough: 237 and 238 are bound both as a number to read and as a
    // command to set.
    if (binding.code == code && binding.context == context) return binding;
  }
  ADD_FAILURE() << "no binding " << code;
  // Static, because the function returns a reference that must outlive the call.
  static const RoutineBinding none{};
  return none;
}

Element Bound(int code, CodeType context, std::vector<Element> operands = {}) {
  Element element(Binding(code, context).routine);
  element.operands = std::move(operands);
  return element;
}

TEST_F(MouseTest, ProgramsReadAndSetTheMouse) {
  Send(WM_LBUTTONDOWN, 64, 127, MK_LBUTTON);  // at (2, 1)
  EXPECT_EQ(Code(Bound(235, CodeType::kLogic)).Logic(), 1);
  EXPECT_EQ(Code(Bound(236, CodeType::kLogic)).Logic(), 0);
  EXPECT_EQ(Code(Bound(358, CodeType::kLogic)).Logic(), 1);
  // The first reading took the click, so the same routine now answers 0.
  EXPECT_EQ(Code(Bound(358, CodeType::kLogic)).Logic(), 0);
  EXPECT_EQ(Code(Bound(360, CodeType::kLogic)).Logic(), 0);
  EXPECT_DOUBLE_EQ(Code(Bound(237, CodeType::kNumber)).Number(), 2.0);
  EXPECT_DOUBLE_EQ(Code(Bound(238, CodeType::kNumber)).Number(), 1.0);

  struct Area {
    double x, y, width, height;
    bool inside;
  };
  // The lower edges are inside and the upper ones outside. With the mouse at (2, 1), the area from
  // 1 to 2 misses it, while a width of 2.01 from 0 just holds it.
  for (const Area& a : {Area{2, 1, 1, 1, true}, Area{1, 1, 1, 1, false}, Area{0, 0, 2.01, 1.01, true},
                        Area{2, 0.5, 1, 0.5, false}, Area{-5, -5, 10, 10, true},
                        Area{2, 1, 0, 1, false}}) {
    EXPECT_EQ(Code(Bound(362, CodeType::kLogic,
                         {Num(a.x), Num(a.y), Num(a.width), Num(a.height)}))
                  .Logic(),
              a.inside ? 1 : 0)
        << a.x << ", " << a.y << ", " << a.width << " x " << a.height;
  }

  // The cursor has not moved since the message, so nothing is added: x is 4 * 32 = 128 and y is
  // 159 - 3 * 32 = 63.
  Code(Bound(237, CodeType::kCommand, {Num(4)})).Command();
  Code(Bound(238, CodeType::kCommand, {Num(3)})).Command();
  EXPECT_EQ(host_->CursorPosition().x, 128);
  EXPECT_EQ(host_->CursorPosition().y, 63);

  const IconValue red = FilledIcon(2);
  Code(Bound(404, CodeType::kCommand, {test::Icon(red), Num(3.5), Num(1.9), Num(1), Num(2)}))
      .Command();
  ASSERT_EQ(CursorAreaCount(), 1);
  EXPECT_EQ(CursorAreaAt(0).left, 112);
  EXPECT_EQ(CursorAreaAt(0).bottom, 61);  // 60.8
  EXPECT_EQ(CursorAreaAt(0).right, 144);
  EXPECT_EQ(CursorAreaAt(0).top, 125);
  // The area spans x 112..143 and y 61..124. The mouse at client (128, 63) is (128, 97) there, so
  // the cursor changes without a further message.
  EXPECT_EQ(host_->current_cursor(), CursorForIcon(red));  // the mouse is inside
}

}  // namespace
}  // namespace kolvo
