/*
 * Checks the main window from its arithmetic up to its reaction to messages. The first tests call
 * functions for zoom, edge snapping and video modes directly with tables of numbers. The later
 * ones open a window on a host that imitates a frame, a status bar and a list of display modes,
 * then drive it through MainWindowProcedure, pending texts and full-screen calls. Results are read
 * from the globals MainWindow and Zoom and from what the host recorded. The buffer there is 640 x
 * 480, so expected sizes can be worked out by hand.
 */
#include "display/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "program/startup.h"
#include "display/frame_buffer.h"
#include "values/palette.h"
#include "display/renderer.h"
#include "display/zoom.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "input/mouse.h"
#include "values/empty_values.h"
#include "values/map_value.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A failed assertion returns from SetUp at once, so the tables and shared values below are not
    // built without the memory manager.
    ASSERT_TRUE(memory::Initialise());
    BuildStdPalette();
    BuildIndexToColorTable();
    BuildShadeTable();
    CreateSharedEmptyValues();
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

TextValue Text(const char* s) { return TextValue::FromString(s); }

// The length is passed explicitly, so the copy does not depend on a terminating zero and would
// keep a zero inside the text.
std::string Str(const TextValue& t) { return std::string(t.CStr(), static_cast<size_t>(t.Length())); }

// ---- zoom -------------------------------------------------------------------------

struct ZoomCase {
  int32_t available_w, available_h, buffer_w, buffer_h;
  bool full_screen;
  double zoom;
};

// Each expected zoom is the smaller of (width + 4) / buffer width and (height + 4) / buffer
// height, cut down to a step of 1/32, or 1/4 in full screen. For 635 x 480, 639 / 640 is just
// below 1 and drops to 31/32, while 636 gives exactly 1.
TEST(ZoomForAreaTest, QuantisesTheSmallerRatioWithTolerance) {
  const ZoomCase cases[] = {
      {960, 720, 640, 480, false, 1.5},
      // 704/640 and 504/480: 1.05 quantised down to 33/32.
      {700, 500, 640, 480, false, 1.03125},
      // The +4 tolerance keeps zoom 1 for a slightly small client area.
      {636, 476, 640, 480, false, 1.0},
      {635, 480, 640, 480, false, 31.0 / 32.0},
      // Full screen steps are quarters.
      {800, 600, 640, 480, true, 1.25},
      {1024, 768, 640, 480, true, 1.5},
      {1024, 768, 640, 480, false, 51.0 / 32.0},
      // The height decides when it is the tighter side.
      {2000, 500, 640, 480, false, 1.03125},
      // Never below 1/32.
      {0, 0, 640, 480, false, 1.0 / 32.0},
      {3, 3, 6400, 4800, true, 1.0 / 32.0},
      // Half size exactly.
      {316, 236, 640, 480, false, 0.5},
  };
  for (const ZoomCase& c : cases) {
    // Steps of 1/32 and 1/4 are exact in binary, so the results can be compared without a wider
    // tolerance.
    EXPECT_DOUBLE_EQ(ZoomForArea(c.available_w, c.available_h, c.buffer_w, c.buffer_h,
                                 c.full_screen),
                     c.zoom)
        << c.available_w << "x" << c.available_h << (c.full_screen ? " full" : "");
  }
}

// ---- snapping ------------------------------------------------------------------------

struct SnapCase {
  // Outer window rectangles, frame included; the client size is what remains after taking off the
  // frame's width and height.
  WindowRect proposed;
  uintptr_t edge;
  bool full_screen;
  WindowRect snapped;
};

// The corner opposite the drag stays fixed. Right, bottom and bottom-right keep the top left;
// left, top and top-left keep the bottom right; the two mixed corners keep their own opposite. A
// single edge therefore moves a second one too, because both sizes follow one zoom: dragging the
// right edge gives 100 + 996 = 1096 and also 50 + 773 = 823 at the bottom.
TEST(SnapSizingRectTest, MovesTheDraggedEdgesToAZoomedClientSize) {
  // Buffer 640 x 480, frame 16 x 38. The proposed client areas are 984 x 722,
  // z = (722/480 + 984/640) / 2 = 1.5208 -> 49/32 -> client 980 x 735, outer
  // 996 x 773.
  const WindowRect r{100, 50, 1100, 810};
  const SnapCase cases[] = {
      {r, WMSZ_BOTTOMRIGHT, false, {100, 50, 1096, 823}},
      {r, WMSZ_RIGHT, false, {100, 50, 1096, 823}},
      {r, WMSZ_BOTTOM, false, {100, 50, 1096, 823}},
      {r, WMSZ_TOPRIGHT, false, {100, 37, 1096, 810}},
      {r, WMSZ_TOP, false, {104, 37, 1100, 810}},
      {r, WMSZ_TOPLEFT, false, {104, 37, 1100, 810}},
      {r, WMSZ_LEFT, false, {104, 37, 1100, 810}},
      {r, WMSZ_BOTTOMLEFT, false, {104, 50, 1100, 823}},
      // Quarter steps: 1.5208 -> 1.5, client 960 x 720.
      {r, WMSZ_BOTTOMRIGHT, true, {100, 50, 1076, 808}},
      // A tiny proposal still gives 1/32: client 20 x 15.
      {{0, 0, 20, 40}, WMSZ_BOTTOMRIGHT, false, {0, 0, 36, 53}},
  };
  for (const SnapCase& c : cases) {
    const WindowRect got = SnapSizingRect(c.proposed, c.edge, 16, 38, 640, 480, c.full_screen);
    EXPECT_EQ(got, c.snapped) << "edge " << c.edge << " got " << got.left << "," << got.top
                              << "," << got.right << "," << got.bottom;
  }
}

// ---- video modes ---------------------------------------------------------------------

TEST(VideoModeListTest, KeepsAcceptableModesOnceSorted) {
  const DisplayMode offered[] = {
      {1024, 768, 32}, {640, 480, 16},  {640, 480, 16},   // repeated
      {159, 200, 16},  {160, 100, 8},   {320, 99, 16},    // too narrow, smallest, too low
      {800, 600, 4},   {800, 600, 15},  {10001, 600, 32},  // bad depths, too wide
      {640, 480, 8},   {10000, 10000, 24}, {800, 600, 32},
  };
  VideoMode list[kMaxVideoModes];
  // The result is ordered by width, then height, then depth, which is why 640 x 480 at 8 bits
  // comes before the 16-bit mode although it was offered later.
  const int32_t count = FilterVideoModes(offered, list);
  const std::vector<VideoMode> expected = {
      {160, 100, 8},  {640, 480, 8},    {640, 480, 16},
      {800, 600, 32}, {1024, 768, 32}, {10000, 10000, 24},
  };
  ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list[i], expected[i]) << "entry " << i;
  }
}

TEST(VideoModeListTest, HoldsAtMost64ModesInEnumerationOrder) {
  // 70 distinct modes offered largest first: the first 64 offered are kept.
  std::vector<DisplayMode> offered;
  // Widths run from 269 down to 200. The limit of 64 applies before sorting, so 269 to 206 are
  // kept and the six narrowest are dropped, although they would sort first.
  for (int32_t i = 69; i >= 0; --i) offered.push_back({200 + i, 200, 32});
  VideoMode list[kMaxVideoModes];
  ASSERT_EQ(FilterVideoModes(offered, list), kMaxVideoModes);
  EXPECT_EQ(list[0].width, 206);
  EXPECT_EQ(list[63].width, 269);
}

struct ChoiceCase {
  // A zero field means that the caller leaves this value open.
  VideoMode request;
  VideoMode chosen;
};

// A mode fits when it is at least as wide and as high as the request, and its cost is the surplus
// width plus the surplus height. For 700 x 500, 800 x 600 costs 100 + 100 and 900 x 500 costs 200
// + 0. Open sizes are filled from the map's 20 : 15 aspect, so 640 wide asks for 640 * 15 / 20 =
// 480.
TEST(ChooseVideoModeTest, PicksTheCheapestFittingMode) {
  const std::vector<VideoMode> list = {
      {640, 480, 8},  {640, 480, 16}, {640, 480, 32}, {800, 600, 16},
      {800, 600, 32}, {900, 500, 32}, {1024, 768, 32},
  };
  const ChoiceCase cases[] = {
      // The buffer size at the deepest depth: 32 bits beats 8 and 16.
      {{0, 0, 0}, {640, 480, 32}},
      // Width only: the height follows the map's aspect (20 x 15 tiles).
      {{640, 0, 0}, {640, 480, 32}},
      // Height only: the width follows it.
      {{0, 600, 0}, {800, 600, 32}},
      {{800, 0, 16}, {800, 600, 16}},
      // 800 x 600 and 900 x 500 both cost 200: the later one in the list stays.
      {{700, 500, 0}, {900, 500, 32}},
      // Larger than every mode: limited to the last one.
      {{2000, 2000, 0}, {1024, 768, 32}},
      // No 24-bit mode: any depth.
      {{640, 480, 24}, {640, 480, 32}},
      {{641, 520, 8}, {800, 600, 32}},
  };
  for (const ChoiceCase& c : cases) {
    const int32_t index = ChooseVideoMode(list, c.request, 20, 15, 640, 480);
    ASSERT_GE(index, 0);
    EXPECT_EQ(list[static_cast<size_t>(index)], c.chosen)
        << c.request.width << "x" << c.request.height << "/" << c.request.bits;
  }
  // With no mode to choose from the result is -1, so callers must test the index before using it.
  EXPECT_EQ(ChooseVideoMode({}, VideoMode{}, 20, 15, 640, 480), -1);
}

struct ParseCase {
  const char* text;
  VideoMode mode;
};

// Signs are dropped, small numbers count as tiles of 32 pixels, and sizes stop at 10000. The tile
// conversion comes before the fraction is cut: 159.6 * 32 = 5107.2 gives 5107. Depths go to the
// nearest multiple of 8, at most 32, so 25 becomes 24, 4 becomes 8 and 2 becomes 0, which leaves
// the depth open.
TEST(ParseVideoModeTextTest, ReadsWidthHeightAndDepth) {
  const ParseCase cases[] = {
      {"800*600/16", {800, 600, 16}},
      {"640x480", {640, 480, 0}},
      {"800x600\\32", {800, 600, 32}},
      // Tiles below 160 wide and 100 high.
      {"20", {640, 0, 0}},
      {"20*15", {640, 480, 0}},
      {"-800*-600/-15", {800, 600, 16}},
      {"12000*50/24", {10000, 1600, 24}},
      {"1024*768/25", {1024, 768, 24}},
      {"1024*768/30", {1024, 768, 32}},
      {"1024*768/40", {1024, 768, 32}},
      {"1024*768/2", {1024, 768, 0}},
      {"1024*768/4", {1024, 768, 8}},
      {"159.6", {5107, 0, 0}},
      {"640.5*480", {640, 480, 0}},
      // '*' is looked for before 'x'.
      {"800x700*600", {800, 600, 0}},
      {"", {0, 0, 0}},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseVideoModeText(Text(c.text)), c.mode) << c.text;
  }
}

TEST(VideoModeListTextTest, MarksTheCurrentScreenMode) {
  const std::vector<VideoMode> list = {{640, 480, 16}, {1024, 768, 16}, {1024, 768, 32}};
  DisplayMetrics screen;
  screen.screen_width = 1024;
  screen.screen_height = 768;
  screen.bits_per_pixel = 32;
  // Width, height and depth must all match for the mark, so the 16-bit mode of the same size stays
  // plain. The last line ends with a line break too.
  EXPECT_EQ(Str(VideoModeListText(list, screen)),
            "640*480/16\r\n1024*768/16\r\n1024*768/32<\r\n");
}

// ---- the window with a host that has a frame and a status bar --------------------

class FramedHost : public HeadlessHost {
 public:
  // Both sides together add 16 to the width, and caption plus bottom frame add 38 to the height.
  // The expected rectangles in the tests below rely on these sums.
  static constexpr int32_t kFrameX = 8;        // each side
  static constexpr int32_t kCaption = 30;      // above the client area
  static constexpr int32_t kBottomFrame = 8;
  static constexpr int32_t kBarHeight = 20;

  DisplayMetrics Display() override {
    DisplayMetrics m;
    // The work area is lower than the screen. Its halves, 640 and 497, are the values the fixture
    // writes into Startup.
    m.work_width = 1280;
    m.work_height = 994;
    m.screen_width = 1280;
    m.screen_height = 1024;
    m.bits_per_pixel = 32;
    return m;
  }
  WindowRect AdjustWindowRect(const WindowRect& client, uint32_t style, uint32_t) override {
    // A popup window, the style used in full screen, has no frame here, so its outer and client
    // rectangles are the same.
    if ((style & WS_POPUP) != 0) return client;
    return WindowRect{client.left - kFrameX, client.top - kCaption, client.right + kFrameX,
                      client.bottom + kBottomFrame};
  }
  WindowRect GetClientRect(WindowHandle window) override {
    // The qualified call skips virtual dispatch; its result is taken as the outer size and the
    // frame is removed below. The status bar is not removed, so the window code has to subtract
    // its height itself.
    WindowRect outer = Host::GetClientRect(window);
    if ((plain_window_.style & WS_POPUP) != 0) return outer;
    return WindowRect{0, 0, outer.Width() - 2 * kFrameX, outer.Height() - kCaption - kBottomFrame};
  }
  int32_t StatusBarHeight(WindowHandle) override { return kBarHeight; }
  void ShowStatusBar(WindowHandle, bool shown) override { bar_shown = shown; }
  void SetStatusBarText(WindowHandle, std::string_view text) override { bar_text = text; }
  void SetWindowText(WindowHandle, std::string_view text) override { caption = text; }
  bool EnumDisplaySettings(uint32_t index, DisplayMode* mode) override {
    // False beyond the last entry is what ends the caller's enumeration.
    if (index >= modes.size()) return false;
    *mode = modes[index];
    return true;
  }
  bool ChangeDisplaySettings(const DisplayMode* mode) override {
    // A null mode stands for the return to the desktop's own mode, as in the Windows call, and is
    // counted apart from the attempts.
    if (mode == nullptr) {
      ++restores;
      return true;
    }
    // Recorded before the check for failure, so the list shows refused modes as well, in the order
    // they were tried.
    tried.push_back(*mode);
    for (const DisplayMode& bad : failing) {
      if (bad == *mode) return false;
    }
    return true;
  }
  void PaintMargins(WindowHandle, const WindowRect& display, bool black) override {
    margins = display;
    margins_black = black;
  }
  void BlitFrame(const FrameBlit& blit) override {
    // Counts the call and still passes the block on, so the base class handles it as usual.
    ++blits;
    HeadlessHost::BlitFrame(blit);
  }
  uint32_t style() const { return plain_window_.style; }

  std::vector<DisplayMode> modes = {{640, 480, 16}, {800, 600, 16}, {800, 600, 32}};
  std::vector<DisplayMode> failing;
  std::vector<DisplayMode> tried;
  int restores = 0;
  bool bar_shown = false;
  std::string bar_text;
  std::string caption;
  WindowRect margins;
  bool margins_black = false;
  int blits = 0;
};

// Opens each test with a 20 x 15 tile map, which makes a 640 x 480 buffer, on a host of its own.
// No window exists until a test calls Create.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearProgramStacks();
    ReleaseScreen();
    ReleaseZoom();
    ResetMainWindow();
    ResetMessageLoop();
    SetCurrentHost(&host_);
    Startup.half_work_width = 640;
    Startup.half_work_height = 497;
    MapValue map(20, 15);
    Stacks.maps.PushValue(map);
    // Must follow the push, because the buffer takes its size from map 0.
    SetupScreen();
  }
  void TearDown() override {
    ResetMainWindow();
    ReleaseScreen();
    ReleaseZoom();
    ClearProgramStacks();
    // Comes last, so that the resets above still run with this test's host in place, and before
    // host_ is destroyed with the fixture.
    SetCurrentHost(nullptr);
  }
  void Create() {
    ASSERT_TRUE(CreateMainWindow(TextValue()));
    ShowMainWindow();
  }
  void SetClientSize(int32_t w, int32_t h) {
    const WindowRect now = host_.GetWindowRect(MainWindow.window);
    // The wanted client size is enlarged by the frame to an outer rectangle, keeping the top-left
    // corner. The size message is then delivered by hand, and that is what makes the window code
    // recompute the zoom.
    host_.SetWindowPos(MainWindow.window,
                       WindowRect{now.left, now.top, now.left + w + 2 * FramedHost::kFrameX,
                                  now.top + h + FramedHost::kCaption + FramedHost::kBottomFrame},
                       false, false);
    MainWindowProcedure(HostMessage{MainWindow.window, WM_SIZE, SIZE_RESTORED, 0});
  }

  FramedHost host_;
};

TEST_F(MainWindowTest, OpensAroundTheWorkAreaCentreAtZoomOne) {
  Create();
  // Client 640 x 480 plus the frame: 656 x 518 around (640, 497).
  EXPECT_EQ(host_.GetWindowRect(MainWindow.window), (WindowRect{312, 238, 968, 756}));
  EXPECT_DOUBLE_EQ(Zoom.zoom, 1.0);
  EXPECT_EQ(Zoom.offset_x, 0);
  EXPECT_EQ(Zoom.offset_y, 0);
  EXPECT_TRUE(WindowState.shown);
  // The first show paints the whole screen.
  EXPECT_GE(host_.blits, 1);
  EXPECT_EQ(host_.margins, (WindowRect{0, 0, 640, 480}));
}

TEST_F(MainWindowTest, ResizedClientAreaZoomsAndCentresTheDisplay) {
  Create();
  struct Case {
    int32_t w, h;
    double zoom;
    int32_t display_w, display_h, offset_x, offset_y;
  };
  // Offsets are half of the space left over. At 700 x 500 the zoom 33/32 gives 660 x 495, so (700
  // - 660) / 2 = 20 and 5 / 2 = 2. At 636 x 476 the tolerance keeps the display larger than the
  // client area, and the offsets become -2.
  const Case cases[] = {
      {700, 500, 1.03125, 660, 495, 20, 2},
      {960, 720, 1.5, 960, 720, 0, 0},
      {636, 476, 1.0, 640, 480, -2, -2},
      {1000, 400, 26.0 / 32.0, 520, 390, 240, 5},
  };
  for (const Case& c : cases) {
    SetClientSize(c.w, c.h);
    EXPECT_DOUBLE_EQ(Zoom.zoom, c.zoom) << c.w << "x" << c.h;
    EXPECT_EQ(Zoom.display_width, c.display_w);
    EXPECT_EQ(Zoom.display_height, c.display_h);
    EXPECT_EQ(Zoom.offset_x, c.offset_x);
    EXPECT_EQ(Zoom.offset_y, c.offset_y);
    EXPECT_DOUBLE_EQ(MainWindow.windowed_zoom, c.zoom);
    EXPECT_EQ(host_.margins, (WindowRect{c.offset_x, c.offset_y, c.offset_x + c.display_w,
                                         c.offset_y + c.display_h}));
  }
  // The window rectangle follows the windowed zoom around the new centre.
  const WindowRect before = host_.GetWindowRect(MainWindow.window);
  // Uses the zoom left by the last case, 26/32, so the client part is 520 x 390. Reordering the
  // table changes the numbers expected here.
  const WindowRect computed = ComputeWindowRect();
  EXPECT_EQ(computed.Width(), 520 + 16);
  EXPECT_EQ(computed.Height(), 390 + 38);
  EXPECT_EQ(computed.left, before.left + before.Width() / 2 - computed.Width() / 2);
}

TEST_F(MainWindowTest, StatusBarEnlargesTheWindowAndKeepsTheZoom) {
  Create();
  const WindowRect plain = host_.GetWindowRect(MainWindow.window);
  MainWindow.pending_status_text = Text("Ready");
  ApplyPendingWindowChanges();
  EXPECT_TRUE(host_.bar_shown);
  EXPECT_EQ(host_.bar_text, "Ready");
  EXPECT_EQ(host_.GetWindowRect(MainWindow.window).Height(), plain.Height() + 20);
  // The window grew by the bar's 20 pixels, so the client area is 500 high and 500 - 20 leaves the
  // same 480 for the picture; that is why the zoom stays at 1.
  EXPECT_EQ(MainWindow.available_height, 480);
  EXPECT_DOUBLE_EQ(Zoom.zoom, 1.0);
  // A new window rectangle counts the bar.
  EXPECT_EQ(ComputeWindowRect().Height(), plain.Height() + 20);

  // An empty status text takes the bar away and gives its height back.
  MainWindow.pending_status_text = TextValue();
  ApplyPendingWindowChanges();
  EXPECT_FALSE(host_.bar_shown);
  EXPECT_EQ(host_.GetWindowRect(MainWindow.window).Height(), plain.Height());
  EXPECT_DOUBLE_EQ(Zoom.zoom, 1.0);
}

TEST_F(MainWindowTest, CaptionAndStatusApplyAtTheRedrawOnlyWhenChanged) {
  Create();
  MainWindow.pending_caption = Text("Scores");
  EXPECT_EQ(host_.caption, "");
  ApplyPendingWindowChanges();
  EXPECT_EQ(host_.caption, "Scores");
  EXPECT_EQ(Str(MainWindow.caption), "Scores");
  // Altered behind the window's back: if the second call wrote the unchanged caption again, this
  // text would be lost.
  host_.caption = "changed elsewhere";
  ApplyPendingWindowChanges();
  EXPECT_EQ(host_.caption, "changed elsewhere");
}

TEST_F(MainWindowTest, FullScreenTriesModesDownTheListAndComesBack) {
  Create();
  const WindowRect normal = host_.GetWindowRect(MainWindow.window);
  host_.failing = {{800, 600, 32}};
  // The 640 x 480 buffer asks for 640 x 480 at the deepest depth: 640x480x16
  // here. Ask for 800 x 600 at 32 bits so that the fallback shows.
  MainWindow.requested = VideoMode{800, 600, 32};
  ASSERT_TRUE(SetFullScreen(true));
  // The refused 32-bit mode is followed by the entry before it in the sorted list, which has the
  // same size at 16 bits.
  const std::vector<DisplayMode> tried = {{800, 600, 32}, {800, 600, 16}};
  EXPECT_EQ(host_.tried, tried);
  EXPECT_TRUE(MainWindow.full_screen);
  EXPECT_EQ(MainWindow.current, (VideoMode{800, 600, 16}));
  EXPECT_EQ(host_.GetWindowRect(MainWindow.window), (WindowRect{0, 0, 800, 600}));
  EXPECT_NE(host_.style() & WS_POPUP, 0u);
  // (800 + 4) / 640 is about 1.256, cut down to the quarter step 1.25, which fills 800 x 600
  // exactly.
  EXPECT_DOUBLE_EQ(Zoom.zoom, 1.25);
  EXPECT_EQ(Zoom.display_width, 800);
  EXPECT_EQ(Zoom.display_height, 600);
  EXPECT_TRUE(host_.margins_black);
  EXPECT_TRUE(MouseWindow.full_screen);

  ASSERT_TRUE(SetFullScreen(false));
  EXPECT_FALSE(MainWindow.full_screen);
  EXPECT_EQ(host_.restores, 1);
  EXPECT_EQ(host_.style(), kMainWindowStyle | WS_VISIBLE);
  EXPECT_EQ(host_.GetWindowRect(MainWindow.window), normal);
  EXPECT_DOUBLE_EQ(Zoom.zoom, 1.0);
  EXPECT_FALSE(host_.margins_black);
}

TEST_F(MainWindowTest, FullScreenThatNoModeAllowsLeavesTheWindowAsItWas) {
  Create();
  const WindowRect normal = host_.GetWindowRect(MainWindow.window);
  // Makes the host refuse every mode it offers, so the attempt has to fail.
  host_.failing = host_.modes;
  EXPECT_FALSE(SetFullScreen(true));
  // The chosen 640x480x16, then nothing after it of that size, then the
  // modes before it: none.
  EXPECT_EQ(host_.tried.size(), 1u);
  EXPECT_FALSE(MainWindow.full_screen);
  EXPECT_EQ(host_.style(), kMainWindowStyle | WS_VISIBLE);
  EXPECT_EQ(host_.GetWindowRect(MainWindow.window), normal);
  EXPECT_DOUBLE_EQ(Zoom.zoom, 1.0);
}

TEST_F(MainWindowTest, VideoModeTextEntersFullScreenOnlyForANewRequest) {
  Create();
  SetVideoMode(Text("25*18/16"));  // 800 x 576 tiles -> 800x600x16
  EXPECT_TRUE(MainWindow.full_screen);
  EXPECT_EQ(MainWindow.current, (VideoMode{800, 600, 16}));
  const size_t tries = host_.tried.size();
  // In pixels this is what 25 x 18 tiles came to, so the parsed requests are equal and the number
  // of attempts must not grow.
  SetVideoMode(Text("800*576/16"));
  EXPECT_EQ(host_.tried.size(), tries);  // the same request: nothing
  SetVideoMode(Text("640*480"));
  EXPECT_EQ(MainWindow.current, (VideoMode{640, 480, 16}));
  // The host keeps reporting a 1280 x 1024 screen, so the mark on 640*480/16 shows that the list
  // follows the current full-screen mode.
  EXPECT_EQ(Str(VideoModeList()), "640*480/16<\r\n800*600/16\r\n800*600/32\r\n");
}

TEST_F(MainWindowTest, SizingMessageSnapsTheProposedRectangle) {
  Create();
  WindowRect proposed{100, 50, 1100, 810};
  // The message carries the address of the rectangle, and the procedure rewrites it in place. The
  // same message is sent again later, so `proposed` has to stay alive and be refilled first.
  HostMessage sizing{MainWindow.window, WM_SIZING, WMSZ_BOTTOMRIGHT,
                     reinterpret_cast<intptr_t>(&proposed)};
  EXPECT_TRUE(MainWindowProcedure(sizing));
  EXPECT_EQ(proposed, (WindowRect{100, 50, 1096, 823}));
  EXPECT_EQ(host_.GetWindowRect(MainWindow.window), proposed);

  // With the status bar shown the client area is taken without it.
  MainWindow.pending_status_text = Text("x");
  ApplyPendingWindowChanges();
  // Height 780 less the frame's 38 and the bar's 20 leaves 722, the same client area as before.
  // The snapped outer height is 773 + 20 = 793, so the bottom is 50 + 793 = 843.
  proposed = WindowRect{100, 50, 1100, 830};
  EXPECT_TRUE(MainWindowProcedure(sizing));
  EXPECT_EQ(proposed, (WindowRect{100, 50, 1096, 843}));
}

TEST_F(MainWindowTest, CloseEndsTheProgramOnlyWhenAllowed) {
  Create();
  HostMessage message;
  MainWindow.may_close = false;
  MainWindowProcedure(HostMessage{MainWindow.window, WM_CLOSE, 0, 0});
  EXPECT_TRUE(MainWindow.close_requested);
  // Looks for the quit message without removing it. When closing is not allowed, the request is
  // merely noted in close_requested.
  EXPECT_FALSE(host_.PeekMessage(message, WM_QUIT, WM_QUIT, PM_NOREMOVE));

  MainWindow.may_close = true;
  MainWindowProcedure(HostMessage{MainWindow.window, WM_CLOSE, 0, 0});
  EXPECT_TRUE(host_.PeekMessage(message, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MainWindowTest, AltEnterTogglesFullScreenAndIsConsumed) {
  Create();
  // 13 is the Enter key, and bit 29 of the last value says that Alt is held. The plain key message
  // below lacks that bit and must be left for others to handle.
  const HostMessage alt_enter{MainWindow.window, WM_SYSKEYDOWN, 13, 0x201C0001};
  EXPECT_FALSE(HandleAltEnter(HostMessage{MainWindow.window, WM_KEYDOWN, 13, 0x001C0001}));
  EXPECT_TRUE(HandleAltEnter(alt_enter));
  EXPECT_TRUE(MainWindow.full_screen);
  EXPECT_TRUE(HandleAltEnter(alt_enter));
  EXPECT_FALSE(MainWindow.full_screen);
}

TEST_F(MainWindowTest, SizeMessagesWhileChangingModeAreIgnored) {
  Create();
  MainWindow.changing_mode = true;
  const WindowRect now = host_.GetWindowRect(MainWindow.window);
  // 976 x 758 outside is a 960 x 720 client area, which would mean zoom 1.5. With the flag set the
  // size message must leave the zoom at 1; the same message takes effect once the flag is cleared.
  host_.SetWindowPos(MainWindow.window,
                     WindowRect{now.left, now.top, now.left + 976, now.top + 758}, false, false);
  MainWindowProcedure(HostMessage{MainWindow.window, WM_SIZE, SIZE_RESTORED, 0});
  EXPECT_DOUBLE_EQ(Zoom.zoom, 1.0);
  MainWindow.changing_mode = false;
  MainWindowProcedure(HostMessage{MainWindow.window, WM_SIZE, SIZE_RESTORED, 0});
  EXPECT_DOUBLE_EQ(Zoom.zoom, 1.5);
}

}  // namespace
}  // namespace kolvo
