#pragma once
// The window objects as real Qt widgets: one widget class per control type,
// kept beside the same state the plain model holds. What the program sets
// goes to the model and, with the widget's signals blocked, to the widget;
// what the user does comes from the widget's signals into the model and is
// posted as the platform's messages. Tab and the default button are the
// runtime's business: every control's keys go to the runtime first, Tab
// never moves Qt's focus and no button is Qt's default.
#include <QtCore/QObject>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>

#include "host/control_model.h"

class QKeyEvent;

namespace kolvo {

struct DesktopControlHooks {
  // The main window's widget (the parent of its controls), null before it.
  std::function<QWidget*()> main_widget;
  // The font of a handle the host made; null when unknown.
  std::function<const QFont*(FontHandle)> font;
  // A key of a control for the runtime's keyboard.
  std::function<void(QKeyEvent*, bool down)> key;
};

class DesktopControls : public QObject, public ControlModel {
 public:
  DesktopControls(Host& host, DesktopControlHooks hooks);
  ~DesktopControls() override;

  WindowHandle Create(const ControlSpec& spec) override;
  void Destroy(WindowHandle control) override;
  void SetGeometry(WindowHandle control, const WindowRect& rect) override;
  WindowRect ClientRect(WindowHandle control) override;
  void SetTopmost(WindowHandle window, bool topmost) override;
  void Show(WindowHandle window, int command) override;
  void SetText(WindowHandle control, std::string_view utf8) override;
  void SetRichText(WindowHandle control, const std::vector<RichRun>& runs) override;
  std::vector<RichRun> RichText(WindowHandle control) override;
  void SetCheck(WindowHandle control, int state) override;
  void AddItem(WindowHandle control, std::string_view utf8) override;
  void ClearItems(WindowHandle control) override;
  void SetSelection(WindowHandle control, int32_t index) override;
  void SetRange(WindowHandle control, int32_t minimum, int32_t maximum, int32_t page) override;
  void SetPosition(WindowHandle control, int32_t position) override;
  void SetCaret(WindowHandle control, int32_t offset) override;
  int32_t Caret(WindowHandle control) override;
  void SelectText(WindowHandle control, int32_t start, int32_t length) override;
  bool OpenFindDialog(std::string_view utf8_text, uint32_t flags) override;
  bool UserFind(std::string_view utf8_text, uint32_t flags) override;
  bool UserCloseFind() override;
  void SetRowCount(WindowHandle control, int32_t rows) override;
  void SetCell(WindowHandle control, int32_t row, int32_t column,
               std::string_view utf8) override;
  void SetColumnWidth(WindowHandle control, int32_t column, int32_t width) override;
  void SetFont(WindowHandle control, FontHandle font) override;
  void SetColours(WindowHandle control, uint32_t text, uint32_t background) override;
  void SetEnabled(WindowHandle control, bool enabled) override;
  void SetVisible(WindowHandle control, bool visible) override;
  void SetFocus(WindowHandle control) override;
  void SetIcon(WindowHandle control, const ControlImage& icon) override;
  void SetPicture(WindowHandle control, const ControlImage& picture) override;
  uint32_t SystemColour(int index) override;

  // The user's hand on the real widget.
  bool UserClick(WindowHandle control) override;
  bool UserType(WindowHandle control, std::string_view utf8) override;
  bool UserSelect(WindowHandle control, int32_t index) override;
  bool UserCheck(WindowHandle control, int state) override;
  bool UserScroll(WindowHandle control, uint32_t code, int32_t position) override;
  bool UserFocus(WindowHandle control) override;
  bool UserClose(WindowHandle window) override;

  QWidget* WidgetOf(WindowHandle control) const;
  // Brings the newest shown dialog window to the front with the focus on
  // its control that had it (the main window was shown or focused under it).
  // False when no dialog window is open.
  bool RaiseModalWindow();
  // The dialog windows, for the picture of the whole main window.
  std::vector<QWidget*> DialogWindows() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* ParentWidget(WindowHandle parent) const;
  void Connect(WindowHandle handle, QWidget* widget, int32_t type);
  // The radio buttons of a group shown as the model holds them.
  void ShowGroup(WindowHandle control);
  void OnTextEdited(WindowHandle handle, const std::string& text);

  // The widget offset of a byte offset of the runtime's text.
  int WidgetOffset(WindowHandle control, int32_t offset);

  DesktopControlHooks hooks_;
  QWidget* find_dialog_ = nullptr;
  std::map<WindowHandle, QWidget*> widgets_;
  std::map<QObject*, WindowHandle> handles_;
  // Set while the runtime changes a widget, so that its signals and focus
  // events are not taken for the user's.
  int programmatic_ = 0;
};

}  // namespace kolvo
