// Window objects on real Qt widgets (offscreen): typing, clicks and
// selections made on the widgets reach the program exactly as the same
// actions on the headless model do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/memory_manager.h"
#include "controls/window_objects.h"
#include "display/font_cache.h"
#include "display/frame_buffer.h"
#include "display/main_window.h"
#include "display/renderer.h"
#include "display/zoom.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "values/empty_values.h"
#include "values/map_value.h"
#include "values/program_stacks.h"

// Qt after the system headers: its keyword macros would clash with them.
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

#include "host/desktop/desktop_host_qt.h"

namespace kolvo {
namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Qt picks its platform when the application object is made, so the variable has to be set
    // before a test creates the desktop host. The 1 overrides a value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(memory::Initialise());
    CreateSharedEmptyValues();
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// What the program sees after the actions.
struct Outcome {
  std::string name;
  bool news = false;
  bool first = false;
  bool second = false;
  std::string colour;
  double level = 0;
  bool name_event = false;
  bool news_event = false;
  bool second_event = false;
  bool colour_event = false;
  bool level_event = false;
  // Compares the members one by one, the level exactly. A member added here is compared at once,
  // but tells something only if Form::Read fills it.
  bool operator==(const Outcome&) const = default;
};

std::string Bytes(const TextValue& text) {
  return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// Builds the same window with the same controls on whichever host it is given, so that the two
// runs differ in the host alone. It works on the global program state, so just one Form may exist
// at a time, and the host must outlive it.
class Form {
 public:
  explicit Form(Host* host) : host_(host) {
    ClearProgramStacks();
    ReleaseScreen();
    ReleaseZoom();
    ResetMainWindow();
    ResetMessageLoop();
    ResetWindowObjects();
    SetCurrentHost(host_);
    MapValue map(20, 15);
    Stacks.maps.PushValue(map);
    SetupScreen();
    // As the run does it: the window first, then the fonts.
    EXPECT_TRUE(CreateMainWindow(TextValue()));
    FontCache = FontCacheState{};
    CreateFontCache();
    ShowMainWindow();
    name = CreateControl(kEdit);
    news = CreateControl(kCheckBox);
    SetObjectText(news, TextValue::FromString("News"));
    // The second button has to be created directly after this one to fall into its group.
    first = CreateControl(kRadioGroupStart);
    second = CreateControl(kRadioButton);
    // With the first button checked, a later click on the second also shows that the group clears
    // the other.
    SetObjectChecked(first, true);
    colours = CreateControl(kListBox);
    for (const char* item : {"Red", "Green", "Blue"}) {
      AddObjectItem(colours, TextValue::FromString(item));
    }
    level = CreateControl(kTrackbarHorizontal);
    // Apart from each other, so that every click hits its own control.
    SetObjectRect(name, 10, 10, 128, 21);
    SetObjectRect(news, 10, 40, 128, 16);
    SetObjectRect(first, 10, 60, 128, 16);
    SetObjectRect(second, 10, 80, 128, 16);
    SetObjectRect(colours, 200, 10, 128, 100);
    SetObjectRect(level, 10, 120, 128, 34);
  }
  ~Form() {
    // The objects go before the main window that holds them, and the current host is cleared last,
    // since the steps between may still use it.
    ResetWindowObjects();
    CloseMainWindow();
    ResetMainWindow();
    FontCache = FontCacheState{};
    ReleaseScreen();
    ReleaseZoom();
    ClearProgramStacks();
    SetCurrentHost(nullptr);
  }
  WindowHandle Handle(int32_t index) const { return WindowObjects.records[index].window; }
  // Every message so far through the window objects' procedure.
  void Deliver() {
    // Lets Qt work off its pending events first, as handling them may put further messages into
    // the host's queue.
    QCoreApplication::processEvents();
    HostMessage message;
    while (host_->PeekMessage(message, 0, 0, PM_REMOVE)) {
      // Besides timers, a quit message is dropped, so it cannot end or disturb the exchange.
      if (message.message == WM_TIMER || message.message == WM_QUIT) continue;
      WindowObjectProcedure(message);
    }
  }
  // Clears the flag as it reads it, so an event is reported once.
  bool Take(int32_t index) {
    const bool event = WindowObjects.records[index].event;
    WindowObjects.records[index].event = false;
    return event;
  }
  Outcome Read() {
    // Messages still waiting would leave the records behind the widgets, so they are delivered
    // before anything is read. The event flags are used up here, and a second Read reports none
    // without new actions.
    Deliver();
    Outcome o;
    o.name = Bytes(ObjectText(name));
    o.news = WindowObjects.records[news].checked;
    o.first = WindowObjects.records[first].checked;
    o.second = WindowObjects.records[second].checked;
    o.colour = Bytes(ObjectText(colours));
    o.level = ObjectPosition(level);
    o.name_event = Take(name);
    o.news_event = Take(news);
    o.second_event = Take(second);
    o.colour_event = Take(colours);
    o.level_event = Take(level);
    return o;
  }

  Host* host_;
  int32_t name = 0, news = 0, first = 0, second = 0, colours = 0, level = 0;
};

// Sends a press and a release, because buttons act on the release. The point is in the widget's
// own coordinates. The release names no button as held, since the left one is already up by then.
void Click(QWidget* widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// Sends one key at a time with key code 0; a line edit inserts the text that the event carries.
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &release);
  }
}

// For keys that act by their code and carry no text.
void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// Performs the actions on the headless model and returns what the program sees. The form and host
// are gone on return, which frees the global state for the desktop run.
Outcome Headless() {
  HeadlessHost host;
  Form form(&host);
  ControlHost& controls = host.Controls();
  controls.UserType(form.Handle(form.name), "Ada");
  controls.UserClick(form.Handle(form.news));
  controls.UserClick(form.Handle(form.second));
  controls.UserSelect(form.Handle(form.colours), 2);
  controls.UserScroll(form.Handle(form.level), SB_LINEDOWN, 0);
  controls.UserScroll(form.Handle(form.level), SB_LINEDOWN, 0);
  return form.Read();
}

TEST(DesktopControlsTest, RealWidgetsGiveWhatTheHeadlessModelGives) {
  const Outcome expected = Headless();
  // The headless result is checked against fixed values first, so that the later comparison cannot
  // pass with both sides equally wrong.
  EXPECT_EQ(expected.name, "Ada");
  EXPECT_TRUE(expected.news && expected.second && !expected.first);
  EXPECT_EQ(expected.colour, "Blue");
  // Two line steps of 1 on a scale of 100.
  EXPECT_DOUBLE_EQ(expected.level, 0.02);
  EXPECT_TRUE(expected.name_event && expected.news_event && expected.second_event &&
              expected.colour_event && expected.level_event);

  DesktopHost host{RunOptions{}};
  Form form(&host);
  auto* controls = static_cast<DesktopControls*>(&host.Controls());
  // qobject_cast gives null for a widget of another class, so the assertion below also proves that
  // each control got the expected kind of widget.
  auto* edit = qobject_cast<QLineEdit*>(controls->WidgetOf(form.Handle(form.name)));
  auto* box = qobject_cast<QCheckBox*>(controls->WidgetOf(form.Handle(form.news)));
  auto* radio = qobject_cast<QRadioButton*>(controls->WidgetOf(form.Handle(form.second)));
  auto* list = qobject_cast<QListWidget*>(controls->WidgetOf(form.Handle(form.colours)));
  auto* slider = qobject_cast<QSlider*>(controls->WidgetOf(form.Handle(form.level)));
  ASSERT_TRUE(edit && box && radio && list && slider);
  // The program's own settings are no user actions.
  form.Deliver();
  // Taking the flags clears them too, so later events stem from the simulated input.
  EXPECT_FALSE(form.Take(form.news) || form.Take(form.first) || form.Take(form.colours));
  EXPECT_TRUE(qobject_cast<QRadioButton*>(controls->WidgetOf(form.Handle(form.first)))
                  ->isChecked());

  Type(edit, QStringLiteral("Ada"));
  // Near the left edge and at half height, where the indicator is; empty space further right need
  // not react to a click.
  Click(box, QPoint(6, box->height() / 2));
  Click(radio, QPoint(6, radio->height() / 2));
  // Item views get their mouse events on the viewport, and visualItemRect is in its coordinates.
  Click(list->viewport(), list->visualItemRect(list->item(2)).center());
  // Each press moves the slider by one single step and so matches one SB_LINEDOWN of the headless
  // run.
  PressKey(slider, Qt::Key_Right);
  PressKey(slider, Qt::Key_Right);
  EXPECT_EQ(form.Read(), expected);
  // The group shows one checked button on the screen too.
  EXPECT_FALSE(qobject_cast<QRadioButton*>(controls->WidgetOf(form.Handle(form.first)))
                   ->isChecked());
}

}  // namespace
}  // namespace kolvo
