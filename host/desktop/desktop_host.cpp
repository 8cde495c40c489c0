/*
 * Carries out the runtime's window, input, timer, cursor and font calls on a real screen through
 * Qt, and takes the headless host's answers for display facts and message boxes when no display
 * opens. EnsureApplication does the Qt setup on first need, and a non-null wake_ marks it as done.
 * Process lets Qt deliver its events, which the main widget reports back as records in queue_;
 * GetMessage and PeekMessage then pick one through Take. Calls that name a window pass
 * IsMainWindow first, so before CreateMainWindow and after DestroyWindow they do nothing or give
 * an empty answer.
 */
#include "host/desktop/desktop_host.h"

#include <QtCore/QEventLoop>
#include <QtCore/QLibraryInfo>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QMessageBox>
#include <time.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/code_page.h"
#include "host/desktop/desktop_host_qt.h"
#include "host/locale_language.h"
#include "host/desktop/runtime_images.h"
#include "host/quit_signal.h"

namespace kolvo {

namespace {

// Programs count 18.20648 ticks per second.
constexpr double kTickRate = 18.20648;
// One tick lasts about 54.9 ms, rounded to whole nanoseconds so that adding it up many times
// drifts very little.
const auto kTickPeriod =
    std::chrono::nanoseconds(static_cast<int64_t>(std::llround(1e9 / kTickRate)));
// Between two looks at Qt's events from PeekMessage, so that a busy loop's
// frequent look for the timer costs next to nothing.
constexpr auto kPeekProcessInterval = std::chrono::milliseconds(1);
// Between two looks for a termination signal while no timer runs.
constexpr int kQuitLookInterval = 100;

// State bits that MouseMessage joins in wParam: the middle button held together with Shift gives
// 0x0014.
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;
constexpr uintptr_t MK_MBUTTON = 0x0010;
constexpr intptr_t HTCLIENT = 1;

// The codes index held_. A modifier has a general code (16 to 18) and one for each side (160 to
// 165), and SetHeld keeps the two in step.
constexpr uint32_t kVkShift = 16;
constexpr uint32_t kVkControl = 17;
constexpr uint32_t kVkMenu = 18;
constexpr uint32_t kVkF10 = 121;
constexpr uint32_t kVkLeftShift = 160;
constexpr uint32_t kVkRightShift = 161;
constexpr uint32_t kVkLeftControl = 162;
constexpr uint32_t kVkRightControl = 163;
constexpr uint32_t kVkLeftMenu = 164;
constexpr uint32_t kVkRightMenu = 165;
// The extended flag does not tell the two Shift keys apart, so SetHeld goes by this scan code.
constexpr uint32_t kRightShiftScan = 0x36;

// Caps Lock, Num Lock, Scroll Lock and Insert in the Windows numbering: the keys whose press flips
// a state that outlasts it.
bool IsToggleKey(uint32_t vk) { return vk == 20 || vk == 144 || vk == 145 || vk == 45; }

// The right and bottom edges lie one past the last pixel. QRect::right() is the last pixel itself,
// so the edges are worked out from the size: left 10 and width 100 give 110, where right() would
// say 109.
WindowRect ToWindowRect(const QRect& r) {
  return WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Whether Qt will find a display: an X server that answers, or a platform
// that needs none.
bool DisplayAvailable(std::string* error) {
  // Qt ends the whole process when its platform plugin cannot connect, so this look has to come
  // before the QApplication is made.
  const char* platform_env = std::getenv("QT_QPA_PLATFORM");
  const std::string platform = platform_env != nullptr ? platform_env : "";
  // A prefix test, because the variable may carry options after the name. Any other named
  // platform, such as offscreen, is left for Qt to open.
  if (!platform.empty() && platform.rfind("xcb", 0) != 0) return true;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Wayland counts only when no platform is named; with xcb asked for, an X display is required.
    if (platform.empty() && wayland != nullptr && *wayland != '\0') return true;
    *error = "no display to open (DISPLAY is not set); --headless runs without one";
    return false;
  }
  // A failed xcb_connect still returns a connection object in an error state, which has to be
  // given back with xcb_disconnect like a working one.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = connection != nullptr && xcb_connection_has_error(connection) == 0;
  if (connection != nullptr) xcb_disconnect(connection);
  if (!ok) {
    *error = std::string("cannot open the display ") + display + "; --headless runs without one";
  }
  return ok;
}

// The runtime keeps no log: Qt's notes and warnings are dropped, its
// critical and fatal messages still reach standard error.
void QuietMessages(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "kolvo: %s\n", text.toLocal8Bit().constData());
  }
}

// QApplication takes argc by reference and uses both values for as long as it lives, so they need
// static storage.
int g_argc = 1;
char g_program_name[] = "kolvo";
char* g_argv[] = {g_program_name, nullptr};

}  // namespace

std::unique_ptr<Host> MakeDesktopHost(const RunOptions& options) {
  return std::make_unique<DesktopHost>(options);
}

DesktopHost::DesktopHost(RunOptions options) : HeadlessHost(std::move(options)) {}

DesktopHost::~DesktopHost() {
  // Widgets must be gone before the QApplication. The controls go first because their hooks look
  // into widget_ and fonts_; application_ is declared ahead of the other members and so is
  // destroyed after them.
  controls_.reset();
  widget_.reset();
  wake_.reset();
  cursors_.clear();
  fonts_.clear();
}

void DesktopHost::SetUiLanguage(uint32_t primary_language_id) {
  ui_language_ = primary_language_id;
  // Before the application exists the language is only remembered; EnsureApplication installs the
  // translator later.
  if (QApplication::instance() != nullptr) InstallTranslator();
}

void DesktopHost::InstallTranslator() {
  // The old translator leaves Qt before it is deleted, so that two languages are not stacked after
  // a change.
  if (translator_ != nullptr) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  const std::string code = LanguageCodeOfPrimaryId(ui_language_);
  if (code.empty() || code == "en") return;
  auto translator = std::make_unique<QTranslator>();
  // Without a translation Qt's English texts stay.
  if (!translator->load(QString::fromStdString("qtbase_" + code),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return;
  }
  // Qt does not take ownership, so translator_ must keep the object for as long as it is
  // installed.
  QCoreApplication::installTranslator(translator.get());
  translator_ = std::move(translator);
}

bool DesktopHost::EnsureApplication() {
  // wake_ is made late in the setup below, and only after a display was found, so its presence
  // answers for the whole of it.
  if (wake_ != nullptr) return true;
  // A failure is final for this host: the display is not tried again, and display_error_ keeps the
  // reason for CreateMainWindow to print.
  if (application_failed_) return false;
  // An application that already exists is used as it is, and application_ then stays null because
  // it belongs to someone else.
  if (QApplication::instance() == nullptr) {
    if (!DisplayAvailable(&display_error_)) {
      application_failed_ = true;
      return false;
    }
    // Installed ahead of the application so that messages from Qt's own start are filtered too.
    qInstallMessageHandler(QuietMessages);
    application_ = std::make_unique<QApplication>(g_argc, g_argv);
  }
  // The run ends through WM_QUIT in the message queue, not because a Qt window was closed.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallTranslator();
  // One look everywhere; the faces programs name come from the metric-
  // compatible Liberation fonts.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
  QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                            QStringLiteral("Liberation Serif"));
  // This timer bounds the wait in GetMessage: Process(true) blocks until some event comes, and the
  // timeout is such an event.
  wake_ = std::make_unique<QTimer>();
  wake_->setSingleShot(true);
  // Qt's default coarse timers may be off by about 5 percent, nearly 3 ms of a 55 ms tick.
  wake_->setTimerType(Qt::PreciseTimer);
  // The handler has nothing to do, since GetMessage looks at the clock itself after waking.
  QObject::connect(wake_.get(), &QTimer::timeout, [] {});
  // Cursors need a running GUI application, so the two fixed shapes are made here and not in the
  // constructor. CreateCursor numbers its own from kRuntimeCursor + 1 and cannot overwrite them.
  cursors_[kArrowCursor] = QCursor(Qt::ArrowCursor);
  const RuntimeCursorPlanes own = RuntimeCursorShape();
  cursors_[kRuntimeCursor] =
      CursorFromPlanes(own.and_plane.data(), own.xor_plane.data(), own.hot_x, own.hot_y);
  return true;
}

// ---- the real clocks ----

LocalTime DesktopHost::LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  localtime_r(&now.tv_sec, &parts);
  LocalTime time;
  // The C library counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 is January
  // 2024. Its weekday already starts with Sunday as 0 and is passed on unchanged.
  time.year = static_cast<uint16_t>(parts.tm_year + 1900);
  time.month = static_cast<uint16_t>(parts.tm_mon + 1);
  time.day_of_week = static_cast<uint16_t>(parts.tm_wday);
  time.day = static_cast<uint16_t>(parts.tm_mday);
  time.hour = static_cast<uint16_t>(parts.tm_hour);
  time.minute = static_cast<uint16_t>(parts.tm_min);
  // A leap second reads as the last ordinary one.
  time.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  time.millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000);
  return time;
}

int64_t DesktopHost::LocalTimeOffsetSeconds() {
  const time_t now = time(nullptr);
  tm parts{};
  if (localtime_r(&now, &parts) == nullptr) return 0;
  // Seconds east of UTC with daylight saving included: 3600 in a zone one hour ahead, 7200 there
  // in summer. It is worked out anew at every call, so a change during the run is seen.
  return parts.tm_gmtoff;
}

// Setting the wall clock does not disturb this count, as it comes from the monotonic clock.
uint32_t DesktopHost::MillisecondCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t milliseconds =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // The sum is made in 64 bits and then cut, so the counter wraps to 0 after 2^32 ms, about 49.7
  // days. Unsigned subtraction of two readings stays right across one wrap.
  return static_cast<uint32_t>(milliseconds);
}

// The monotonic clock counts nanoseconds.
std::optional<int64_t> DesktopHost::PerformanceFrequency() {
  timespec resolution{};
  // The resolution itself is not used; the call only shows whether the clock exists.
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return std::nullopt;
  return 1000000000;
}

std::optional<int64_t> DesktopHost::PerformanceCounter() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return std::nullopt;
  // Counts in the unit PerformanceFrequency reports: two readings 250000000 apart are a quarter of
  // a second apart.
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// ---- facts of the display ----

DisplayMetrics DesktopHost::Display() {
  if (!EnsureApplication()) return HeadlessHost::Display();
  // With several screens the one holding the window counts; before there is a window, the primary
  // one.
  QScreen* screen = widget_ != nullptr && widget_->screen() != nullptr
                        ? widget_->screen()
                        : QGuiApplication::primaryScreen();
  if (screen == nullptr) return HeadlessHost::Display();
  DisplayMetrics metrics;
  metrics.screen_width = screen->geometry().width();
  metrics.screen_height = screen->geometry().height();
  metrics.work_width = screen->availableGeometry().width();
  metrics.work_height = screen->availableGeometry().height();
  // A 24-bit visual keeps its pixels in 32 bits, as true-colour modes report.
  const int depth = screen->depth();
  metrics.bits_per_pixel = depth == 24 ? 32 : depth;
  return metrics;
}

WindowHandle DesktopHost::ForegroundWindow() {
  // Gives kNoWindow while another program is in front, even though the window exists.
  return widget_ != nullptr && widget_->isActiveWindow() ? kMainWindowHandle : kNoWindow;
}

void DesktopHost::SetForegroundWindow(WindowHandle window) {
  if (!IsMainWindow(window)) return;
  widget_->raise();
  widget_->activateWindow();
}

int DesktopHost::MessageBox(std::string_view caption, std::string_view text, uint32_t code_page,
                            uint32_t style) {
  if (!EnsureApplication()) return HeadlessHost::MessageBox(caption, text, code_page, style);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The style packs three choices in hex digits: the buttons in the lowest, the icon in the
  // second, the default button in the third. 0x124 is Yes and No (4), the question icon (0x20) and
  // the second button, No, as default.
  switch (style & 0xF0) {
    case 0x10: icon = QMessageBox::Critical; break;
    case 0x20: icon = QMessageBox::Question; break;
    case 0x30: icon = QMessageBox::Warning; break;
    case 0x40: icon = QMessageBox::Information; break;
    default: break;
  }
  // Pairs Qt's button with the number the program expects back. The order in the list matters,
  // since the default button is chosen by position.
  struct Choice {
    QMessageBox::StandardButton button;
    int answer;
  };
  std::vector<Choice> choices;
  switch (style & 0x0F) {
    case 1: choices = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}}; break;
    case 2: choices = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}}; break;
    case 3: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}}; break;
    case 4: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}}; break;
    case 5: choices = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}}; break;
    default: choices = {{QMessageBox::Ok, 1}}; break;
  }
  QMessageBox::StandardButtons buttons;
  for (const Choice& c : choices) buttons |= c.button;
  QMessageBox box(icon, QString::fromStdString(CodePageToUtf8(caption, code_page)),
                  QString::fromStdString(CodePageToUtf8(text, code_page)), buttons,
                  widget_.get());
  const size_t chosen = (style >> 8) & 0x0F;
  // A position past the end takes the last button: with Ok alone, style 0x200 asks for index 2 and
  // gets index 0.
  box.setDefaultButton(choices[std::min(chosen, choices.size() - 1)].button);
  // Runs Qt's loop inside this call, so the caller is held until the box closes. Messages that
  // arrive meanwhile wait in queue_.
  const int result = box.exec();
  for (const Choice& c : choices) {
    if (result == c.button) return c.answer;
  }
  // Closed without a button: cancel where there is one, else the only answer.
  for (const Choice& c : choices) {
    if (c.answer == 2) return 2;
  }
  return choices.front().answer;
}

// ---- messages and the timer ----

void DesktopHost::PostMessage(const HostMessage& message) { queue_.Post(message); }

void DesktopHost::QueueMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  queue_.Post(HostMessage{kMainWindowHandle, message, wparam, lparam});
}

// At most one WM_SIZING waits in the queue. Further drag steps just replace the stored rectangle
// and edge, so widths 400, 410 and 420 reported before the program looks come out as a single
// message with 420.
void DesktopHost::QueueSizing(const WindowRect& proposed, uintptr_t edge) {
  sizing_proposed_ = proposed;
  sizing_edge_ = edge;
  if (sizing_pending_) return;
  sizing_pending_ = true;
  // The lParam is left 0 here; Take puts in the rectangle's address when the message is looked at.
  QueueMessage(WM_SIZING, edge, 0);
}

void DesktopHost::Process(bool wait) {
  // Without an application there are no events to process, and GetMessage relies on this returning
  // at once.
  if (wake_ == nullptr) return;
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
  // processEvents leaves objects given to deleteLater alone when no event loop is running, so
  // their deletion is asked for by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Taken after the events are handled, so PeekMessage measures its interval from the end of the
  // pass.
  last_processed_ = std::chrono::steady_clock::now();
  music_output_.Pump(*this);
}

bool DesktopHost::TimerDue() const {
  return timer_running_ && std::chrono::steady_clock::now() >= next_tick_;
}

bool DesktopHost::Take(HostMessage& message, uint32_t filter_min, uint32_t filter_max,
                       bool remove) {
  // A forced quit (the tick limit) is seen by every later look, like a
  // window that keeps being closed.
  if (quit_forced_) {
    // Neither the filter nor the remove flag counts here, and messages still in the queue are not
    // delivered any more.
    message = HostMessage{kMainWindowHandle, WM_QUIT, 0, 0};
    return true;
  }
  if (queue_.Peek(message, filter_min, filter_max, remove)) {
    if (message.message == WM_SIZING) {
      // The queued edge may be older than the newest drag step, so both values are filled in at
      // this point.
      message.wParam = sizing_edge_;
      if (remove) {
        // The program may write its wanted size through the pointer. It gets a copy of its own, so
        // a drag step that arrives during handling changes sizing_proposed_ and not the rectangle
        // in use; clearing the flag lets that step queue a new message.
        sizing_current_ = sizing_proposed_;
        sizing_pending_ = false;
        message.lParam = reinterpret_cast<intptr_t>(&sizing_current_);
      } else {
        message.lParam = reinterpret_cast<intptr_t>(&sizing_proposed_);
      }
    }
    return true;
  }
  // A filter of 0 and 0 lets every message through; otherwise both ends of the range are included.
  const bool any = filter_min == 0 && filter_max == 0;
  auto wanted = [&](uint32_t kind) { return any || (kind >= filter_min && kind <= filter_max); };
  // Paint and timer messages come when nothing else is waiting, the timer last.
  if (paint_pending_ && widget_ != nullptr && wanted(WM_PAINT)) {
    message = HostMessage{kMainWindowHandle, WM_PAINT, 0, 0};
    // Taking the message ends the pending paint. A look without removal finds it again next time.
    if (remove) paint_pending_ = false;
    return true;
  }
  // The timer message is never stored in the queue: it is made up from the clock at the moment of
  // the look, so ticks cannot pile up.
  if (TimerDue() && wanted(WM_TIMER)) {
    message = HostMessage{kMainWindowHandle, WM_TIMER, timer_id_, 0};
    if (remove) {
      const auto now = std::chrono::steady_clock::now();
      // Counted from the planned time, not from now, so small delays do not slow the rate: a tick
      // due at 100 ms and taken at 103 is followed by one at 154.9. Taken at 200, it is followed
      // by one at 254.9.
      next_tick_ += kTickPeriod;
      // Ticks missed while the program was busy are not made up for.
      if (next_tick_ <= now) next_tick_ = now + kTickPeriod;
      ++ticks_;
      // The last tick is still delivered and WM_QUIT comes with the next look: with a limit of 3
      // the program gets three WM_TIMER messages first.
      if (options().ticks.has_value() && ticks_ >= *options().ticks) quit_forced_ = true;
    }
    return true;
  }
  return false;
}

HostMessage DesktopHost::GetMessage() {
  // A limit of 0 ends the run before any other message, even without a timer.
  if (options().ticks.has_value() && *options().ticks == 0) quit_forced_ = true;
  HostMessage message;
  for (;;) {
    Process(false);
    // A termination signal becomes a message in the queue, so the program leaves its loop in the
    // usual way and can clean up.
    if (TakeQuitRequest()) PostMessage(HostMessage{kMainWindowHandle, WM_QUIT, 0, 0});
    if (Take(message, 0, 0, PM_REMOVE)) return message;
    if (wake_ == nullptr) {
      // No display was ever opened: there is nothing that could arrive.
      return HostMessage{kMainWindowHandle, WM_QUIT, 0, 0};
    }
    if (timer_running_) {
      const auto left = next_tick_ - std::chrono::steady_clock::now();
      // Rounded up, because waking before the tick is due would send the loop round again for
      // nothing: 12.3 ms left waits 13. A tick already past gives a negative value, which becomes
      // 0.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      wake_->start(static_cast<int>(std::clamp<int64_t>(ms, 0, 1000)));
    } else {
      // A termination signal does not wake Qt's wait: look for it now and then.
      wake_->start(kQuitLookInterval);
    }
    // Any event ends this wait, not only the timer, and the loop then starts over with a fresh
    // look.
    Process(true);
  }
}

bool DesktopHost::PeekMessage(HostMessage& message, uint32_t filter_min, uint32_t filter_max,
                              bool remove) {
  // Inside the interval only Qt's pass is skipped. Take still reads the clock, so a due tick is
  // found at once.
  if (std::chrono::steady_clock::now() - last_processed_ >= kPeekProcessInterval) Process(false);
  return Take(message, filter_min, filter_max, remove);
}

// The period asked for is ignored and the tick rate stays fixed. There is one timer: a second call
// replaces the id and starts a full period anew.
bool DesktopHost::SetTimer(uint32_t id, uint32_t /*period_ms*/) {
  timer_id_ = id;
  timer_running_ = true;
  next_tick_ = std::chrono::steady_clock::now() + kTickPeriod;
  return true;
}

void DesktopHost::KillTimer(uint32_t id) {
  // Another id leaves the timer running. A tick that was due but not yet taken is dropped with it.
  if (id == timer_id_) timer_running_ = false;
}

// ---- the screen ----

void DesktopHost::BlitFrame(const FrameBlit& blit) {
  // The composed frame is kept only when a screenshot or frame files want it.
  if (!options().screenshot_path.empty() || !options().frames_directory.empty()) {
    HeadlessHost::BlitFrame(blit);
  }
  if (widget_ == nullptr) return;
  // Only the part that changed is repainted. update just schedules this, and the painting happens
  // when Qt next handles events.
  const QRect changed = widget_->surface().Put(blit);
  if (!changed.isEmpty()) widget_->update(changed);
}

void DesktopHost::PaintMargins(WindowHandle window, const WindowRect& display, bool black) {
  if (!IsMainWindow(window)) return;
  // Fills the kept picture around the display rectangle and leaves the inside alone, so the
  // margins survive later repaints by Qt.
  widget_->surface().FillOutside(
      QRect(display.left, display.top, display.Width(), display.Height()),
      black ? QColor(Qt::black) : widget_->background());
  widget_->update();
}

void DesktopHost::InvalidateWindow(WindowHandle window) {
  // Asks the program to paint through WM_PAINT; Qt's own repaint is not touched. Several calls
  // before the message is taken give one paint.
  if (IsMainWindow(window)) QueuePaint();
}

// ---- keyboard and mouse ----

void DesktopHost::SetHeld(const VirtualKey& key, bool down) {
  // Codes beyond the table's 256 entries are ignored.
  if (key.vk >= held_.size()) return;
  held_[key.vk] = down;
  switch (key.vk) {
    case kVkShift:
      held_[key.scan == kRightShiftScan ? kVkRightShift : kVkLeftShift] = down;
      // The general code is worked out again from both sides: with both Shift keys held, letting
      // go of the right one leaves 16 held because 160 still is.
      held_[kVkShift] = held_[kVkLeftShift] || held_[kVkRightShift];
      break;
    case kVkControl:
      held_[key.extended ? kVkRightControl : kVkLeftControl] = down;
      held_[kVkControl] = held_[kVkLeftControl] || held_[kVkRightControl];
      break;
    case kVkMenu:
      held_[key.extended ? kVkRightMenu : kVkLeftMenu] = down;
      held_[kVkMenu] = held_[kVkLeftMenu] || held_[kVkRightMenu];
      break;
    default:
      break;
  }
}

void DesktopHost::PostKey(uint32_t message, const VirtualKey& key, bool alt, bool was_down) {
  const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
  QueueMessage(message, key.vk, KeyData(key, alt, was_down, release));
}

void DesktopHost::KeyEvent(int qt_key, bool keypad, uint32_t x11_keycode, bool down,
                           bool autorepeat, const QString& text,
                           Qt::KeyboardModifiers modifiers) {
  // Held keys repeat as further key-downs only.
  if (!down && autorepeat) return;
  const VirtualKey key = TranslateQtKey(qt_key, keypad, x11_keycode);
  // The event's modifiers or the remembered keys are enough, each on its own. The values are read
  // before SetHeld below, so they describe the moment before this event.
  const bool alt = (modifiers & Qt::AltModifier) != 0 || held_[kVkMenu];
  const bool ctrl = (modifiers & Qt::ControlModifier) != 0 || held_[kVkControl];
  // AltGr comes with a left Ctrl of its own, as on the layouts that have it.
  const bool alt_gr = qt_key == Qt::Key_AltGr;
  // Not extended, so SetHeld files it as the left Ctrl.
  const VirtualKey fake_ctrl{kVkControl, 0x1D, false};

  if (key.vk != 0 && key.vk < held_.size() && key.vk >= 96 && key.vk <= 105 && keypad) {
    // The toggle table starts out all off, so a digit from the keypad is taken as proof of the
    // real state.
    toggled_[144] = true;  // a keypad digit: Num Lock is on
  }
  if (down) {
    if (key.vk != 0) {
      if (alt_gr && !autorepeat) {
        // Goes out ahead of the AltGr key itself. As long as it is held, ctrl is true for the keys
        // that follow, which keeps their characters WM_CHAR instead of WM_SYSCHAR.
        PostKey(WM_KEYDOWN, fake_ctrl, false, held_[kVkLeftControl]);
        SetHeld(fake_ctrl, true);
      }
      // Must be read before SetHeld marks the key, or every first press would look like a repeat.
      const bool was_down = autorepeat || (key.vk < held_.size() && held_[key.vk]);
      // A held key repeats its key-down, and only the first one may flip the state.
      if (!autorepeat && IsToggleKey(key.vk)) toggled_[key.vk] = !toggled_[key.vk];
      SetHeld(key, true);
      // The press of Alt counts as Alt being down already, although alt was read before it.
      const bool alt_now = alt || (key.vk == kVkMenu && !alt_gr);
      // System messages are for F10, for Alt, and for keys pressed with Alt but without Ctrl:
      // Alt+F is WM_SYSKEYDOWN, Ctrl+Alt+F is WM_KEYDOWN.
      const bool system = key.vk == kVkF10 || (key.vk == kVkMenu && !alt_gr) ||
                          (alt_now && !ctrl && !alt_gr);
      PostKey(system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt_now && !alt_gr, was_down);
    }
    // Qt gives Delete a text of its own, but the platform sends no character for it. A key without
    // a virtual code still gets this far, so its text is not lost.
    if (text.isEmpty() || qt_key == Qt::Key_Delete) return;
    const bool system_char = alt && !ctrl && !alt_gr;
    const std::string bytes = Utf8ToCodePage(text.toStdString(), code_page_);
    // One message per byte, so a character that takes two bytes in the code page arrives as two
    // messages.
    for (const char c : bytes) {
      // The cast keeps bytes above 127 positive: 0xE9 must arrive as 233, not as a sign-extended
      // value.
      QueueMessage(system_char ? WM_SYSCHAR : WM_CHAR, static_cast<uint8_t>(c),
                   KeyData(key, system_char, autorepeat, false));
    }
    return;
  }
  if (key.vk == 0) return;
  SetHeld(key, false);
  const bool system = key.vk == kVkF10 || (key.vk == kVkMenu && !alt_gr) || (alt && !ctrl);
  // The release of Alt does not carry the Alt flag, since the key is already up by then.
  PostKey(system ? WM_SYSKEYUP : WM_KEYUP, key, alt && key.vk != kVkMenu, true);
  if (alt_gr) {
    // Undoes the left Ctrl that the AltGr press brought along, after AltGr's own release.
    SetHeld(fake_ctrl, false);
    PostKey(WM_KEYUP, fake_ctrl, false, true);
  }
}

// Clears the state without sending key-up messages; the toggle states stay.
void DesktopHost::ReleaseAllKeys() { held_.fill(false); }

void DesktopHost::MouseMessage(uint32_t message, const QPoint& position,
                               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uintptr_t keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  // x goes in the low 16 bits and y in the high 16. The mask keeps negative positions, seen when
  // dragging outside the window, within their half: x -3 and y 5 give 0x0005FFFD.
  const intptr_t point = static_cast<intptr_t>((static_cast<uint32_t>(position.x()) & 0xFFFF) |
                                               ((static_cast<uint32_t>(position.y()) & 0xFFFF) << 16));
  // The cursor shape is asked for before every move, as the platform does.
  if (message == WM_MOUSEMOVE) {
    // The low half says the pointer is in the client area, the high half which message caused the
    // question.
    QueueMessage(WM_SETCURSOR, kMainWindowHandle,
                 HTCLIENT | static_cast<intptr_t>(WM_MOUSEMOVE) << 16);
  }
  QueueMessage(message, keys, point);
}

bool DesktopHost::IsKeyDown(uint32_t virtual_key) {
  // The state follows the key events Qt has delivered so far, so it moves on only when events are
  // processed.
  return virtual_key < held_.size() && held_[virtual_key];
}

bool DesktopHost::IsKeyToggled(uint32_t virtual_key) {
  return virtual_key < toggled_.size() && toggled_[virtual_key];
}

void DesktopHost::SetKeyToggled(uint32_t virtual_key, bool on) {
  // The lights of the real keyboard stay as the user set them; the runtime
  // keeps the state it was told.
  if (virtual_key < toggled_.size()) toggled_[virtual_key] = on;
}

ClientPoint DesktopHost::CursorPosition() {
  if (widget_ == nullptr) return {};
  // Relative to the client area, so a pointer left of or above it gives negative numbers.
  const QPoint p = widget_->mapFromGlobal(QCursor::pos());
  return ClientPoint{p.x(), p.y()};
}

void DesktopHost::SetCursorPosition(ClientPoint position) {
  if (widget_ == nullptr) return;
  QCursor::setPos(widget_->mapToGlobal(QPoint(position.x, position.y)));
}

CursorHandle DesktopHost::CreateCursor(const uint8_t* and_plane, const uint8_t* xor_plane,
                                       int32_t hot_x, int32_t hot_y) {
  // Without both planes there is no shape to build, and the arrow's handle stands in.
  if (and_plane == nullptr || xor_plane == nullptr) return kArrowCursor;
  // Numbers only go up, so a handle is not given out twice.
  const CursorHandle handle = next_cursor_++;
  cursors_[handle] = CursorFromPlanes(and_plane, xor_plane, hot_x, hot_y);
  return handle;
}

void DesktopHost::SetCursor(CursorHandle cursor) {
  if (widget_ == nullptr) return;
  const auto found = cursors_.find(cursor);
  // An unknown handle shows the arrow instead of failing.
  widget_->setCursor(found != cursors_.end() ? found->second : QCursor(Qt::ArrowCursor));
}

// ---- the main window ----

WindowHandle DesktopHost::CreateMainWindow(std::string_view utf8_caption, uint32_t style,
                                           uint32_t /*ex_style*/, const WindowRect& rect) {
  // The place where the missing display is reported; Display and MessageBox fall back without a
  // word.
  if (!EnsureApplication()) {
    std::fprintf(stderr, "kolvo: %s\n", display_error_.c_str());
    return kNoWindow;
  }
  widget_ = std::make_unique<MainWidget>(this);
  widget_->setWindowTitle(QString::fromUtf8(utf8_caption.data(),
                                            static_cast<qsizetype>(utf8_caption.size())));
  style_ = style;
  widget_->PlaceClient(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
  // Sized at once, without waiting for Qt's resize event.
  widget_->surface().Resize(rect.Width(), rect.Height(), widget_->background());
  return kMainWindowHandle;
}

void DesktopHost::DestroyWindow(WindowHandle window) {
  if (!IsMainWindow(window)) return;
  // The picture needs the living widget, so it comes first. AllowClose must precede close, which
  // sends the widget a close event, and the final Process lets Qt finish the closing.
  WriteWindowShot();
  widget_->AllowClose();
  widget_->close();
  widget_.reset();
  Process(false);
}

WindowRect DesktopHost::AdjustWindowRect(const WindowRect& client, uint32_t style,
                                         uint32_t /*ex_style*/) {
  // A popup has no frame, so its client and outer rectangles are the same. Before the window
  // exists there are no margins to add.
  if ((style & WS_POPUP) != 0 || widget_ == nullptr) return client;
  const QMargins m = widget_->frame_margins();
  // With margins of 4 left, 24 top, 4 right and 4 bottom, a client area of 0,0 to 320,200 becomes
  // -4,-24 to 324,204.
  return WindowRect{client.left - m.left(), client.top - m.top(), client.right + m.right(),
                    client.bottom + m.bottom()};
}

void DesktopHost::SetWindowStyle(WindowHandle window, uint32_t style, uint32_t /*ex_style*/) {
  if (!IsMainWindow(window)) return;
  style_ = style;
  const bool popup = (style & WS_POPUP) != 0;
  // The popup style stands for full screen, and full_screen_ limits the switch to real changes.
  if (popup && !full_screen_) {
    full_screen_ = true;
    widget_->showFullScreen();
  } else if (!popup && full_screen_) {
    full_screen_ = false;
    widget_->showNormal();
  }
  if (!popup) {
    const bool frameless = (style & WS_CAPTION) == 0;
    if (widget_->windowFlags().testFlag(Qt::FramelessWindowHint) != frameless) {
      // Changing a window flag hides the widget in Qt, so a visible window has to be shown again.
      // The comparison above spares it that when nothing changes.
      const bool visible = widget_->isVisible();
      widget_->setWindowFlag(Qt::FramelessWindowHint, frameless);
      if (visible) widget_->show();
    }
  }
}

void DesktopHost::SetWindowPos(WindowHandle window, const WindowRect& rect, bool topmost,
                               bool show) {
  if (!IsMainWindow(window)) return;
  // In full screen the request is not recorded either, so the same request made after leaving it
  // still takes effect.
  if (topmost != topmost_ && !full_screen_) {
    topmost_ = topmost;
    const bool visible = widget_->isVisible();
    widget_->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible) widget_->show();
  }
  if (full_screen_) {
    // The full-screen window covers its screen, whatever the rectangle says.
    if (show) widget_->showFullScreen();
    return;
  }
  // The reverse of AdjustWindowRect: the rectangle is the outer one and the client area is what
  // the frame leaves. With margins 4, 24, 4 and 4, 10,10 to 338,238 gives 320 by 200 at 14,34; the
  // size does not fall below 1.
  const QMargins m = widget_->frame_margins();
  widget_->PlaceClient(QRect(rect.left + m.left(), rect.top + m.top(),
                             std::max(rect.Width() - m.left() - m.right(), 1),
                             std::max(rect.Height() - m.top() - m.bottom(), 1)));
  if (show) widget_->show();
}

void DesktopHost::ShowWindow(WindowHandle window, int command) {
  if (!IsMainWindow(window)) return;
  MainWidget* w = widget_.get();
  switch (command) {
    case SW_HIDE:
      w->hide();
      break;
    case SW_MAXIMIZE:
      w->showMaximized();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      w->showMinimized();
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      // Restoring a minimized full-screen window must bring it back to full screen, not to a
      // framed one.
      if (full_screen_) {
        w->showFullScreen();
      } else {
        w->showNormal();
      }
      break;
    case SW_SHOWNOACTIVATE:
      // Set for this one call, so that later shows activate the window again.
      w->setAttribute(Qt::WA_ShowWithoutActivating, true);
      full_screen_ ? w->showFullScreen() : w->show();
      w->setAttribute(Qt::WA_ShowWithoutActivating, false);
      break;
    default:
      full_screen_ ? w->showFullScreen() : w->show();
      break;
  }
}

bool DesktopHost::IsZoomed(WindowHandle window) {
  return IsMainWindow(window) && widget_->isMaximized();
}

bool DesktopHost::IsIconic(WindowHandle window) {
  return IsMainWindow(window) && widget_->isMinimized();
}

WindowRect DesktopHost::GetWindowRect(WindowHandle window) {
  if (!IsMainWindow(window)) return {};
  return ToWindowRect(widget_->frameGeometry());
}

WindowRect DesktopHost::GetClientRect(WindowHandle window) {
  // A minimized window reports an empty client area, whatever size the widget remembers.
  if (!IsMainWindow(window) || widget_->isMinimized()) return {};
  // The status bar is a child inside the client area, so its strip is included in the height.
  return WindowRect{0, 0, widget_->width(), widget_->height()};
}

void DesktopHost::SetWindowText(WindowHandle window, std::string_view utf8_text) {
  if (!IsMainWindow(window)) return;
  widget_->setWindowTitle(
      QString::fromUtf8(utf8_text.data(), static_cast<qsizetype>(utf8_text.size())));
}

void DesktopHost::SetFocus(WindowHandle window) {
  if (!IsMainWindow(window)) return;
  // A main window under a modal window takes no focus: the modal one keeps it.
  if (controls_ != nullptr && controls_->RaiseModalWindow()) return;
  // Activation picks the window and setFocus the widget inside it; keys need both to arrive here.
  widget_->activateWindow();
  widget_->setFocus(Qt::OtherFocusReason);
}

// The main widget brings its status bar along, so there is nothing to make.
bool DesktopHost::CreateStatusBar(WindowHandle window) { return IsMainWindow(window); }

void DesktopHost::SetStatusBarText(WindowHandle window, std::string_view utf8_text) {
  if (!IsMainWindow(window)) return;
  widget_->status_label()->setText(
      QString::fromUtf8(utf8_text.data(), static_cast<qsizetype>(utf8_text.size())));
}

void DesktopHost::ShowStatusBar(WindowHandle window, bool shown) {
  if (IsMainWindow(window)) widget_->SetStatusBarShown(shown);
}

int32_t DesktopHost::StatusBarHeight(WindowHandle window) {
  if (!IsMainWindow(window)) return 0;
  // The preferred height, which is known even while the bar is hidden.
  return widget_->status_bar()->sizeHint().height();
}

void DesktopHost::SetStatusBarFont(WindowHandle window, FontHandle font) {
  if (!IsMainWindow(window)) return;
  const auto found = fonts_.find(font);
  if (found != fonts_.end()) widget_->status_label()->setFont(found->second);
}

bool DesktopHost::EnumDisplaySettings(uint32_t index, DisplayMode* mode) {
  // Only the mode the screen is in: the runtime never changes the real one.
  if (index != 0 || mode == nullptr) return false;
  const DisplayMetrics metrics = Display();
  *mode = DisplayMode{metrics.screen_width, metrics.screen_height, metrics.bits_per_pixel};
  return true;
}

bool DesktopHost::ChangeDisplaySettings(const DisplayMode* mode) {
  // No mode means going back to the normal one, which was never left.
  if (mode == nullptr) return true;
  DisplayMode current;
  // Succeeds just for the mode the screen already has, so a program asking for another is told no.
  return EnumDisplaySettings(0, &current) && current == *mode;
}

// ---- window objects ----

ControlHost& DesktopHost::Controls() {
  if (controls_ == nullptr) {
    EnsureApplication();
    DesktopControlHooks hooks;
    // The hooks look things up at every call, because the window and the fonts can come and go
    // after the controls are made.
    hooks.main_widget = [this]() -> QWidget* { return widget_.get(); };
    hooks.font = [this](FontHandle font) -> const QFont* {
      const auto found = fonts_.find(font);
      // The pointer stays good while other fonts are added, as a map does not move its entries;
      // DeleteFont ends it.
      return found == fonts_.end() ? nullptr : &found->second;
    };
    // Keys pressed in the control widgets take the same path as those of the main window, so held
    // and toggled states stay common.
    hooks.key = [this](QKeyEvent* key, bool down) {
      KeyEvent(key->key(), (key->modifiers() & Qt::KeypadModifier) != 0, key->nativeScanCode(),
               down, key->isAutoRepeat(), key->text(), key->modifiers());
    };
    controls_ = std::make_unique<DesktopControls>(*this, std::move(hooks));
  }
  return *controls_;
}

void DesktopHost::WriteWindowShot() {
  const std::string& path = options().window_shot_path;
  if (path.empty() || widget_ == nullptr) return;
  // Lets outstanding layout and paint events through before the picture is taken.
  Process(false);
  QImage shot = widget_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (controls_ != nullptr) {
    // The dialog windows stand over the main window where they are.
    QPainter painter(&shot);
    // Dialogs are placed by the difference of screen positions: a main window at 100,100 and a
    // dialog at 150,130 put it at 50,30. What reaches beyond the main window is cut off.
    const QPoint origin = widget_->mapToGlobal(QPoint(0, 0));
    for (QWidget* dialog : controls_->DialogWindows()) {
      if (!dialog->isVisible()) continue;
      painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - origin, dialog->grab());
    }
  }
  if (!shot.save(QString::fromStdString(path), "PNG")) {
    std::fprintf(stderr, "kolvo: cannot write the window shot %s\n", path.c_str());
  }
}

// ---- fonts ----

FontHandle DesktopHost::CreateFont(const FontRequest& request) {
  QFont font(QString::fromStdString(request.face));
  // The sign of the height is dropped, so -16 and 16 both give 16 pixels, and 0 becomes 1 because
  // Qt accepts no smaller size.
  font.setPixelSize(std::max(1, std::abs(request.height)));
  font.setWeight(request.weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
  font.setItalic(request.italic);
  font.setUnderline(request.underline);
  font.setStrikeOut(request.strike_out);
  if (request.width > 0) {
    // A cell width: stretch the face until its average character has it.
    const int natural = QFontMetrics(font).averageCharWidth();
    // Stretch is a percentage: a wanted width of 10 with a natural 8 gives 125. The natural width
    // must be measured after size and weight are set, as both change it.
    if (natural > 0) font.setStretch(std::clamp(request.width * 100 / natural, 1, 4000));
  }
  // Starts one above the system font's handle and only goes up, so a deleted font's handle does
  // not come back for a new one.
  const FontHandle handle = next_font_++;
  fonts_[handle] = font;
  return handle;
}

// Labels already using the font keep their own copy, and an unknown handle is ignored.
void DesktopHost::DeleteFont(FontHandle font) { fonts_.erase(font); }

std::vector<std::string> DesktopHost::FontFamilies() {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
  return names;
}

}  // namespace kolvo
