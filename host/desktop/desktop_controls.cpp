/*
 * Shows the model's controls as Qt widgets and turns what the user does to those widgets into the
 * messages a platform control would post. A setter here generally updates the ControlModel state
 * first and then the widget, while the widget's signals, wired in Connect, and the events seen by
 * eventFilter travel the other way, into the model and onto the host's queue. Two maps tie handles
 * to widgets. The programmatic_ count and signal blockers keep changes made by the program from
 * being reported as the user's. The User methods drive the real widgets where they can, so a
 * played action takes the same path as a real one.
 */
#include "host/desktop/desktop_controls.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QCloseEvent>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <QtGui/QTextCursor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace kolvo {
namespace {

// A three-state box cycles as the platform's does: unchecked, checked,
// indeterminate.
class ThreeStateBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // QCheckBox itself would step from unchecked to partially checked and then to checked, so the
  // order has to be spelled out here. UserCheck clicks its way through this cycle.
  void nextCheckState() override {
    switch (checkState()) {
      case Qt::Unchecked: setCheckState(Qt::Checked); break;
      case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
      default: setCheckState(Qt::Unchecked); break;
    }
  }
};

// The length is passed along because a string_view need not end in a zero byte.
QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Qt's line ends are LF; the runtime's are CR LF.
std::string ToRuntimeText(const QString& text) {
  // Expects text with bare LF line ends, as widgets return it: "a\nb" becomes the four bytes a,
  // CR, LF, b. Text that already had CR LF would come out with a second CR, so don't run it
  // through here twice.
  std::string utf8 = text.toStdString();
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The way in for text shown in a widget, undone by ToRuntimeText. A lone LF passes unchanged and
// would therefore come back as CR LF.
QString ToWidgetText(std::string_view utf8) {
  QString text = FromUtf8(utf8);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// Red sits in the low byte and blue in the third: 0x0000FF gives pure red and 0xFF0000 pure blue.
// The top byte is ignored.
QColor FromColorRef(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The reverse of FromColorRef. Alpha is dropped and the top byte stays zero.
uint32_t ToColorRef(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// Turns an 8-bit palette image into 32-bit pixels with transparency. Without a size or pixels it
// returns a null image, which the callers turn into an empty pixmap, so setting such an image
// clears what was shown.
QImage ImageOf(const ControlImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr) return QImage();
  QImage out(image.width, image.height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < image.height; ++y) {
    // Stored bottom row first.
    const uint8_t* row = image.pixels + image.stride * (image.height - 1 - y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int32_t x = 0; x < image.width; ++x) {
      // A palette entry takes four bytes in the order blue, green, red and one that is not read,
      // hence p[2], p[1], p[0]. Index 0 is transparent whatever colour its entry holds; the other
      // indexes are opaque.
      const uint8_t index = row[x];
      const uint8_t* p = image.palette + 4 * index;
      line[x] = index == 0 ? qRgba(0, 0, 0, 0) : qRgb(p[2], p[1], p[0]);
    }
  }
  return out;
}

}  // namespace

DesktopControls::DesktopControls(Host& host, DesktopControlHooks hooks)
    : ControlModel(host), hooks_(std::move(hooks)) {}

DesktopControls::~DesktopControls() {
  // Children go with their windows; delete the top-level ones only.
  for (auto& [handle, widget] : widgets_) {
    const ModelControl* c = Find(handle);
    if (c != nullptr && (c->type == kWindowWithMenu || c->type == kWindowNoMenu)) {
      widget->removeEventFilter(this);
    }
  }
  for (auto& [handle, widget] : widgets_) {
    const ModelControl* c = Find(handle);
    if (c != nullptr && (c->type == kWindowWithMenu || c->type == kWindowNoMenu) &&
        widget->parentWidget() == nullptr) {
      delete widget;
    }
  }
}

// Null for a handle with no widget, including kNoWindow. The callers rely on this, and
// qobject_cast passes a null on, so a cast of the result needs no test of its own.
QWidget* DesktopControls::WidgetOf(WindowHandle control) const {
  auto it = widgets_.find(control);
  return it == widgets_.end() ? nullptr : it->second;
}

// The windows come in creation order, because order_ is walked rather than the map.
std::vector<QWidget*> DesktopControls::DialogWindows() const {
  std::vector<QWidget*> windows;
  for (WindowHandle handle : order_) {
    const ModelControl* c = Find(handle);
    if (c != nullptr && (c->type == kWindowWithMenu || c->type == kWindowNoMenu)) {
      if (QWidget* w = WidgetOf(handle)) windows.push_back(w);
    }
  }
  return windows;
}

// Brings the newest dialog window that is visible and enabled to the front and gives it back the
// keyboard. Walking order_ backwards finds the window opened last, which is the one blocking its
// owners. Returns false when no such window is open.
bool DesktopControls::RaiseModalWindow() {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const ModelControl* c = Find(*it);
    QWidget* w = WidgetOf(*it);
    if (c == nullptr || w == nullptr || !w->isVisible() || !w->isEnabled()) continue;
    if (c->type != kWindowWithMenu && c->type != kWindowNoMenu) continue;
    // Activating the window makes Qt send FocusIn events. With the count raised, eventFilter
    // neither changes focus_ nor posts focus messages for them, so the focus_ read below is still
    // the runtime's.
    ++programmatic_;
    w->raise();
    w->activateWindow();
    QWidget* focus = WidgetOf(focus_);
    // The focus is restored only when its control lies inside this window; otherwise Qt's own
    // choice within the window stands.
    if (focus != nullptr && w->isAncestorOf(focus)) focus->setFocus(Qt::OtherFocusReason);
    --programmatic_;
    return true;
  }
  return false;
}

// A control whose parent has no widget goes onto the main widget. Without a main_widget hook the
// result is null, and Qt then makes the new widget a top-level one.
QWidget* DesktopControls::ParentWidget(WindowHandle parent) const {
  if (QWidget* w = WidgetOf(parent)) return w;
  return hooks_.main_widget ? hooks_.main_widget() : nullptr;
}

// The model goes first, since it hands out the handle that both maps and the signal handlers need.
// The widget is then built by type, placed, entered in the maps and connected, in that order. A
// failed model creation leaves no widget behind.
WindowHandle DesktopControls::Create(const ControlSpec& spec) {
  const WindowHandle handle = ControlModel::Create(spec);
  if (handle == kNoWindow) return kNoWindow;
  QWidget* parent = ParentWidget(spec.parent);
  QWidget* widget = nullptr;
  const QString text = ToWidgetText(spec.text);
  switch (spec.type) {
    case kWindowWithMenu:
    case kWindowNoMenu: {
      Qt::WindowFlags flags = Qt::Dialog;
      if (spec.type == kWindowNoMenu) {
        // CustomizeWindowHint switches off the default title bar buttons and WindowTitleHint
        // brings back the bare title, so this window has no system menu and no close button.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      }
      widget = new QWidget(parent, flags);
      widget->setWindowTitle(text);
      // Closing must not delete the widget, because the maps still point to it. Destroy is what
      // removes it.
      widget->setAttribute(Qt::WA_DeleteOnClose, false);
      // Its owner takes no input while it is open.
      widget->setWindowModality(Qt::WindowModal);
      widget->setAutoFillBackground(true);
      break;
    }
    case kPushButton:
    case kDefaultButton:
    case kIconButton:
    case kToggleButton: {
      auto* button = new QPushButton(text, parent);
      // The runtime presses the default button; Qt must not.
      button->setAutoDefault(false);
      button->setDefault(false);
      // A checkable button flips its own state when clicked; the handler in Connect puts it back
      // to the model's.
      button->setCheckable(spec.type == kIconButton || spec.type == kToggleButton);
      widget = button;
      break;
    }
    case kCheckBox:
      widget = new QCheckBox(text, parent);
      break;
    case kThreeStateBox: {
      auto* box = new ThreeStateBox(text, parent);
      box->setTristate(true);
      widget = box;
      break;
    }
    case kRadioButton:
    case kRadioGroupStart: {
      auto* radio = new QRadioButton(text, parent);
      // Groups follow the group style bit, not Qt's parent widgets.
      radio->setAutoExclusive(false);
      widget = radio;
      break;
    }
    case kEdit:
      widget = new QLineEdit(text, parent);
      break;
    case kMultiLineEdit:
    case kPlainRichEdit: {
      auto* edit = new QPlainTextEdit(text, parent);
      edit->setTabChangesFocus(false);
      widget = edit;
      break;
    }
    case kRichEdit: {
      // The QTextEdit constructor that takes a text reads it as HTML, so the text is set
      // afterwards as plain text.
      auto* edit = new QTextEdit(parent);
      edit->setPlainText(text);
      edit->setTabChangesFocus(false);
      widget = edit;
      break;
    }
    case kGroupBox:
      widget = new QGroupBox(text, parent);
      break;
    case kListBox:
      widget = new QListWidget(parent);
      break;
    case kComboList:
    case kDropDownList:
    case kDropDownCombo: {
      auto* combo = new QComboBox(parent);
      // kComboList and kDropDownCombo get an edit line and kDropDownList does not. SetText and
      // UserType ask isEditable and leave the text of a list without an edit line alone.
      combo->setEditable(spec.type != kDropDownList);
      widget = combo;
      break;
    }
    case kStaticText: {
      auto* label = new QLabel(text, parent);
      // The low two bits of the style choose the alignment: 1 is centred, 2 is right, and 0 and 3
      // fall to the left. List view columns use 1 and 2 the other way round, see SetRowCount.
      const uint32_t align = spec.style & 3;
      Qt::Alignment horizontal =
          align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft;
      label->setAlignment(horizontal | Qt::AlignTop);
      // By default a QLabel guesses from the text whether it is markup. Fixing the format shows
      // characters such as < and > as they are.
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      widget = label;
      break;
    }
    case kStaticIcon:
    case kStaticPicture: {
      auto* label = new QLabel(parent);
      // A picture is stretched to the size of its control, while an icon keeps its size and is
      // centred.
      label->setScaledContents(spec.type == kStaticPicture);
      label->setAlignment(Qt::AlignCenter);
      widget = label;
      break;
    }
    case kProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      bar->setRange(0, 100);
      bar->setValue(0);
      widget = bar;
      break;
    }
    case kTrackbarHorizontal:
    case kTrackbarVertical: {
      const bool vertical = spec.type == kTrackbarVertical;
      auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
      slider->setTickPosition(vertical ? QSlider::TicksRight : QSlider::TicksBelow);
      slider->setTickInterval(10);
      // The platform's vertical trackbar has its minimum at the top.
      slider->setInvertedAppearance(vertical);
      slider->setInvertedControls(vertical);
      widget = slider;
      break;
    }
    case kListView: {
      auto* view = new QTreeWidget(parent);
      view->setRootIsDecorated(false);
      view->setUniformRowHeights(true);
      view->setColumnCount(static_cast<int>(spec.columns.size()));
      QStringList titles;
      for (const std::string& title : spec.columns) titles << FromUtf8(title);
      view->setHeaderLabels(titles);
      view->setHeaderHidden(!spec.column_headers);
      // The widths are set after the column count, as a width has no effect on a column that does
      // not exist yet.
      for (size_t k = 0; k < spec.column_widths.size(); ++k) {
        view->setColumnWidth(static_cast<int>(k), spec.column_widths[k]);
      }
      widget = view;
      break;
    }
    case kScrollBarHorizontal:
    case kScrollBarVertical:
      widget = new QScrollBar(
          spec.type == kScrollBarVertical ? Qt::Vertical : Qt::Horizontal, parent);
      break;
    case kTabControl: {
      auto* tabs = new QTabBar(parent);
      tabs->setExpanding(false);
      widget = tabs;
      break;
    }
    default:
      widget = new QWidget(parent);
      break;
  }
  widget->setGeometry(spec.rect.left, spec.rect.top, spec.rect.Width(), spec.rect.Height());
  const bool focusable = spec.type != kGroupBox && spec.type != kStaticText &&
                         spec.type != kStaticIcon && spec.type != kStaticPicture &&
                         spec.type != kProgressBar;
  // UserFocus reads this policy back to tell which controls can take the focus, so a type listed
  // here as not focusable is refused there too.
  widget->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
  widget->setEnabled((spec.style & WS_DISABLED) == 0);
  // The two maps hold the same pairs in opposite directions, for calls that start from a handle
  // and events that start from a widget. Destroy must take an entry out of both.
  widgets_[handle] = widget;
  handles_[widget] = handle;
  widget->installEventFilter(this);
  // Connected last, so that the signals set off while the widget was being filled and sized reach
  // no handler and post nothing.
  Connect(handle, widget, spec.type);
  // Qt keeps a child added to an already visible parent hidden until it is shown. Dialog windows
  // stay hidden here and wait for Show.
  if (spec.type != kWindowWithMenu && spec.type != kWindowNoMenu) widget->show();
  return handle;
}

// Wires the signals that stand for a user's action. The handlers first bring the model up to date
// and then post, because the message is read later from the queue and its receiver looks at the
// model. They capture the handle, not the ModelControl, and look it up again on use: Destroy
// removes the control from the model while the widget lives on until the event loop deletes it.
void DesktopControls::Connect(WindowHandle handle, QWidget* widget, int32_t type) {
  auto post_command = [this, handle](uint32_t notification) {
    if (const ModelControl* c = Find(handle)) PostCommand(*c, handle, notification);
  };
  switch (type) {
    case kPushButton:
    case kDefaultButton:
      // The clicked signal comes from the user or from click(), not from setChecked, so changes
      // made by SetCheck are not taken for clicks.
      QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked,
                       [post_command] { post_command(BN_CLICKED); });
      break;
    case kIconButton:
    case kToggleButton:
      QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked,
                       [this, handle, widget, post_command] {
                         // Its state is the runtime's to set.
                         const QSignalBlocker blocker(widget);
                         // Qt has already flipped the button when clicked arrives. Clicking an
                         // unchecked one makes it checked for a moment, this line sets it back to
                         // unchecked, and it changes for good when SetCheck is called.
                         static_cast<QAbstractButton*>(widget)->setChecked(
                             Check(handle) == BST_CHECKED);
                         post_command(BN_CLICKED);
                       });
      break;
    case kCheckBox:
    case kThreeStateBox:
      QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked,
                       [this, handle, widget, post_command] {
                         // Unlike a toggle button, a check box keeps the state Qt has just given
                         // it, and the model takes it over before the message goes out.
                         const Qt::CheckState s = static_cast<QCheckBox*>(widget)->checkState();
                         if (ModelControl* c = Get(handle)) {
                           c->check = s == Qt::Checked          ? BST_CHECKED
                                      : s == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                  : BST_UNCHECKED;
                         }
                         post_command(BN_CLICKED);
                       });
      break;
    case kRadioButton:
    case kRadioGroupStart:
      QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked,
                       [this, handle, post_command] {
                         // The model settles which button of the group is checked and ShowGroup
                         // copies the result to the widgets. With Qt's exclusive groups off, a
                         // click on a radio button that is already checked would uncheck it; this
                         // pair of calls turns it on again.
                         CheckInGroup(handle);
                         ShowGroup(handle);
                         post_command(BN_CLICKED);
                       });
      break;
    case kEdit:
      // QLineEdit sends textEdited for edits by the user and not for setText, so this handler
      // needs no look at programmatic_. The two larger edit fields have only textChanged, which
      // fires for both, and must test the count.
      QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited,
                       [this, handle](const QString& text) {
                         OnTextEdited(handle, ToRuntimeText(text));
                       });
      break;
    case kMultiLineEdit:
    case kPlainRichEdit:
      QObject::connect(static_cast<QPlainTextEdit*>(widget), &QPlainTextEdit::textChanged,
                       [this, handle, widget] {
                         if (programmatic_ > 0) return;
                         OnTextEdited(handle, ToRuntimeText(
                                                  static_cast<QPlainTextEdit*>(widget)
                                                      ->toPlainText()));
                       });
      break;
    case kRichEdit:
      QObject::connect(static_cast<QTextEdit*>(widget), &QTextEdit::textChanged,
                       [this, handle, widget] {
                         if (programmatic_ > 0) return;
                         OnTextEdited(handle,
                                      ToRuntimeText(static_cast<QTextEdit*>(widget)->toPlainText()));
                       });
      break;
    case kListBox:
      QObject::connect(static_cast<QListWidget*>(widget), &QListWidget::currentRowChanged,
                       [this, handle, post_command](int row) {
                         // SetSelection and the item calls block the widget's signals, so what
                         // arrives here is a choice of the user's or of UserSelect. A row of -1
                         // means that no row is current.
                         if (ModelControl* c = Get(handle)) c->selection = row;
                         post_command(LBN_SELCHANGE);
                       });
      break;
    case kComboList:
    case kDropDownList:
    case kDropDownCombo: {
      auto* combo = static_cast<QComboBox*>(widget);
      // Qt sends activated when the user picks an entry, even the one already chosen, and not for
      // setCurrentIndex. The chosen entry also becomes the control's text, so Text agrees with
      // what the box shows.
      QObject::connect(combo, &QComboBox::activated, [this, handle, combo, post_command](int i) {
        if (ModelControl* c = Get(handle)) {
          c->selection = i;
          c->text = ToRuntimeText(combo->itemText(i));
        }
        post_command(CBN_SELCHANGE);
      });
      QObject::connect(combo, &QComboBox::editTextChanged,
                       [this, handle, post_command](const QString& text) {
                         // AddItem and SetText write into the edit line too; the count keeps those
                         // writes from posting CBN_EDITCHANGE.
                         if (programmatic_ > 0) return;
                         if (ModelControl* c = Get(handle)) c->text = ToRuntimeText(text);
                         post_command(CBN_EDITCHANGE);
                       });
      break;
    }
    case kTrackbarHorizontal:
    case kTrackbarVertical:
      QObject::connect(static_cast<QSlider*>(widget), &QSlider::valueChanged,
                       [this, handle](int value) {
                         ModelControl* c = Get(handle);
                         if (c == nullptr) return;
                         // A trackbar moves by itself, so its position is stored at once and each
                         // change is posted as SB_THUMBPOSITION, whether it came from a key, the
                         // wheel or a drag.
                         c->position = value;
                         PostScroll(*c, handle, SB_THUMBPOSITION, value);
                       });
      break;
    case kScrollBarHorizontal:
    case kScrollBarVertical: {
      auto* bar = static_cast<QScrollBar*>(widget);
      QObject::connect(bar, &QScrollBar::actionTriggered, [this, handle, bar](int action) {
        // Qt sends actionTriggered after it has worked out the new slider position but before the
        // value changes, so sliderPosition() is where the thumb would go. The message carries that
        // position as a request, and the model's position is left alone. An action without a
        // scroll code posts nothing.
        uint32_t code = SB_ENDSCROLL;
        switch (action) {
          case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
          case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
          case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
          case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
          case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
          case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
          case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
          default: return;
        }
        if (const ModelControl* c = Find(handle)) PostScroll(*c, handle, code, bar->sliderPosition());
      });
      // The bar's owner moves the thumb: until it does, it stays.
      QObject::connect(bar, &QScrollBar::valueChanged, [this, handle, bar](int) {
        // Blocking the signals keeps setValue from calling this same handler again. If the model
        // is at 20 and the user drags to 35, the bar returns to 20 until SetPosition(35) arrives.
        const QSignalBlocker blocker(bar);
        bar->setValue(Position(handle));
      });
      break;
    }
    case kListView:
      QObject::connect(static_cast<QTreeWidget*>(widget), &QTreeWidget::currentItemChanged,
                       [this, handle, widget](QTreeWidgetItem* item, QTreeWidgetItem*) {
                         ModelControl* c = Get(handle);
                         // A null item means that no row is current any more; the stored selection
                         // is then kept and nothing is posted.
                         if (c == nullptr || item == nullptr) return;
                         c->selection =
                             static_cast<QTreeWidget*>(widget)->indexOfTopLevelItem(item);
                         PostNotify(*c, LVN_ITEMCHANGED);
                       });
      break;
    case kTabControl: {
      auto* tabs = static_cast<QTabBar*>(widget);
      QObject::connect(tabs, &QTabBar::currentChanged, [this, handle](int index) {
        ModelControl* c = Get(handle);
        if (c == nullptr) return;
        c->selection = index;
        PostNotify(*c, TCN_SELCHANGE);
      });
      // A click is reported apart from the change of tab, since clicking the current tab sends no
      // currentChanged.
      QObject::connect(tabs, &QTabBar::tabBarClicked, [this, handle](int) {
        if (const ModelControl* c = Find(handle)) PostNotify(*c, NM_CLICK);
      });
      break;
    }
    default:
      break;
  }
}

// Shared by the edit fields. The text must already have CR LF line ends, and it is stored before
// EN_CHANGE is posted so that a reader of the message finds the new text.
void DesktopControls::OnTextEdited(WindowHandle handle, const std::string& text) {
  ModelControl* c = Get(handle);
  if (c == nullptr) return;
  c->text = text;
  PostCommand(*c, handle, EN_CHANGE);
}

// Copies the model's check states to the radio buttons of the clicked control's parent. It covers
// the parent's other groups too, which changes nothing there as long as widget and model agree,
// and saves finding the group's limits a second time.
void DesktopControls::ShowGroup(WindowHandle control) {
  const ModelControl* clicked = Find(control);
  if (clicked == nullptr) return;
  ++programmatic_;
  for (WindowHandle sibling : ChildrenOf(clicked->parent)) {
    const ModelControl* c = Find(sibling);
    if (c->type != kRadioButton && c->type != kRadioGroupStart) continue;
    if (auto* radio = qobject_cast<QRadioButton*>(WidgetOf(sibling))) {
      const QSignalBlocker blocker(radio);
      radio->setChecked(c->check == BST_CHECKED);
    }
  }
  --programmatic_;
}

// Sees a widget's events before the widget does. Returning true swallows the event and false lets
// it through. Events of objects without a live handle pass untouched.
bool DesktopControls::eventFilter(QObject* watched, QEvent* event) {
  auto it = handles_.find(watched);
  if (it == handles_.end()) return false;
  const WindowHandle handle = it->second;
  const ModelControl* c = Find(handle);
  if (c == nullptr) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // The hook gets the key before the Tab test, so it also sees the Tabs that are swallowed
      // below and can move the focus for them.
      if (hooks_.key) hooks_.key(key, event->type() == QEvent::KeyPress);
      const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      // Tab moves the focus by the runtime's rules; only the plain-text
      // rich edit field keeps it for itself.
      return tab && c->type != kPlainRichEdit;
    }
    case QEvent::ShortcutOverride:
      return false;
    case QEvent::FocusIn:
      // Focus moved by the program, as in SetFocus, Show or RaiseModalWindow, arrives with the
      // count raised and is not reported. What remains is the user's doing: focus_ follows it and
      // the control posts the notification of its own kind.
      if (programmatic_ == 0) {
        focus_ = handle;
        switch (c->type) {
          case kEdit: case kMultiLineEdit: case kRichEdit: case kPlainRichEdit:
            PostCommand(*c, handle, EN_SETFOCUS);
            break;
          case kListBox: PostCommand(*c, handle, LBN_SETFOCUS); break;
          case kComboList: case kDropDownList: case kDropDownCombo:
            PostCommand(*c, handle, CBN_SETFOCUS);
            break;
          default:
            // This is a range test on the type values: the button kinds must stay together between
            // kPushButton and kRadioGroupStart. A new kind placed between them would post
            // BN_SETFOCUS.
            if (c->type >= kPushButton && c->type <= kRadioGroupStart) {
              PostCommand(*c, handle, BN_SETFOCUS);
            } else {
              PostNotify(*c, NM_SETFOCUS);
            }
            break;
        }
      }
      return false;
    case QEvent::MouseButtonPress:
      // Labels have no clicked signal, so a press on static text, an icon or a picture is turned
      // into STN_CLICKED here.
      if (c->type == kStaticText || c->type == kStaticIcon || c->type == kStaticPicture) {
        if (c->enabled) PostCommand(*c, handle, STN_CLICKED);
      }
      return false;
    case QEvent::Close:
      if (c->type == kWindowWithMenu || c->type == kWindowNoMenu) {
        // The runtime deletes the window when it takes the message.
        event->ignore();
        host_.PostMessage(HostMessage{handle, WM_CLOSE, 0, 0});
        return true;
      }
      return false;
    default:
      return false;
  }
}

// The widget is fetched first, as its map entries are needed after the model has let go of the
// control. A handle without a widget ends after the model's part.
void DesktopControls::Destroy(WindowHandle control) {
  QWidget* widget = WidgetOf(control);
  ControlModel::Destroy(control);
  if (widget == nullptr) return;
  // Children of a window went before it; what is left goes with it.
  for (auto it = widgets_.begin(); it != widgets_.end();) {
    if (it->first == control) {
      it = widgets_.erase(it);
    } else {
      ++it;
    }
  }
  handles_.erase(widget);
  // Without the filter, the events that hide() and the later deletion send no longer reach
  // eventFilter for this widget.
  widget->removeEventFilter(this);
  widget->hide();
  // Deletion waits for the event loop, because this call may come from within a signal or event of
  // the same widget, which must be able to return to it.
  widget->deleteLater();
}

void DesktopControls::SetGeometry(WindowHandle control, const WindowRect& rect) {
  ControlModel::SetGeometry(control, rect);
  if (QWidget* w = WidgetOf(control)) w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

// Measures the widget itself, so the result follows the real layout. The rectangle starts at 0, 0
// whatever the contents' offset; a control without a widget falls back on the model's figure.
WindowRect DesktopControls::ClientRect(WindowHandle control) {
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return ControlModel::ClientRect(control);
  const QRect r = w->contentsRect();
  return WindowRect{0, 0, r.width(), r.height()};
}

void DesktopControls::SetTopmost(WindowHandle window, bool topmost) {
  ControlModel::SetTopmost(window, topmost);
  if (QWidget* w = WidgetOf(window)) {
    // Changing a window flag makes Qt hide the window. It is shown again only if it was visible
    // before, so a hidden window stays hidden.
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (shown) w->show();
  }
}

void DesktopControls::Show(WindowHandle window, int command) {
  ControlModel::Show(window, command);
  QWidget* w = WidgetOf(window);
  if (w == nullptr) return;
  // Showing a window can move the focus at once; the raised count keeps that from being posted as
  // the user's.
  ++programmatic_;
  switch (command) {
    case SW_HIDE: w->hide(); break;
    case SW_MAXIMIZE: w->showMaximized(); break;
    case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE: w->showMinimized(); break;
    case SW_RESTORE: case SW_SHOWNORMAL: w->showNormal(); break;
    default: w->show(); break;
  }
  --programmatic_;
}

void DesktopControls::SetText(WindowHandle control, std::string_view utf8) {
  ControlModel::SetText(control, utf8);
  QWidget* w = WidgetOf(control);
  const ModelControl* c = Find(control);
  if (w == nullptr || c == nullptr) return;
  // The count marks changes made by the program and may nest, so each ++ needs its --. Put early
  // returns before the ++: a count left above zero would silence the text and focus messages for
  // good.
  ++programmatic_;
  const QSignalBlocker blocker(w);
  const QString text = ToWidgetText(utf8);
  switch (c->type) {
    case kWindowWithMenu: case kWindowNoMenu: w->setWindowTitle(text); break;
    case kEdit: static_cast<QLineEdit*>(w)->setText(text); break;
    case kMultiLineEdit: case kPlainRichEdit: static_cast<QPlainTextEdit*>(w)->setPlainText(text); break;
    case kRichEdit: static_cast<QTextEdit*>(w)->setPlainText(text); break;
    case kGroupBox: static_cast<QGroupBox*>(w)->setTitle(text); break;
    case kComboList: case kDropDownList: case kDropDownCombo:
      // A list without an edit line shows its chosen entry and has no free text to set; there the
      // text goes to the model alone.
      if (static_cast<QComboBox*>(w)->isEditable()) static_cast<QComboBox*>(w)->setEditText(text);
      break;
    case kStaticText: static_cast<QLabel*>(w)->setText(text); break;
    default:
      // Covers push buttons, check boxes and radio buttons through their common base. Types
      // without a text, such as sliders, fall through unchanged.
      if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
      break;
  }
  --programmatic_;
}

void DesktopControls::SetRichText(WindowHandle control, const std::vector<RichRun>& runs) {
  ControlModel::SetRichText(control, runs);
  auto* edit = qobject_cast<QTextEdit*>(WidgetOf(control));
  if (edit == nullptr) return;
  ++programmatic_;
  const QSignalBlocker blocker(edit);
  edit->clear();
  QTextCursor cursor(edit->document());
  for (const RichRun& run : runs) {
    QTextCharFormat format;
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    format.setFontUnderline(run.underline);
    format.setFontStrikeOut(run.strike_out);
    // An empty face, a size of 0 and kAutoColour mean "not given". The property is then left out
    // of the format, so the field's own font and colour show through.
    if (!run.face.empty()) format.setFontFamilies({QString::fromStdString(run.face)});
    // Sizes are kept in half points: 25 becomes 12.5 points. RichText doubles them again on the
    // way back.
    if (run.half_points > 0) format.setFontPointSize(run.half_points / 2.0);
    if (run.colour != kAutoColour) format.setForeground(FromColorRef(run.colour));
    cursor.insertText(ToWidgetText(run.text), format);
  }
  --programmatic_;
}

// Reads the runs from the widget's document, because typing updates only the plain text in the
// model and not its runs. Qt's fragments are stretches of one format, so the runs may be cut
// differently from those given to SetRichText.
std::vector<RichRun> DesktopControls::RichText(WindowHandle control) {
  auto* edit = qobject_cast<QTextEdit*>(WidgetOf(control));
  if (edit == nullptr) return ControlModel::RichText(control);
  std::vector<RichRun> runs;
  const QTextDocument* document = edit->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      RichRun run;
      run.text = fragment.text().toStdString();
      run.bold = f.fontWeight() >= QFont::Bold;
      run.italic = f.fontItalic();
      run.underline = f.fontUnderline();
      run.strike_out = f.fontStrikeOut();
      if (!f.fontFamilies().toStringList().isEmpty()) {
        run.face = f.fontFamilies().toStringList().front().toStdString();
      }
      if (f.fontPointSize() > 0) run.half_points = static_cast<int32_t>(f.fontPointSize() * 2);
      // The colour is filled in only where one was set, so text in the default colour comes back
      // without a fixed one.
      if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        run.colour = ToColorRef(f.foreground().color());
      }
      runs.push_back(run);
    }
    // Paragraph ends are not part of any fragment, so they are added to the last run, except after
    // the final paragraph. With the paragraphs "a", empty and "b" the runs are "a\r\n\r\n" and
    // "b". If the text starts with an empty paragraph, there is no run yet and a blank one is
    // added to carry the line end.
    if (block.next().isValid()) {
      if (runs.empty()) runs.push_back(RichRun{});
      runs.back().text += "\r\n";
    }
  }
  return runs;
}

void DesktopControls::SetCheck(WindowHandle control, int state) {
  ControlModel::SetCheck(control, state);
  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(control));
  if (button == nullptr) return;
  const QSignalBlocker blocker(button);
  // setChecked knows two states, so check boxes take the branch that can also show the
  // indeterminate one.
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    box->setCheckState(state == BST_CHECKED         ? Qt::Checked
                       : state == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
  } else {
    button->setChecked(state == BST_CHECKED);
  }
}

void DesktopControls::AddItem(WindowHandle control, std::string_view utf8) {
  ControlModel::AddItem(control, utf8);
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  const QSignalBlocker blocker(w);
  ++programmatic_;
  const QString text = ToWidgetText(utf8);
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->addItem(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->addItem(text);
    // Qt selects the first entry by itself when it is added to an empty combo box. The selection
    // and the edit text are put back to the model's, so adding entries chooses nothing.
    combo->setCurrentIndex(Selection(control));
    if (combo->isEditable()) combo->setEditText(ToWidgetText(Text(control)));
  } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    tabs->addTab(text);
  }
  --programmatic_;
}

void DesktopControls::ClearItems(WindowHandle control) {
  ControlModel::ClearItems(control);
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  // Emptying a widget changes its current entry; blocked signals keep that from overwriting the
  // model's selection and posting a change.
  const QSignalBlocker blocker(w);
  ++programmatic_;
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->clear();
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->clear();
  } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    while (tabs->count() > 0) tabs->removeTab(tabs->count() - 1);
  }
  --programmatic_;
}

void DesktopControls::SetSelection(WindowHandle control, int32_t index) {
  ControlModel::SetSelection(control, index);
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  // Reads the selection back instead of using index, so the widget shows what the model has kept.
  const int32_t selected = Selection(control);
  const QSignalBlocker blocker(w);
  ++programmatic_;
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->setCurrentRow(selected);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setCurrentIndex(selected);
  } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    tabs->setCurrentIndex(selected);
  } else if (auto* view = qobject_cast<QTreeWidget*>(w)) {
    QTreeWidgetItem* item = selected >= 0 ? view->topLevelItem(selected) : nullptr;
    // A null item clears the current row, which is how a selection of -1 is shown.
    view->setCurrentItem(item);
    if (item != nullptr) view->scrollToItem(item);
  }
  --programmatic_;
}

void DesktopControls::SetRange(WindowHandle control, int32_t minimum, int32_t maximum,
                               int32_t page) {
  ControlModel::SetRange(control, minimum, maximum, page);
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  // A new range can push the value to another place. The block keeps that move from being stored
  // or posted as a scroll by the user.
  const QSignalBlocker blocker(w);
  if (auto* bar = qobject_cast<QScrollBar*>(w)) {
    // The thumb's positions run to the end less one page.
    bar->setRange(minimum, std::max(minimum, maximum - page));
    // Steps must be at least 1 or the arrows would do nothing. A page of 25 gives a single step of
    // 2, and a page of 0 gives 1 for both. For 0 to 100 with a page of 10, the range above ends at
    // 90; a page larger than the whole range leaves just the minimum.
    bar->setPageStep(std::max(page, 1));
    bar->setSingleStep(std::max(page / 10, 1));
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    slider->setRange(minimum, maximum);
    slider->setPageStep(page);
  } else if (auto* progress = qobject_cast<QProgressBar*>(w)) {
    progress->setRange(minimum, maximum);
  }
}

void DesktopControls::SetPosition(WindowHandle control, int32_t position) {
  ControlModel::SetPosition(control, position);
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  // Without the block, a trackbar would post SB_THUMBPOSITION for a move the program made, and a
  // scroll bar's handler would run for nothing.
  const QSignalBlocker blocker(w);
  if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
    slider->setValue(Position(control));
  } else if (auto* progress = qobject_cast<QProgressBar*>(w)) {
    progress->setValue(Position(control));
  }
}

// Turns a byte offset in the model's text into a position in the widget; Caret does the reverse.
// An offset beyond the text counts as its end, and a negative one gives 0.
int DesktopControls::WidgetOffset(WindowHandle control, int32_t offset) {
  // The runtime's offsets count CR LF as two bytes and UTF-8 by bytes; Qt's
  // line end is one character and its offsets count UTF-16 units.
  const std::string text = Text(control);
  int widget_offset = 0;
  for (int32_t k = 0; k < std::min<int32_t>(offset, static_cast<int32_t>(text.size())); ++k) {
    const unsigned char byte = static_cast<unsigned char>(text[static_cast<size_t>(k)]);
    // CR and the continuation bytes of a UTF-8 character add nothing, and a character of four
    // bytes counts 2 because UTF-16 needs a pair for it. In "é\r\nx" the x is at byte 4: é counts
    // 1, CR 0 and LF 1, so its widget position is 2.
    if (byte == '\r' || (byte & 0xC0) == 0x80) continue;
    widget_offset += byte >= 0xF0 ? 2 : 1;
  }
  return widget_offset;
}

void DesktopControls::SelectText(WindowHandle control, int32_t start, int32_t length) {
  ControlModel::SelectText(control, start, length);
  QWidget* w = WidgetOf(control);
  // Both ends are converted separately, since length counts bytes and a selection across line ends
  // or accented letters is shorter in the widget.
  const int from = WidgetOffset(control, start);
  const int to = WidgetOffset(control, start + length);
  ++programmatic_;
  QTextCursor cursor;
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    cursor = plain->textCursor();
    cursor.setPosition(from);
    // KeepAnchor leaves the first position as the anchor, which selects the text between the two.
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    plain->setTextCursor(cursor);
    plain->ensureCursorVisible();
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    cursor = rich->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    rich->setTextCursor(cursor);
    rich->ensureCursorVisible();
  } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->setSelection(from, to - from);
  }
  --programmatic_;
}

// The model decides first whether the dialog may open; if it refuses, no widget is made. The
// dialog is shown without blocking and stays open while the user searches, and each press of Find
// Next passes the current text and options to the model.
bool DesktopControls::OpenFindDialog(std::string_view utf8_text, uint32_t flags) {
  if (!ControlModel::OpenFindDialog(utf8_text, flags)) return false;
  QWidget* owner = hooks_.main_widget ? hooks_.main_widget() : nullptr;
  auto* dialog = new QDialog(owner, Qt::Dialog);
  dialog->setWindowTitle(QStringLiteral("Find"));
  auto* edit = new QLineEdit(FromUtf8(utf8_text), dialog);
  // The field takes at most 127 UTF-16 units, so longer text is cut, also when it comes through
  // UserFind.
  edit->setMaxLength(127);
  // UserFind finds the two boxes by their order among the dialog's children, so this one must be
  // created before the whole word box.
  auto* match_case = new QCheckBox(QStringLiteral("Match case"), dialog);
  match_case->setChecked((flags & FR_MATCHCASE) != 0);
  auto* whole_word = new QCheckBox(QStringLiteral("Whole word"), dialog);
  whole_word->setChecked((flags & FR_WHOLEWORD) != 0);
  auto* next = new QPushButton(QStringLiteral("Find Next"), dialog);
  next->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  auto* layout = new QGridLayout(dialog);
  layout->addWidget(new QLabel(QStringLiteral("Find what:"), dialog), 0, 0);
  layout->addWidget(edit, 0, 1);
  layout->addWidget(next, 0, 2);
  layout->addWidget(match_case, 1, 0, 1, 2);
  layout->addWidget(cancel, 1, 2);
  layout->addWidget(whole_word, 2, 0, 1, 2);
  QObject::connect(next, &QPushButton::clicked, [this, edit, match_case, whole_word] {
    // The call names the base class on purpose: the virtual UserFind would press this button again
    // and never end.
    ControlModel::UserFind(edit->text().toStdString(),
                           (match_case->isChecked() ? FR_MATCHCASE : 0u) |
                               (whole_word->isChecked() ? FR_WHOLEWORD : 0u));
  });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // Cancel, Escape, the title bar's close button and UserCloseFind all finish the dialog, so the
  // clean-up stands here once. The base class is named because the virtual UserCloseFind would
  // reject the dialog again, and the deletion is put off because the dialog is still sending this
  // signal.
  QObject::connect(dialog, &QDialog::finished, [this, dialog] {
    ControlModel::UserCloseFind();
    find_dialog_ = nullptr;
    dialog->deleteLater();
  });
  find_dialog_ = dialog;
  dialog->show();
  dialog->activateWindow();
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  return true;
}

// Fills in the dialog and presses its default button, so the search runs through the same handler
// as a real click. Returns false when no dialog is open.
bool DesktopControls::UserFind(std::string_view utf8_text, uint32_t flags) {
  if (find_dialog_ == nullptr) return false;
  auto* edit = find_dialog_->findChild<QLineEdit*>();
  const auto boxes = find_dialog_->findChildren<QCheckBox*>();
  edit->setText(FromUtf8(utf8_text));
  if (boxes.size() == 2) {
    boxes[0]->setChecked((flags & FR_MATCHCASE) != 0);
    boxes[1]->setChecked((flags & FR_WHOLEWORD) != 0);
  }
  for (QPushButton* button : find_dialog_->findChildren<QPushButton*>()) {
    if (button->isDefault()) button->click();
  }
  return true;
}

bool DesktopControls::UserCloseFind() {
  if (find_dialog_ == nullptr) return false;
  // The model and find_dialog_ are brought up to date by the finished handler set in
  // OpenFindDialog.
  static_cast<QDialog*>(find_dialog_)->reject();
  return true;
}

void DesktopControls::SetCaret(WindowHandle control, int32_t offset) {
  ControlModel::SetCaret(control, offset);
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  // The base class is named because this class's Caret would read the old position from the
  // widget. The value taken is the one the model has just stored.
  const int widget_offset = WidgetOffset(control, ControlModel::Caret(control));
  ++programmatic_;
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->setCursorPosition(widget_offset);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    QTextCursor cursor = plain->textCursor();
    cursor.setPosition(widget_offset);
    plain->setTextCursor(cursor);
    plain->ensureCursorVisible();
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    QTextCursor cursor = rich->textCursor();
    cursor.setPosition(widget_offset);
    rich->setTextCursor(cursor);
    rich->ensureCursorVisible();
  }
  --programmatic_;
}

// Asks the widget, because the user moves the caret with keys and mouse without a handler telling
// the model. Controls that are not edit fields leave widget_offset at -1 and get the model's
// value.
int32_t DesktopControls::Caret(WindowHandle control) {
  QWidget* w = WidgetOf(control);
  int widget_offset = -1;
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    widget_offset = line->cursorPosition();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    widget_offset = plain->textCursor().position();
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    widget_offset = rich->textCursor().position();
  }
  if (widget_offset < 0) return ControlModel::Caret(control);
  const std::string text = Text(control);
  int32_t offset = 0;
  int counted = 0;
  // Walks the text until as many UTF-16 units have passed as lie before the caret. In "é\r\nx"
  // position 2 gives byte 4: é takes two bytes for one unit, CR passes uncounted, and LF is the
  // second unit. Position 1 gives 2, just before the CR.
  while (offset < static_cast<int32_t>(text.size()) && counted < widget_offset) {
    const unsigned char byte = static_cast<unsigned char>(text[static_cast<size_t>(offset)]);
    ++offset;
    if (byte == '\r') continue;
    if ((byte & 0xC0) == 0x80) continue;
    counted += byte >= 0xF0 ? 2 : 1;
    // Steps over the rest of the character before the count is tested again; otherwise the loop
    // could stop after the first byte of é and return an offset inside it.
    while (offset < static_cast<int32_t>(text.size()) &&
           (static_cast<unsigned char>(text[static_cast<size_t>(offset)]) & 0xC0) == 0x80) {
      ++offset;
    }
  }
  return offset;
}

// Adds or removes rows at the end only, so the rows that remain keep their texts. New rows start
// empty and are not filled from cells the model may hold, so set the row count before the cells.
void DesktopControls::SetRowCount(WindowHandle control, int32_t rows) {
  ControlModel::SetRowCount(control, rows);
  auto* view = qobject_cast<QTreeWidget*>(WidgetOf(control));
  if (view == nullptr) return;
  // Removing the current row makes Qt pick another one; blocked, that is not posted as a selection
  // by the user.
  const QSignalBlocker blocker(view);
  while (view->topLevelItemCount() > rows) delete view->takeTopLevelItem(view->topLevelItemCount() - 1);
  while (view->topLevelItemCount() < rows) {
    // Creating the item with the view as its parent also appends it, which is what makes the loop
    // end.
    auto* item = new QTreeWidgetItem(view);
    const ModelControl* c = Find(control);
    for (size_t k = 0; c != nullptr && k < c->column_alignments.size(); ++k) {
      // Here 2 is centred and 1 is right, the reverse of the static text styles in Create. Other
      // values are left, and columns without an entry keep Qt's default.
      const int a = c->column_alignments[k];
      item->setTextAlignment(static_cast<int>(k),
                             a == 2 ? Qt::AlignHCenter : a == 1 ? Qt::AlignRight : Qt::AlignLeft);
    }
  }
}

void DesktopControls::SetCell(WindowHandle control, int32_t row, int32_t column,
                              std::string_view utf8) {
  ControlModel::SetCell(control, row, column, utf8);
  auto* view = qobject_cast<QTreeWidget*>(WidgetOf(control));
  // A cell outside the rows the view has is handed to the model and not shown.
  if (view == nullptr || row < 0 || row >= view->topLevelItemCount()) return;
  view->topLevelItem(row)->setText(column, ToWidgetText(utf8));
}

void DesktopControls::SetColumnWidth(WindowHandle control, int32_t column, int32_t width) {
  ControlModel::SetColumnWidth(control, column, width);
  if (auto* view = qobject_cast<QTreeWidget*>(WidgetOf(control))) view->setColumnWidth(column, width);
}

void DesktopControls::SetFont(WindowHandle control, FontHandle font) {
  ControlModel::SetFont(control, font);
  QWidget* w = WidgetOf(control);
  // Font handles are resolved by the hook. Without one, or for a handle it does not know, the
  // widget keeps its font.
  const QFont* f = hooks_.font ? hooks_.font(font) : nullptr;
  if (w != nullptr && f != nullptr) w->setFont(*f);
}

void DesktopControls::SetColours(WindowHandle control, uint32_t text, uint32_t background) {
  ControlModel::SetColours(control, text, background);
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  // Widgets paint from different palette roles: edit fields and lists use Text and Base, buttons
  // ButtonText, labels WindowText and Window. Setting them all lets one call serve the different
  // types, and starting from the widget's own palette keeps the other roles.
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, FromColorRef(text));
  palette.setColor(QPalette::Text, FromColorRef(text));
  palette.setColor(QPalette::ButtonText, FromColorRef(text));
  palette.setColor(QPalette::Window, FromColorRef(background));
  palette.setColor(QPalette::Base, FromColorRef(background));
  w->setPalette(palette);
}

void DesktopControls::SetEnabled(WindowHandle control, bool enabled) {
  ControlModel::SetEnabled(control, enabled);
  QWidget* w = WidgetOf(control);
  // A window under a modal one is blocked by the modal window itself:
  // disabling it would disable the windows it owns as well.
  if (w == nullptr || w->isWindow()) return;
  w->setEnabled(enabled);
}

void DesktopControls::SetVisible(WindowHandle control, bool visible) {
  ControlModel::SetVisible(control, visible);
  if (QWidget* w = WidgetOf(control)) w->setVisible(visible);
}

void DesktopControls::SetFocus(WindowHandle control) {
  ControlModel::SetFocus(control);
  QWidget* w = WidgetOf(control);
  // A handle without a widget, such as kNoWindow, sends the keyboard to the main widget.
  if (w == nullptr && hooks_.main_widget) w = hooks_.main_widget();
  if (w == nullptr) return;
  // The FocusIn that follows is not posted, and focus_ keeps what the model's SetFocus left in it.
  ++programmatic_;
  if (w->isWindow()) w->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  --programmatic_;
}

void DesktopControls::SetIcon(WindowHandle control, const ControlImage& icon) {
  ControlModel::SetIcon(control, icon);
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  const QPixmap pixmap = QPixmap::fromImage(ImageOf(icon));
  // Tested first, since for a window the icon belongs to its title bar. Buttons draw theirs at 32
  // by 32, and a label shows the pixmap as its content.
  if (w->isWindow()) {
    w->setWindowIcon(QIcon(pixmap));
  } else if (auto* button = qobject_cast<QPushButton*>(w)) {
    button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(32, 32));
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setPixmap(pixmap);
  }
}

void DesktopControls::SetPicture(WindowHandle control, const ControlImage& picture) {
  ControlModel::SetPicture(control, picture);
  if (auto* label = qobject_cast<QLabel*>(WidgetOf(control))) {
    label->setPixmap(QPixmap::fromImage(ImageOf(picture)));
  }
}

uint32_t DesktopControls::SystemColour(int index) {
  // Read anew on each call, so a change of the desktop's colours shows at the next question.
  // Indexes not listed get the model's colour.
  const QPalette palette = QApplication::palette();
  switch (index) {
    case COLOR_BTNFACE: return ToColorRef(palette.color(QPalette::Button));
    case COLOR_BTNTEXT: return ToColorRef(palette.color(QPalette::ButtonText));
    case COLOR_WINDOW: return ToColorRef(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT: return ToColorRef(palette.color(QPalette::Text));
    case COLOR_HIGHLIGHT: return ToColorRef(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return ToColorRef(palette.color(QPalette::HighlightedText));
    default: return ControlModel::SystemColour(index);
  }
}

// ---- the user's hand ----

bool DesktopControls::UserClick(WindowHandle control) {
  const ModelControl* c = Find(control);
  if (c == nullptr) return false;
  QWidget* w = WidgetOf(control);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    // click() runs the handler from Connect, which updates the model and posts. A disabled button
    // ignores the click, but the answer is still true, because the control is of a kind that can
    // be clicked.
    if (button->isEnabled()) button->click();
    return true;
  }
  if (c->type == kStaticText || c->type == kStaticIcon || c->type == kStaticPicture ||
      c->type == kTabControl) {
    // Labels and tab bars have no click() to call, so the model plays the click and posts for
    // them.
    return ControlModel::UserClick(control);
  }
  return false;
}

// Replaces the whole text, as if the user had selected it all and typed. programmatic_ is not
// raised here, so the widget's own signals store the text and post the change. A disabled control
// takes no text and still answers true.
bool DesktopControls::UserType(WindowHandle control, std::string_view utf8) {
  const ModelControl* c = Find(control);
  QWidget* w = WidgetOf(control);
  if (c == nullptr || w == nullptr) return false;
  if (!w->isEnabled()) return ControlModel::Find(control) != nullptr;
  const QString text = ToWidgetText(utf8);
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->selectAll();
    line->insert(text);  // as typed: textEdited follows
    return true;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    plain->selectAll();
    plain->insertPlainText(text);
    return true;
  }
  if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    rich->selectAll();
    rich->insertPlainText(text);
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->isEditable()) {
    combo->setEditText(text);
    return true;
  }
  return false;
}

// Moves the widget's selection with its signals on, so the handlers in Connect store and post it.
// An index outside the entries returns false and changes nothing.
bool DesktopControls::UserSelect(WindowHandle control, int32_t index) {
  QWidget* w = WidgetOf(control);
  if (w == nullptr || index < 0) return false;
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    if (index >= list->count()) return false;
    list->setCurrentRow(index);
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not send activated, and that is the signal that posts CBN_SELCHANGE, so
    // it is sent by hand.
    emit combo->activated(index);
    return true;
  }
  if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    if (index >= tabs->count()) return false;
    tabs->setCurrentIndex(index);
    return true;
  }
  if (auto* view = qobject_cast<QTreeWidget*>(w)) {
    if (index >= view->topLevelItemCount()) return false;
    view->setCurrentItem(view->topLevelItem(index));
    return true;
  }
  return false;
}

bool DesktopControls::UserCheck(WindowHandle control, int state) {
  const ModelControl* c = Find(control);
  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(control));
  if (c == nullptr || button == nullptr || state < 0 || state > 2) return false;
  if (c->type == kRadioButton || c->type == kRadioGroupStart) {
    // A click can check a radio button but not clear it; it is cleared when another one of its
    // group is checked.
    if (state != BST_CHECKED) return false;
    if (button->isEnabled()) button->click();
    return true;
  }
  if (c->type == kCheckBox && state == BST_INDETERMINATE) return false;
  if (c->type != kCheckBox && c->type != kThreeStateBox && c->type != kToggleButton &&
      c->type != kIconButton) {
    return false;
  }
  if (!button->isEnabled()) return true;
  // Click until the box shows the state asked for (at most a full cycle).
  if (c->type == kCheckBox || c->type == kThreeStateBox) {
    // Each click posts its own BN_CLICKED, as a real user's would. An unchecked three-state box
    // asked for the indeterminate state passes through checked and takes two clicks; a box already
    // in the state asked for takes none. The loop can end because the click handler updates what
    // Check returns.
    for (int k = 0; k < 3 && Check(control) != state; ++k) button->click();
    return true;
  }
  // Clicking a toggle or icon button would not change its state, since its handler puts the
  // model's back, so the model sets it here.
  return ControlModel::UserCheck(control, state);
}

bool DesktopControls::UserScroll(WindowHandle control, uint32_t code, int32_t position) {
  auto* slider = qobject_cast<QAbstractSlider*>(WidgetOf(control));
  if (slider == nullptr || code > SB_ENDSCROLL) return false;
  if (!slider->isEnabled()) return true;
  // A scroll bar's thumb belongs to its owner, so the message is posted as it stands and the bar
  // does not move. The trackbars below do move, and their valueChanged handler posts the result as
  // SB_THUMBPOSITION whatever the code was; a step that leaves the value as it was posts nothing.
  if (qobject_cast<QScrollBar*>(slider) != nullptr) {
    const ModelControl* c = Find(control);
    if (c != nullptr) PostScroll(*c, control, code, position);
    return true;
  }
  switch (code) {
    case SB_LINEUP: slider->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: slider->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: slider->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: slider->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: slider->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: slider->setValue(position); break;
    default: break;
  }
  return true;
}

// False means that the control can never take the focus this way. A control that is merely
// disabled or hidden answers true and the focus stays where it is.
bool DesktopControls::UserFocus(WindowHandle control) {
  QWidget* w = WidgetOf(control);
  if (w == nullptr || w->focusPolicy() == Qt::NoFocus || w->isWindow()) return false;
  if (!w->isEnabled() || !w->isVisible()) return true;
  w->setFocus(Qt::MouseFocusReason);
  if (!w->hasFocus()) {
    // Without an active window (offscreen) Qt sends no focus event.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    // The event is handed straight to the filter, which sets focus_ and posts the notification as
    // it would for a real one.
    eventFilter(w, &focus);
  }
  return true;
}

bool DesktopControls::UserClose(WindowHandle window) {
  QWidget* w = WidgetOf(window);
  if (w == nullptr || !w->isWindow()) return false;
  // The close event reaches eventFilter, which posts WM_CLOSE and keeps the window open, so true
  // means that closing was asked for and not that the window is gone.
  w->close();
  return true;
}

}  // namespace kolvo
