// The desktop host under Qt's offscreen platform: Qt events in, host
// message records out; blits into the window's picture; the timer; the
// window operations the main window uses.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include <cstdlib>
#include <thread>
#include <vector>

#include "host/desktop/desktop_host_qt.h"

namespace kolvo {
namespace {

// A message of the program's own, to see where the paint message goes.
constexpr uint32_t WM_USER_TEST = 0x0400;

// Gives each test its own host with one shown window. Key and Mouse feed Qt events straight into
// the widget, Drain collects the host messages that result, and Of narrows them to the kinds under
// test. A derived fixture changes options_ before calling this SetUp, because the host is built
// from it there.
class DesktopHostTest : public ::testing::Test {
 protected:
  // Qt reads this variable when the application object is created, so it has to be set before the
  // first host exists.
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

  void SetUp() override {
    host_ = std::make_unique<DesktopHost>(options_);
    window_ = host_->CreateMainWindow("Check", WS_OVERLAPPEDWINDOW, 0,
                                      WindowRect{100, 80, 420, 320});
    ASSERT_NE(window_, kNoWindow);
    host_->ShowWindow(window_, SW_SHOW);
    // Throws away what creating and showing the window queued, so that a test sees just the
    // messages it caused itself.
    Drain();
  }
  void TearDown() override {
    host_->DestroyWindow(window_);
    host_.reset();
  }

  // Everything queued after Qt has delivered its events.
  std::vector<HostMessage> Drain() {
    QCoreApplication::processEvents();
    std::vector<HostMessage> messages;
    HostMessage m;
    while (host_->PeekMessage(m, 0, 0, PM_REMOVE)) {
      // The message that ends the loop is not returned, and anything behind it stays queued.
      // WM_QUIT has to end it, since a peek can report it again after it was fetched, as the tick
      // limit test shows.
      if (m.message == WM_TIMER || m.message == WM_QUIT) break;
      messages.push_back(m);
    }
    return messages;
  }
  // The messages of kinds we care for, in order.
  std::vector<HostMessage> Of(const std::vector<HostMessage>& all,
                              std::initializer_list<uint32_t> kinds) {
    std::vector<HostMessage> kept;
    for (const HostMessage& m : all) {
      for (uint32_t k : kinds) {
        // The kinds must be distinct: without a break here, one listed twice would keep its
        // message twice.
        if (m.message == k) kept.push_back(m);
      }
    }
    return kept;
  }
  // sendEvent delivers at once and straight to the widget, so keyboard focus plays no part. The
  // X11 keycode travels as the event's native scan code.
  void Key(QEvent::Type type, int key, uint32_t keycode, Qt::KeyboardModifiers modifiers,
           const QString& text = {}) {
    QKeyEvent event(type, key, modifiers, keycode, 0, 0, text);
    QCoreApplication::sendEvent(host_->widget(), &event);
  }
  // `button` is the one that changed and `buttons` the set held after the event, so a left release
  // passes LeftButton and NoButton.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(host_->widget()->mapToGlobal(at)), button,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(host_->widget(), &event);
  }

  RunOptions options_;
  std::unique_ptr<DesktopHost> host_;
  WindowHandle window_ = kNoWindow;
};

struct Expected {
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
};

void ExpectMessages(const std::vector<HostMessage>& got, const std::vector<Expected>& want,
                    const char* what) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
  // carries on with its next group.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].message, want[i].message) << what << " #" << i;
    EXPECT_EQ(got[i].wParam, want[i].wparam) << what << " #" << i;
    EXPECT_EQ(got[i].lParam, want[i].lparam) << what << " #" << i;
  }
}

const std::initializer_list<uint32_t> kKeyKinds = {WM_KEYDOWN, WM_KEYUP, WM_CHAR,
                                                    WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};

// lParam holds the repeat count in bits 0..15, the scan code in 16..23, then extended (24),
// context (29), previous state (30) and transition (31). For A, keycode 38 less 8 is 0x1E, giving
// 0x001E0001; the release adds bits 30 and 31 and becomes 0xC01E0001.
TEST_F(DesktopHostTest, KeysBecomeKeyAndCharacterMessages) {
  Key(QEvent::KeyPress, Qt::Key_A, 38, Qt::NoModifier, "a");
  Key(QEvent::KeyRelease, Qt::Key_A, 38, Qt::NoModifier, "a");
  ExpectMessages(Of(Drain(), kKeyKinds),
                 {{WM_KEYDOWN, 65, 0x001E0001},
                  {WM_CHAR, 'a', 0x001E0001},
                  {WM_KEYUP, 65, 0xC01E0001}},
                 "a");

  // Alt and a letter with it are system keys; the Alt press carries the context bit.
  Key(QEvent::KeyPress, Qt::Key_Alt, 64, Qt::AltModifier);
  Key(QEvent::KeyPress, Qt::Key_F, 41, Qt::AltModifier, "f");
  Key(QEvent::KeyRelease, Qt::Key_F, 41, Qt::AltModifier, "f");
  // Sent without AltModifier, as Alt is already up: the expected 0xC0380001 lacks the context bit
  // 0x20000000, yet the message is still WM_SYSKEYUP. F's release, with Alt held, has the bit:
  // 0xE0210001.
  Key(QEvent::KeyRelease, Qt::Key_Alt, 64, Qt::NoModifier);
  ExpectMessages(Of(Drain(), kKeyKinds),
                 {{WM_SYSKEYDOWN, 18, 0x20380001},
                  {WM_SYSKEYDOWN, 70, 0x20210001},
                  {WM_SYSCHAR, 'f', 0x20210001},
                  {WM_SYSKEYUP, 70, 0xE0210001},
                  {WM_SYSKEYUP, 18, 0xC0380001}},
                 "Alt+F");

  // AltGr arrives with a left Ctrl of its own.
  Key(QEvent::KeyPress, Qt::Key_AltGr, 108, Qt::NoModifier);
  // One Qt release has to undo both keys in reverse order, 18 before 17. Of the two, 18 alone
  // carries the extended bit, 0x01000000.
  Key(QEvent::KeyRelease, Qt::Key_AltGr, 108, Qt::NoModifier);
  ExpectMessages(Of(Drain(), kKeyKinds),
                 {{WM_KEYDOWN, 17, 0x001D0001},
                  {WM_KEYDOWN, 18, 0x01380001},
                  {WM_KEYUP, 18, 0xC1380001},
                  {WM_KEYUP, 17, 0xC01D0001}},
                 "AltGr");

  // Keypad Enter is extended; Delete types no character.
  Key(QEvent::KeyPress, Qt::Key_Enter, 104, Qt::KeypadModifier, "\r");
  Key(QEvent::KeyPress, Qt::Key_Delete, 119, Qt::NoModifier, QString(QChar(0x7F)));
  ExpectMessages(Of(Drain(), kKeyKinds),
                 {{WM_KEYDOWN, 13, 0x011C0001}, {WM_CHAR, 13, 0x011C0001},
                  {WM_KEYDOWN, 46, 0x01530001}},
                 "Enter, Delete");
}

TEST_F(DesktopHostTest, HeldKeysAndCharactersInTheCodePage) {
  Key(QEvent::KeyPress, Qt::Key_Shift, 62, Qt::ShiftModifier);
  EXPECT_TRUE(host_->IsKeyDown(16));
  // Keycode 62 is the right Shift, so 16, which stands for either side, and 161 go down together
  // while 160 stays up.
  EXPECT_TRUE(host_->IsKeyDown(161));
  EXPECT_FALSE(host_->IsKeyDown(160));
  Key(QEvent::KeyRelease, Qt::Key_Shift, 62, Qt::NoModifier);
  EXPECT_FALSE(host_->IsKeyDown(16));
  EXPECT_FALSE(host_->IsKeyDown(161));

  Key(QEvent::KeyPress, Qt::Key_CapsLock, 66, Qt::NoModifier);
  EXPECT_TRUE(host_->IsKeyToggled(20));
  Key(QEvent::KeyPress, Qt::Key_CapsLock, 66, Qt::NoModifier);
  EXPECT_FALSE(host_->IsKeyToggled(20));

  host_->SetCharacterCodePage(1250);
  Drain();
  // The character is U+010D, too large for one byte. In code page 1250 it is 0xE8, and WM_CHAR
  // must carry that byte.
  Key(QEvent::KeyPress, 0x10d, 0, Qt::NoModifier, QString::fromUtf8("č"));
  const std::vector<HostMessage> chars = Of(Drain(), {WM_CHAR});
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, 0xE8u);
}

TEST_F(DesktopHostTest, MouseMessagesCarryButtonsAndClientPosition) {
  Mouse(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {12, 25}, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {12, 25}, Qt::LeftButton, Qt::NoButton);
  Mouse(QEvent::MouseButtonDblClick, {12, 25}, Qt::RightButton, Qt::RightButton);
  // Positions pack as y << 16 | x, so {10, 20} gives 0x0014000A. wParam shows the buttons still
  // held, hence 0 on the release. The move is preceded by WM_SETCURSOR, whose lParam has the mouse
  // message in the high word and hit-test code 1, the client area, in the low one.
  ExpectMessages(
      Of(Drain(), {WM_SETCURSOR, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDBLCLK}),
      {{WM_LBUTTONDOWN, MK_LBUTTON, (20 << 16) | 10},
       {WM_SETCURSOR, DesktopHost::kMainWindowHandle, (WM_MOUSEMOVE << 16) | 1},
       {WM_MOUSEMOVE, MK_LBUTTON, (25 << 16) | 12},
       {WM_LBUTTONUP, 0, (25 << 16) | 12},
       {WM_RBUTTONDBLCLK, MK_RBUTTON, (25 << 16) | 12}},
      "mouse");
}

TEST_F(DesktopHostTest, ClosingAsksTheProgramInsteadOfClosing) {
  host_->widget()->close();
  EXPECT_EQ(Of(Drain(), {WM_CLOSE}).size(), 1u);
  EXPECT_TRUE(host_->widget()->isVisible());
}

TEST_F(DesktopHostTest, BlitsGoThroughThePaletteIntoTheWindow) {
  uint8_t palette[1024] = {};
  for (int i = 0; i < 256; ++i) {
    // The channels follow different formulas so that a swapped pair shows up: index 9 gives blue
    // 9, green 246, red 4.
    palette[4 * i] = static_cast<uint8_t>(i);          // blue
    palette[4 * i + 1] = static_cast<uint8_t>(255 - i);  // green
    palette[4 * i + 2] = static_cast<uint8_t>(i / 2);    // red
  }
  // A 4 x 3 bottom-up frame: row 0 is the bottom row.
  const uint8_t frame[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  FrameBlit blit;
  blit.x = 5;
  blit.y = 7;
  blit.width = 4;
  blit.height = 3;
  blit.stride = -4;
  // top_row is the row shown uppermost, and adding the stride moves one row down the screen. From
  // frame + 8 in steps of -4, the rows start with 9, 5 and 1.
  blit.top_row = frame + 8;
  blit.palette = palette;
  host_->BlitFrame(blit);
  const QImage& image = host_->widget()->surface().image();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      const uint8_t index = frame[(2 - row) * 4 + col];
      EXPECT_EQ(image.pixel(5 + col, 7 + row), qRgb(index / 2, 255 - index, index))
          << col << "," << row;
    }
  }

  // A 32-bit block (blue, green, red, 0), half of it outside the window.
  const int width = image.width();
  // In little-endian memory 0x00123456 lies as 56 34 12 00, blue first. The picture must hold
  // 0xFF123456, with the alpha filled in.
  const uint32_t colours[2] = {0x00123456u, 0x00ABCDEFu};
  FrameBlit wide;
  // Column width - 1 is the last one inside, so the second colour has to be clipped.
  wide.x = width - 1;
  wide.y = 0;
  wide.width = 2;
  wide.height = 1;
  wide.bits_per_pixel = 32;
  wide.stride = 8;
  wide.top_row = reinterpret_cast<const uint8_t*>(colours);
  host_->BlitFrame(wide);
  EXPECT_EQ(host_->widget()->surface().image().pixel(width - 1, 0), 0xFF123456u);

  // The margins around a display rectangle, in black.
  host_->PaintMargins(window_, WindowRect{5, 7, 9, 10}, true);
  EXPECT_EQ(host_->widget()->surface().image().pixel(0, 0), qRgb(0, 0, 0));
  // Right and bottom are exclusive: 5..9 by 7..10 is exactly the 4 x 3 frame blitted above, and
  // its first pixel, index 9, must survive the black.
  EXPECT_EQ(host_->widget()->surface().image().pixel(5, 7), qRgb(9 / 2, 255 - 9, 9));
}

TEST_F(DesktopHostTest, PaintComesAfterQueuedMessagesAndOnce) {
  Drain();
  host_->InvalidateWindow(window_);
  host_->InvalidateWindow(window_);
  // Posted after both invalidations yet expected first: WM_PAINT waits for the queued message, and
  // the two requests merge into one.
  host_->PostMessage(HostMessage{window_, WM_USER_TEST, 0, 0});
  const std::vector<HostMessage> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_USER_TEST);
  EXPECT_EQ(got[1].message, WM_PAINT);
}

TEST_F(DesktopHostTest, FullScreenStyleCoversTheScreenAndComesBack) {
  DisplayMode mode;
  ASSERT_TRUE(host_->EnumDisplaySettings(0, &mode));
  EXPECT_FALSE(host_->EnumDisplaySettings(1, &mode));
  // The refused call for mode 1 was handed the same record and must have left it usable for this
  // check and the size comparison below.
  EXPECT_TRUE(host_->ChangeDisplaySettings(&mode));
  DisplayMode other = mode;
  other.width += 16;
  EXPECT_FALSE(host_->ChangeDisplaySettings(&other));

  host_->SetWindowStyle(window_, WS_POPUP | WS_VISIBLE, WS_EX_CONTROLPARENT);
  Drain();
  EXPECT_TRUE(host_->widget()->isFullScreen());
  EXPECT_EQ(host_->GetClientRect(window_), (WindowRect{0, 0, mode.width, mode.height}));
  EXPECT_EQ(host_->AdjustWindowRect(WindowRect{0, 0, 10, 10}, WS_POPUP, 0),
            (WindowRect{0, 0, 10, 10}));

  host_->SetWindowStyle(window_, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
  Drain();
  EXPECT_FALSE(host_->widget()->isFullScreen());
}

TEST_F(DesktopHostTest, StatusBarHasAHeightAndText) {
  EXPECT_TRUE(host_->CreateStatusBar(window_));
  EXPECT_GT(host_->StatusBarHeight(window_), 0);
  host_->SetStatusBarText(window_, "Score: 12");
  host_->ShowStatusBar(window_, true);
  EXPECT_EQ(host_->widget()->status_label()->text(), QString("Score: 12"));
  EXPECT_TRUE(host_->widget()->status_bar()->isVisibleTo(host_->widget()));
  const FontHandle font = host_->CreateFont(FontRequest{.face = "Arial", .height = 14});
  EXPECT_NE(font, kNoFont);
  host_->SetStatusBarFont(window_, font);
  EXPECT_EQ(host_->widget()->status_label()->font().pixelSize(), 14);
  EXPECT_FALSE(host_->FontFamilies().empty());
}

TEST_F(DesktopHostTest, UserResizeProposesARectangleToSnap) {
  // Sizes within a moment of the runtime's own placement are not the user's.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Drain();
  host_->widget()->resize(500, 400);
  const std::vector<HostMessage> got = Of(Drain(), {WM_SIZING, WM_SIZE});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_SIZING);
  ASSERT_NE(got[0].lParam, 0);
  // lParam is an address, read here after the message has left the queue, so the rectangle must
  // outlive the message record.
  const auto* proposed = reinterpret_cast<const WindowRect*>(got[0].lParam);
  // The outer rectangle: the client area and the frame around it.
  const QMargins frame = host_->widget()->frame_margins();
  EXPECT_EQ(proposed->Width(), 500 + frame.left() + frame.right());
  EXPECT_EQ(proposed->Height(), 400 + frame.top() + frame.bottom());
  EXPECT_EQ(host_->AdjustWindowRect(WindowRect{0, 0, 500, 400}, WS_OVERLAPPEDWINDOW, 0).Width(),
            proposed->Width());
  EXPECT_EQ(got[0].wParam, WMSZ_BOTTOMRIGHT);
  EXPECT_EQ(got[1].message, WM_SIZE);
  // WM_SIZE, unlike WM_SIZING, reports the client size: 400 << 16 | 500 is 0x019001F4.
  EXPECT_EQ(got[1].lParam, (400 << 16) | 500);
}

class DesktopTimerTest : public DesktopHostTest {
 protected:
  void SetUp() override {
    options_.ticks = 2;
    DesktopHostTest::SetUp();
  }
};

// With ticks at 2, the third wait has to end in WM_QUIT instead of another tick.
TEST_F(DesktopTimerTest, TimerTicksAndTheTickLimitQuits) {
  ASSERT_TRUE(host_->SetTimer(543, 60));
  std::vector<uint32_t> kinds;
  for (int i = 0; i < 3; ++i) {
    HostMessage m;
    do {
      m = host_->GetMessage();
    } while (m.message != WM_TIMER && m.message != WM_QUIT);
    kinds.push_back(m.message);
    if (m.message == WM_TIMER) {
      EXPECT_EQ(m.wParam, 543u);
    }
  }
  EXPECT_EQ(kinds, (std::vector<uint32_t>{WM_TIMER, WM_TIMER, WM_QUIT}));
  HostMessage again;
  // The filter asks for WM_TIMER alone, yet WM_QUIT gets through, and it is still there after
  // GetMessage returned it.
  EXPECT_TRUE(host_->PeekMessage(again, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_EQ(again.message, WM_QUIT);
}

}  // namespace
}  // namespace kolvo
