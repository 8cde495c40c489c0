/*
 * Runs the window objects against a headless host and checks both sides of each control: its
 * record in the global table and its counterpart in the host's control model. A test creates
 * controls, acts on them as the program or, through the model's User calls, as the user. User
 * actions only post messages, so Deliver has to pass these to WindowObjectProcedure before
 * records, events or focus are looked at. The table, dialog state, main window and font cache are
 * globals, which the fixture resets around each test.
 */
#include "controls/window_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/memory_manager.h"
#include "display/font_cache.h"
#include "display/frame_buffer.h"
#include "display/main_window.h"
#include "display/renderer.h"
#include "display/zoom.h"
#include "host/control_model.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "tests/support/value_environments.h"
#include "values/empty_values.h"
#include "values/map_value.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// Counts the fonts it makes.
class CountingHost : public HeadlessHost {
 public:
  // Key 17 is answered from the flag below, so a test can hold Ctrl down for a single Key call;
  // other keys are left to the headless host.
  bool IsKeyDown(uint32_t vk) override { return vk == 17 ? ctrl : HeadlessHost::IsKeyDown(vk); }
  bool ctrl = false;
  FontHandle CreateFont(const FontRequest& request) override {
    ++fonts_made;
    return Host::CreateFont(request);
  }
  // Only ever grows. A test notes the value before an action and compares the difference, which
  // tells a font found in the cache from a new one.
  int fonts_made = 0;
};

constexpr uint32_t kVkTab = 9;
constexpr uint32_t kVkReturn = 13;
constexpr uint32_t kVkF3 = 114;

// Gives each test a fresh host, font cache, screen and visible main window. The globals are reset
// before the test as well as after it, so state left by other code in the same program does not
// leak in.
class WindowObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearProgramStacks();
    ReleaseScreen();
    ReleaseZoom();
    ResetMainWindow();
    ResetMessageLoop();
    ResetWindowObjects();
    // From here on the global host is this fixture's member. The font cache, screen and window are
    // set up after it so that they are made with this host.
    SetCurrentHost(&host_);
    FontCache = FontCacheState{};
    CreateFontCache();
    MapValue map(20, 15);
    Stacks.maps.PushValue(map);
    SetupScreen();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so tests may rely on
    // the main window being there.
    ASSERT_TRUE(CreateMainWindow(TextValue()));
    ShowMainWindow();
  }
  void TearDown() override {
    ResetWindowObjects();
    ResetMainWindow();
    FontCache = FontCacheState{};
    ReleaseScreen();
    ReleaseZoom();
    ClearProgramStacks();
    // Comes last: the steps above may still need the host, and host_ is destroyed with the
    // fixture, after which the global pointer would dangle.
    SetCurrentHost(nullptr);
  }
  // The cast is unchecked and relies on the headless host's controls being a ControlModel.
  ControlModel& Model() { return static_cast<ControlModel&>(host_.Controls()); }
  WindowHandle HandleOf(int32_t index) { return WindowObjects.records[index].window; }
  // Every message the controls posted, through the window objects.
  void Deliver() {
    HostMessage message;
    // Runs until the queue is empty, so messages posted while another one is handled are delivered
    // too. Timer messages are dropped, which keeps the results independent of time.
    while (host_.PeekMessage(message, 0, 0, PM_REMOVE)) {
      if (message.message == WM_TIMER) continue;
      // The preprocess hook gets just the messages that the window objects did not take, and may
      // be unset.
      if (!WindowObjectProcedure(message) && LoopHooks.preprocess != nullptr) {
        LoopHooks.preprocess(message);
      }
    }
  }
  void Key(uint32_t vk) {
    // The key goes straight to the dialog's key handling instead of through the queue; Deliver
    // then passes on whatever messages it caused.
    DialogKeyMessage(HostMessage{kNoWindow, WM_KEYDOWN, vk, 1});
    Deliver();
  }
  // Reads the event flag and clears it, so each action is seen once and a second call without a
  // new action gives false. Index 0 is the main window's record.
  bool TakeEvent(int32_t index) {
    const bool event = WindowObjects.records[index].event;
    WindowObjects.records[index].event = false;
    return event;
  }

  CountingHost host_;
};

TEST_F(WindowObjectsTest, TableGrowsByFortyAndReusesFreedRecordsFirst) {
  EnsureWindowObjects();
  EXPECT_EQ(WindowObjects.capacity, 40);
  EXPECT_EQ(WindowObjects.count, 1);
  // Record 0 belongs to the main window, so controls start at index 1 and 39 of them fill the 40
  // records. The next one gets index 40 and makes the table grow to 80.
  for (int k = 1; k < 40; ++k) EXPECT_EQ(CreateControl(kPushButton), k);
  EXPECT_EQ(WindowObjects.free_head, kNoObject);
  EXPECT_EQ(CreateControl(kPushButton), 40);
  EXPECT_EQ(WindowObjects.capacity, 80);
  EXPECT_EQ(WindowObjects.count, 41);
  // A freed record goes to the head of the free list.
  DeleteWindowObject(7);
  EXPECT_EQ(WindowObjects.count, 40);
  EXPECT_EQ(CreateControl(kCheckBox), 7);
  // The reused record must carry the defaults of a new control and nothing of the push button that
  // had it before. The range follows from the page: 10000 * (1 - 0.1) = 9000.
  const WindowObject& o = WindowObjects.records[7];
  EXPECT_EQ(o.type, kCheckBox);
  EXPECT_DOUBLE_EQ(o.scroll_page, 0.1);
  EXPECT_EQ(o.scroll_range, 9000);
  EXPECT_FALSE(o.checked);
}

TEST_F(WindowObjectsTest, DefaultSizesCentringAndStyles) {
  struct Case {
    int32_t type;
    int32_t width;
    int32_t height;
    bool tab_stop;
    bool frame;
    bool edit_colours;
  };
  const Case cases[] = {
      {kPushButton, 80, 24, true, false, false},   {kIconButton, 40, 40, true, false, false},
      {kRadioButton, 128, 16, false, false, false}, {kEdit, 128, 21, true, true, true},
      {kMultiLineEdit, 160, 73, true, true, true}, {kGroupBox, 192, 96, false, false, false},
      {kListBox, 128, 192, true, true, true},      {kStaticText, 128, 16, false, false, false},
      {kProgressBar, 202, 16, false, false, false}, {kTrackbarVertical, 42, 128, true, false, false},
      {kScrollBarVertical, 18, 256, true, false, false},
      {kTabControl, 256, 192, true, false, false},
  };
  // Read once, before the first control exists, so the centring checks also rely on the client
  // area keeping its size when the main window takes its dialog appearance.
  const WindowRect client = host_.GetClientRect(MainWindow.window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const int32_t index = CreateControl(c.type);
    const WindowObject& o = WindowObjects.records[index];
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    // An edit field 128 wide in a client area of, say, 640 would stand at (640 - 128) / 2 = 256.
    EXPECT_EQ(o.x, (client.Width() - c.width) / 2);
    EXPECT_EQ(o.y, (client.Height() - c.height) / 2);
    EXPECT_EQ(o.tab_stop, c.tab_stop);
    EXPECT_EQ(o.frame, c.frame);
    EXPECT_EQ(o.background_colour,
              c.edit_colours ? Dialog.edit_background : Dialog.dialog_background);
    // The host knows the control by its record index, which ties a message from the host back to
    // the record.
    EXPECT_EQ(Model().Find(o.window)->id, index);
    EXPECT_EQ(Dialog.current, index);
  }
}

TEST_F(WindowObjectsTest, FirstControlSwitchesTheMainWindowToItsDialogAppearance) {
  EXPECT_FALSE(MainWindow.dialog_mode);
  EXPECT_FALSE(WindowState.graphics_hidden);
  const int32_t button = CreateControl(kPushButton);
  EXPECT_EQ(WindowObjects.records[button].parent, 0);
  EXPECT_TRUE(MainWindow.dialog_mode);
  EXPECT_TRUE(WindowState.graphics_hidden);
  // The first control hid the graphics; the program can show them again while its controls stay.
  SetDialogGraphics(true);
  EXPECT_FALSE(WindowState.graphics_hidden);
  // The control covers its part of the screen for the blit.
  ASSERT_NE(WindowHooks.covering_controls, nullptr);
  const auto covering = WindowHooks.covering_controls();
  ASSERT_EQ(covering.size(), 1u);
  // 80 is the default width of a push button.
  EXPECT_EQ(covering[0].right - covering[0].left, 80);
  // Deleting the main window's last control switches it back.
  DeleteWindowObject(button);
  EXPECT_FALSE(MainWindow.dialog_mode);
}

TEST_F(WindowObjectsTest, ProgressBarAndTrackbarsInTheirUnits) {
  struct Case {
    int32_t type;
    double set;
    int32_t host_position;
    double read;
  };
  // The host counts from 0 to 100 and the program from 0 to 1, with values outside cut off: 1.5
  // becomes 100 and -3 becomes 0. A vertical trackbar is turned round, as its host position grows
  // downwards: 0.2 is set as 100 - 20 = 80 and reads back as 0.2.
  const Case cases[] = {
      {kProgressBar, 1.5, 100, 1.0},        {kProgressBar, 0.25, 25, 0.25},
      {kProgressBar, -3, 0, 0.0},           {kTrackbarHorizontal, 0.5, 50, 0.5},
      {kTrackbarVertical, 1.0, 0, 1.0},     {kTrackbarVertical, 0.2, 80, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.set);
    const int32_t index = CreateControl(c.type);
    SetObjectPosition(index, c.set);
    EXPECT_EQ(Model().Position(HandleOf(index)), c.host_position);
    EXPECT_DOUBLE_EQ(ObjectPosition(index), c.read);
  }
  // A new vertical trackbar stands at its bottom: position 100, reading 0;
  // its top position reads 1.
  const int32_t vertical = CreateControl(kTrackbarVertical);
  EXPECT_DOUBLE_EQ(ObjectPosition(vertical), 0.0);
  // SB_TOP moves the host position to 0, which the reversal turns into 1.
  Model().UserScroll(HandleOf(vertical), SB_TOP, 0);
  Deliver();
  EXPECT_DOUBLE_EQ(ObjectPosition(vertical), 1.0);
  EXPECT_TRUE(TakeEvent(vertical));
  EXPECT_TRUE(TakeEvent(0));  // the active window's flag too
}

TEST_F(WindowObjectsTest, ScrollBarSteps) {
  // Page 0.1: line step 100, page step 1000, thumb range 9000.
  struct Case {
    uint32_t code;
    int32_t thumb_position;
    double start;
    double expected;
    bool event;
  };
  // From 0.5 the thumb stands at 4500, so a line gives 4600 or 4400 and a page down 5500. Steps
  // stop at the ends: 450 - 1000 becomes 0, and 8550 + 1000 becomes 9000. Thumb tracking takes the
  // position from the message itself.
  const Case cases[] = {
      {SB_LINEDOWN, 0, 0.5, 4600.0 / 9000, true},
      {SB_LINEUP, 0, 0.5, 4400.0 / 9000, true},
      {SB_PAGEDOWN, 0, 0.5, 5500.0 / 9000, true},
      {SB_PAGEUP, 0, 0.05, 0.0, true},
      {SB_PAGEDOWN, 0, 0.95, 1.0, true},
      {SB_THUMBTRACK, 1234, 0.0, 1234.0 / 9000, true},
      {SB_TOP, 0, 0.5, 0.0, true},
      {SB_BOTTOM, 0, 0.5, 1.0, true},
      {SB_ENDSCROLL, 0, 0.5, 0.5, false},
      {SB_TOP, 0, 0.0, 0.0, false},  // unchanged: nothing happens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const int32_t bar = CreateControl(kScrollBarHorizontal);
    SetObjectPosition(bar, c.start);
    Model().UserScroll(HandleOf(bar), c.code, c.thumb_position);
    Deliver();
    EXPECT_NEAR(ObjectPosition(bar), c.expected, 1e-12);
    EXPECT_EQ(TakeEvent(bar), c.event);
    // The host holds whole numbers, so it gets the rounded position.
    EXPECT_EQ(Model().Position(HandleOf(bar)),
              static_cast<int32_t>(std::nearbyint(9000 * ObjectPosition(bar))));
  }
  // A page of 0.25: nPage 2500, thumb range 7500, line step 250.
  const int32_t bar = CreateControl(kScrollBarVertical);
  // For a scroll bar the column is its page. Changing it recomputes the range: 10000 - 2500 =
  // 7500.
  SetObjectColumn(bar, 0.25);
  EXPECT_DOUBLE_EQ(ObjectColumn(bar), 0.25);
  EXPECT_EQ(WindowObjects.records[bar].scroll_range, 7500);
  Model().UserScroll(HandleOf(bar), SB_LINEDOWN, 0);
  Deliver();
  EXPECT_DOUBLE_EQ(ObjectPosition(bar), 250.0 / 7500);
  // A line is a tenth of the page. Here the page is 0.0001 * 10000 = 1 and its tenth would round
  // to nothing, leaving the arrows without effect.
  EXPECT_EQ(ScrollStep(SB_LINEDOWN, 0, 9000, 0.0001, 0), 1);  // at least one
}

TEST_F(WindowObjectsTest, RadioGroupsAndTabOrderSkipDisabledAndInvisible) {
  const int32_t edit = CreateControl(kEdit);
  // Opens the group; the radio buttons created directly after it belong to it, so the order of
  // creation matters here.
  const int32_t first = CreateControl(kRadioGroupStart);
  const int32_t second = CreateControl(kRadioButton);
  const int32_t third = CreateControl(kRadioButton);
  const int32_t hidden = CreateControl(kPushButton);
  const int32_t off = CreateControl(kPushButton);
  const int32_t disabled_edit = CreateControl(kEdit);
  const int32_t ok = CreateControl(kDefaultButton);
  // The flags are changed in the records alone, without telling the host, and the walk through the
  // controls has to go by them.
  WindowObjects.records[hidden].visible = false;
  WindowObjects.records[off].enabled = false;
  WindowObjects.records[disabled_edit].enabled = false;
  EXPECT_EQ(Dialog.focus, edit);  // the first control that takes it

  int32_t a = 0;
  int32_t end = 0;
  RadioGroupOf(third, &a, &end);
  EXPECT_EQ(a, first);
  // The end is exclusive: it is the first control after the group, here the hidden push button.
  EXPECT_EQ(end, hidden);

  SetObjectChecked(third, true);
  EXPECT_EQ(Model().Check(HandleOf(third)), BST_CHECKED);
  SetObjectChecked(second, true);
  // Checking one button clears the rest of its group, in the records as well as on the host.
  EXPECT_FALSE(WindowObjects.records[third].checked);
  EXPECT_EQ(Model().Check(HandleOf(third)), BST_UNCHECKED);

  // Tab: into the group at its checked button, past the hidden and the
  // disabled button, onto the disabled edit field (edit fields are taken),
  // to OK and round to the first edit.
  const int32_t forward[] = {second, disabled_edit, ok, edit};
  for (int32_t expected : forward) {
    Key(kVkTab);
    EXPECT_EQ(Dialog.focus, expected);
  }
  // Walking backwards from the first control wraps round to the last one that can take the focus.
  EXPECT_EQ(NextFocus(edit, false), ok);
  // A user's click in the group checks that button and clears the others.
  Model().UserClick(HandleOf(first));
  Deliver();
  EXPECT_TRUE(WindowObjects.records[first].checked);
  EXPECT_FALSE(WindowObjects.records[second].checked);
  EXPECT_TRUE(TakeEvent(first));
  // Enter on an edit field presses the default button.
  Key(kVkReturn);
  EXPECT_EQ(Dialog.focus, ok);
  EXPECT_TRUE(TakeEvent(ok));
}

TEST_F(WindowObjectsTest, WalkingRoundKeepsTheFocus) {
  const int32_t only = CreateControl(kPushButton);
  EXPECT_EQ(Dialog.focus, only);
  Key(kVkTab);
  EXPECT_EQ(Dialog.focus, only);
  WindowObjects.records[only].visible = false;
  // With no control able to take the focus, the search must end where it began instead of going
  // round for ever.
  EXPECT_EQ(NextFocus(only, true), only);
}

TEST_F(WindowObjectsTest, DeletingAWindowDeletesItsObjectsAndGivesTheFocusBack) {
  const int32_t outside = CreateControl(kPushButton);
  const int32_t window = CreateWindowObjectWindow(kWindowWithMenu);
  EXPECT_EQ(Dialog.active, window);
  // While the new window is open the main window is disabled; deleting the window has to enable it
  // again, as checked below.
  EXPECT_FALSE(WindowObjects.records[0].enabled);  // modal
  const WindowRect main = host_.GetWindowRect(MainWindow.window);
  const WindowObject& w = WindowObjects.records[window];
  // The new window leaves 16 pixels at either side of the main window, hence the width reduced by
  // 32.
  EXPECT_EQ(w.x, main.left + 16);
  EXPECT_EQ(w.width, main.Width() - 32);
  EXPECT_TRUE(w.frame && w.frame_3d && !w.frame_sizeable);
  const int32_t a = CreateControl(kEdit);
  const int32_t b = CreateControl(kCheckBox);
  const int32_t inner = CreateWindowObjectWindow(kWindowNoMenu);
  const int32_t c = CreateControl(kPushButton);
  // A new control belongs to the window active at that moment: the edit field to the outer window,
  // the last button to the inner one.
  EXPECT_EQ(WindowObjects.records[a].parent, window);
  EXPECT_EQ(WindowObjects.records[c].parent, inner);
  EXPECT_EQ(Dialog.current, c);

  // The user closes the outer window: all of it goes.
  Model().UserClose(HandleOf(window));
  Deliver();
  // Deletion goes down through the nested window, so the button inside it disappears with the
  // outer window as well.
  for (int32_t gone : {window, a, b, inner, c}) EXPECT_FALSE(WindowObjectInUse(gone));
  EXPECT_TRUE(WindowObjectInUse(outside));
  // The current object was among those deleted, so it is reset rather than left pointing to a
  // freed record.
  EXPECT_EQ(Dialog.current, kNoObject);
  EXPECT_EQ(Dialog.active, 0);
  EXPECT_EQ(Dialog.focus, 0);
  EXPECT_TRUE(WindowObjects.records[0].enabled);
  // The main window's own record and the button outside remain.
  EXPECT_EQ(WindowObjects.count, 2);
  EXPECT_EQ(Model().ChildrenOf(kNoWindow).size(), 0u);
}

TEST_F(WindowObjectsTest, EqualFontDescriptionsShareOneCachedFont) {
  const int32_t first = CreateControl(kPushButton);
  const int32_t second = CreateControl(kPushButton);
  // The plain description is the permanent font of slot 0.
  EXPECT_EQ(WindowObjects.records[first].font, FontCache.slots[0].font);
  // Taken after both controls exist, so that fonts made during their creation do not count.
  const int made = host_.fonts_made;
  WindowObjects.records[first].bold = true;
  WindowObjects.records[first].font_height = 20;
  // Changing the description in the record has no effect on the font until it is selected.
  SelectObjectFont(first);
  EXPECT_EQ(host_.fonts_made, made + 1);
  WindowObjects.records[second].bold = true;
  WindowObjects.records[second].font_height = 20;
  SelectObjectFont(second);
  // The second control asks for the same description and gets the cached font, so no further font
  // is made.
  EXPECT_EQ(host_.fonts_made, made + 1);
  EXPECT_EQ(WindowObjects.records[first].font, WindowObjects.records[second].font);
  // The search has no bound of its own; it ends because the selected font is known to be in one of
  // the slots.
  int slot = 0;
  while (FontCache.slots[slot].font != WindowObjects.records[first].font) ++slot;
  EXPECT_EQ(FontCache.slots[slot].users, 2);
  // Reselecting the same description keeps the slot's count.
  SelectObjectFont(first);
  // Counting a repeated selection would leave the slot with a user that no control ever gives
  // back.
  EXPECT_EQ(FontCache.slots[slot].users, 2);
  DeleteWindowObject(second);
  EXPECT_EQ(FontCache.slots[slot].users, 1);
  // The host's control must show the font that the record names.
  EXPECT_EQ(Model().Find(HandleOf(first))->font, WindowObjects.records[first].font);
}

TEST_F(WindowObjectsTest, FrameRuleStyles) {
  struct Case {
    bool is_window;
    bool main;
    bool a, b, c;
    uint32_t style;
    uint32_t ex_style;
  };
  const Case cases[] = {
      {true, false, true, true, false, WS_BORDER | WS_CAPTION, WS_EX_DLGMODALFRAME},
      {true, false, true, true, true,
       WS_BORDER | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
       WS_EX_WINDOWEDGE},
      {true, true, true, false, false, WS_BORDER | WS_MINIMIZEBOX, WS_EX_DLGMODALFRAME},
      {true, false, false, true, false, WS_CAPTION, WS_EX_STATICEDGE},
      {true, false, false, false, true, WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0},
      {false, false, true, false, false, WS_BORDER, WS_EX_CLIENTEDGE},
      {false, false, true, true, false, WS_BORDER, WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME},
      {false, false, false, true, false, 0, WS_EX_STATICEDGE},
      {false, false, true, true, true, WS_BORDER, WS_EX_STATICEDGE | WS_EX_CLIENTEDGE},
      {false, false, true, false, true, WS_BORDER, WS_EX_STATICEDGE},
      {false, false, false, true, true, 0, WS_EX_DLGMODALFRAME},
      {false, false, false, false, true, WS_BORDER, 0},
      {false, false, false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.is_window << c.main << c.a << c.b << c.c);
    // Bits the rule does not own stay; the ones it owns are rebuilt.
    uint32_t style = WS_CHILD | WS_THICKFRAME | WS_DLGFRAME;
    // WS_EX_TOOLWINDOW belongs to the rule and has to go, while WS_EX_TRANSPARENT has to stay. In
    // the same way WS_THICKFRAME and WS_DLGFRAME, set above, survive only where a case asks for
    // them, WS_DLGFRAME as part of WS_CAPTION.
    uint32_t ex_style = WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    FrameStyles(c.is_window, c.main, c.a, c.b, c.c, &style, &ex_style);
    EXPECT_EQ(style, WS_CHILD | c.style);
    EXPECT_EQ(ex_style, WS_EX_TRANSPARENT | c.ex_style);
  }
  const int32_t edit = CreateControl(kEdit);
  WindowObjects.records[edit].frame_sizeable = true;
  // Carries the record's frame flags over to the host's control. The check masks out all but two
  // bits, so other extended styles of the edit field do not matter.
  ApplyFrameRule(edit);
  EXPECT_EQ(Model().Find(HandleOf(edit))->ex_style & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE),
            WS_EX_STATICEDGE);
}

TEST_F(WindowObjectsTest, UserActionsSetEventsAndTheTextFollows) {
  const int32_t list = CreateControl(kListBox);
  AddObjectItem(list, TextValue::FromString("Red"));
  AddObjectItem(list, TextValue::FromString("Blue"));
  // Adding items selects none of them, and the text of a list box is its selected item.
  EXPECT_TRUE(ObjectText(list).IsEmpty());
  // Items count from 0, so 1 selects "Blue".
  Model().UserSelect(HandleOf(list), 1);
  Deliver();
  EXPECT_TRUE(TakeEvent(list));
  EXPECT_TRUE(TakeEvent(0));
  EXPECT_TRUE(ObjectText(list) == TextValue::FromString("Blue"));

  const int32_t edit = CreateControl(kMultiLineEdit);
  Model().UserType(HandleOf(edit), "ab\r\ncde");
  Deliver();
  EXPECT_TRUE(TakeEvent(edit));
  EXPECT_TRUE(ObjectText(edit) == TextValue::FromString("ab\r\ncde"));
  EXPECT_DOUBLE_EQ(ObjectPosition(edit), 1.0);  // the caret's line
  EXPECT_DOUBLE_EQ(ObjectColumn(edit), 3.0);
  SetObjectPosition(edit, 0);  // line 0 keeps the column as far as it goes
  EXPECT_EQ(Model().Caret(HandleOf(edit)), 2);

  const int32_t box = CreateControl(kThreeStateBox);
  Model().UserCheck(HandleOf(box), BST_INDETERMINATE);
  Deliver();
  // The third state has a flag of its own and does not count as checked.
  EXPECT_TRUE(WindowObjects.records[box].indeterminate);
  EXPECT_FALSE(WindowObjects.records[box].checked);

  // Each line of the text becomes one column.
  const int32_t view = CreateListView(TextValue::FromString("Name\r\nSize"));
  EXPECT_EQ(WindowObjects.records[view].column_count, 2);
  EXPECT_EQ(WindowObjects.records[view].cell_capacity, 32);
  SetObjectPosition(view, 40);  // rows are added up to it
  EXPECT_EQ(WindowObjects.records[view].row_count, 41);
  // Row 40 needs 41 rows of 2 cells, 82 in all, so the first 32 cells are not enough and have to
  // grow.
  EXPECT_GE(WindowObjects.records[view].cell_capacity, 82);
  SetObjectColumn(view, 1);
  SetObjectText(view, TextValue::FromString("big"));
  EXPECT_TRUE(ObjectText(view) == TextValue::FromString("big"));
  SetObjectColumn(view, 5);
  // A column that does not exist can be chosen; its text reads as empty.
  EXPECT_TRUE(ObjectText(view).IsEmpty());
}

TEST_F(WindowObjectsTest, RichEditFieldsTakeAndGiveRichText) {
  // Takes the bytes by length, so the comparison does not depend on a terminating NUL.
  auto bytes = [](const TextValue& t) { return std::string(t.CStr(), static_cast<size_t>(t.Length())); };
  const int32_t rich = CreateControl(kRichEdit);
  SetObjectText(rich, TextValue::FromString("{\\rtf1 a{\\b Hi}\\par}"));
  const std::string rtf = bytes(ObjectText(rich));
  // The field gives RTF in the writer's own form with a full header, not the text that was set.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("a\\b Hi\\par"), std::string::npos) << rtf;
  EXPECT_EQ(Model().Text(HandleOf(rich)), "aHi");
  // What the user types is plain text of the field's own format.
  Model().UserType(HandleOf(rich), "typed");
  Deliver();
  const std::string typed = bytes(ObjectText(rich));
  EXPECT_NE(typed.find("\\fs20 typed\\par"), std::string::npos) << typed;
  // The typing replaced the whole content, so the bold run must not come through in the new text.
  EXPECT_EQ(typed.find("\\b "), std::string::npos) << typed;
  // A plain text set on a rich field stays plain; the plain-text field
  // takes even an RTF-looking text as it is.
  SetObjectText(rich, TextValue::FromString("no {rtf}"));
  // Read back as RTF, literal braces have to be escaped, or they would open and close a group.
  EXPECT_NE(bytes(ObjectText(rich)).find("no \\{rtf\\}"), std::string::npos);
  const int32_t plain = CreateControl(kPlainRichEdit);
  SetObjectText(plain, TextValue::FromString("{\\rtf1 x}"));
  EXPECT_EQ(bytes(ObjectText(plain)), "{\\rtf1 x}");
}

TEST_F(WindowObjectsTest, FindDialogAndF3SearchRichEditFields) {
  const int32_t rich = CreateControl(kRichEdit);
  const int32_t edit = CreateControl(kEdit);
  SetObjectText(rich, TextValue::FromString("one Two two\r\ntwo"));
  MoveFocusTo(rich);
  const WindowHandle field = HandleOf(rich);
  // Packs the start and length of the selection into one number, so 803 means three characters
  // from offset 8. This is unambiguous while selections are shorter than 100.
  auto selection = [&] { return Model().Find(field)->caret * 100 + Model().Find(field)->selected; };
  Key(kVkF3);  // no search text yet: nothing
  EXPECT_EQ(selection(), 0);
  Key(70);  // F without Ctrl is no key of the dialog
  EXPECT_FALSE(Model().FindDialogOpen());
  host_.ctrl = true;
  Key(70);
  host_.ctrl = false;
  ASSERT_TRUE(Model().FindDialogOpen());
  EXPECT_EQ(Model().FindDialogText(), "");
  // Find Next with match case: from one after the selection's start.
  Model().UserFind("two", FR_MATCHCASE);
  Deliver();
  // In the text, "Two" starts at 4, "two" at 8 and, after the two line end characters, "two" again
  // at 13. Match case passes over the one at 4.
  EXPECT_EQ(selection(), 8 * 100 + 3);
  Key(kVkF3);
  EXPECT_EQ(selection(), 13 * 100 + 3);  // past the line end
  Key(kVkF3);
  EXPECT_EQ(selection(), 13 * 100 + 3);  // no more: nothing changes
  // Without match case from the start; a whole word must stand alone.
  Model().SelectText(field, 0, 0);
  Model().UserFind("TWO", 0);
  Deliver();
  EXPECT_EQ(selection(), 4 * 100 + 3);
  Model().UserFind("tw", FR_WHOLEWORD);
  Deliver();
  // Each "tw" is followed by "o", so no whole word is found and the selection stays.
  EXPECT_EQ(selection(), 4 * 100 + 3);
  Model().UserCloseFind();
  Deliver();
  // The text and the choices are kept for the next opening.
  host_.ctrl = true;
  Key(70);
  host_.ctrl = false;
  EXPECT_EQ(Model().FindDialogText(), "tw");
  EXPECT_TRUE(Dialog.search_whole_word);
  // The last search asked for whole words only, so its choices have replaced the earlier match
  // case.
  EXPECT_FALSE(Dialog.search_match_case);
  // Other fields leave F3 and Ctrl+F alone.
  MoveFocusTo(edit);
  // False leaves the key to others, as the focus is on a plain edit field.
  EXPECT_FALSE(DialogKeyMessage(HostMessage{kNoWindow, WM_KEYDOWN, kVkF3, 1}));
}

TEST_F(WindowObjectsTest, CentreWindowTruncatesTowardZero) {
  // The halves are cut separately: 300 / 2 - 101 / 2 = 150 - 50 = 100, where halving the
  // difference of 199 would give 99.
  EXPECT_EQ(CentreWindow(WindowRect{0, 0, 101, 51}, WindowRect{0, 0, 300, 200}),
            (WindowRect{100, 75, 201, 126}));
  // The middle of -7 and 0 is -3.5, cut to -3, and -3 - 5 = -8. Rounding down would give -9.
  EXPECT_EQ(CentreWindow(WindowRect{5, 5, 15, 15}, WindowRect{-7, -7, 0, 0}),
            (WindowRect{-8, -8, 2, 2}));
}

}  // namespace
}  // namespace kolvo
