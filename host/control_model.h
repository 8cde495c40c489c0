#pragma once
// The controls without widgets: every control's state as the platform's
// control would keep it (text, check state, items, selection, range and
// position, caret, list-view rows), and the user's actions played on that
// state with the messages a real control would post. The headless host's
// controls; the desktop host keeps the same state beside its widgets.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/control_host.h"

namespace kolvo {

// What the control was made from, then its state.
struct ModelControl : ControlSpec {
  std::vector<RichRun> runs;  // rich edit fields: the text with its formats
  int check = BST_UNCHECKED;
  std::vector<std::string> items;
  int32_t selection = -1;
  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t page = 10;
  int32_t position = 0;
  int32_t caret = 0;
  int32_t selected = 0;  // bytes selected from the caret on
  int32_t rows = 0;
  std::map<std::pair<int32_t, int32_t>, std::string> cells;
  bool enabled = true;
  bool visible = true;
  bool topmost = false;
  bool zoomed = false;
  bool iconic = false;
  FontHandle font = kNoFont;
  uint32_t text_colour = 0;
  uint32_t background = 0xFFFFFF;
  int32_t icon_width = 0;       // 0: no icon set
  int32_t picture_width = 0;    // of the last picture set
  int32_t picture_height = 0;
};

class ControlModel : public ControlHost {
 public:
  // Messages go to `host`'s queue.
  explicit ControlModel(Host& host) : host_(host) {}

  WindowHandle Create(const ControlSpec& spec) override;
  void Destroy(WindowHandle control) override;
  WindowHandle FindById(WindowHandle parent, int32_t id) override;
  int32_t TypeOf(WindowHandle control) override;
  int32_t IdOf(WindowHandle control) override;
  void SetGeometry(WindowHandle control, const WindowRect& rect) override;
  WindowRect Geometry(WindowHandle control) override;
  WindowRect ClientRect(WindowHandle control) override;
  void SetStyle(WindowHandle control, uint32_t style, uint32_t ex_style) override;
  void SetTopmost(WindowHandle window, bool topmost) override;
  void Show(WindowHandle window, int command) override;
  bool IsZoomed(WindowHandle window) override;
  bool IsIconic(WindowHandle window) override;
  void SetText(WindowHandle control, std::string_view utf8) override;
  std::string Text(WindowHandle control) override;
  void SetRichText(WindowHandle control, const std::vector<RichRun>& runs) override;
  std::vector<RichRun> RichText(WindowHandle control) override;
  void SetCheck(WindowHandle control, int state) override;
  int Check(WindowHandle control) override;
  void AddItem(WindowHandle control, std::string_view utf8) override;
  void ClearItems(WindowHandle control) override;
  int32_t ItemCount(WindowHandle control) override;
  std::string ItemText(WindowHandle control, int32_t index) override;
  void SetSelection(WindowHandle control, int32_t index) override;
  int32_t Selection(WindowHandle control) override;
  void SetRange(WindowHandle control, int32_t minimum, int32_t maximum, int32_t page) override;
  void SetPosition(WindowHandle control, int32_t position) override;
  int32_t Position(WindowHandle control) override;
  void SetCaret(WindowHandle control, int32_t offset) override;
  int32_t Caret(WindowHandle control) override;
  void SelectText(WindowHandle control, int32_t start, int32_t length) override;
  void SetRowCount(WindowHandle control, int32_t rows) override;
  void SetCell(WindowHandle control, int32_t row, int32_t column,
               std::string_view utf8) override;
  void SetColumnWidth(WindowHandle control, int32_t column, int32_t width) override;
  int32_t ColumnWidth(WindowHandle control, int32_t column) override;
  void SetFont(WindowHandle control, FontHandle font) override;
  void SetColours(WindowHandle control, uint32_t text, uint32_t background) override;
  void SetEnabled(WindowHandle control, bool enabled) override;
  bool IsEnabled(WindowHandle control) override;
  void SetVisible(WindowHandle control, bool visible) override;
  void SetFocus(WindowHandle control) override;
  WindowHandle Focus() override;
  void SetIcon(WindowHandle control, const ControlImage& icon) override;
  void SetPicture(WindowHandle control, const ControlImage& picture) override;
  uint32_t SystemColour(int index) override;
  bool OpenFindDialog(std::string_view utf8_text, uint32_t flags) override;
  bool FindDialogOpen() override { return find_open_; }
  std::string FindDialogText() override { return find_text_; }

  bool UserClick(WindowHandle control) override;
  bool UserType(WindowHandle control, std::string_view utf8) override;
  bool UserSelect(WindowHandle control, int32_t index) override;
  bool UserCheck(WindowHandle control, int state) override;
  bool UserScroll(WindowHandle control, uint32_t code, int32_t position) override;
  bool UserFocus(WindowHandle control) override;
  bool UserClose(WindowHandle window) override;
  bool UserFind(std::string_view utf8_text, uint32_t flags) override;
  bool UserCloseFind() override;

  // The state of one control; null when there is none.
  const ModelControl* Find(WindowHandle control) const;
  // The children of a window in creation order.
  std::vector<WindowHandle> ChildrenOf(WindowHandle parent) const;

 protected:
  ModelControl* Get(WindowHandle control);
  void PostCommand(const ModelControl& control, WindowHandle handle, uint32_t notification);
  void PostNotify(const ModelControl& control, intptr_t code);
  void PostScroll(const ModelControl& control, WindowHandle handle, uint32_t code,
                  int32_t position);
  // What an automatic radio button does when it is clicked: checks itself
  // and clears the others of its group.
  void CheckInGroup(WindowHandle control);

  Host& host_;
  std::map<WindowHandle, ModelControl> controls_;
  std::vector<WindowHandle> order_;  // creation order, for the groups
  WindowHandle next_handle_ = 0x1000;
  WindowHandle focus_ = kNoWindow;
  bool find_open_ = false;
  std::string find_text_;
  uint32_t find_flags_ = 0;
};

}  // namespace kolvo
