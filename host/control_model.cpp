/*
 * Keeps the state of dialog windows and controls in memory, with no real widget behind them, and
 * turns simulated user actions into the host messages a platform window would send. State sits in
 * controls_ by handle, while order_ keeps the order of creation, which decides lookups by id and
 * the extent of radio groups. The setters change state without posting anything; the User methods
 * check that the control takes the action, change the state first and then post through
 * PostCommand, PostNotify or PostScroll, so a receiver that reads the control sees the new value.
 * An unknown handle is harmless: setters ignore it and getters return a neutral value. The find
 * dialog is separate state, one at a time, and its messages carry no window.
 */
#include "host/control_model.h"

#include <algorithm>

namespace kolvo {
namespace {

// The button kind is a number in the low four bits of the style, not a set of flags, so it must be
// masked out and compared whole. WS_CHILD | WS_GROUP | 3 gives 3, an automatic check box.
constexpr uint32_t kStyleLowNibble = 0xF;
constexpr uint32_t BS_AUTOCHECKBOX = 3;
constexpr uint32_t BS_AUTO3STATE = 6;
constexpr uint32_t BS_AUTORADIOBUTTON = 9;

bool IsWindowType(int32_t type) { return type == kWindowWithMenu || type == kWindowNoMenu; }

bool IsRadio(int32_t type) { return type == kRadioButton || type == kRadioGroupStart; }

// These types send EN_ notifications, and UserType replaces their text.
bool IsEditType(int32_t type) {
  return type == kEdit || type == kMultiLineEdit || type == kRichEdit || type == kPlainRichEdit;
}

// UserType accepts only two of these three: kDropDownList has no field to type in, though it still
// has a text that follows its selection.
bool IsComboType(int32_t type) {
  return type == kComboList || type == kDropDownList || type == kDropDownCombo;
}

// The notification a control sends when it gets the focus; 0: none of
// WM_COMMAND (it notifies by WM_NOTIFY).
uint32_t FocusNotification(int32_t type) {
  // Relies on the button types being contiguous in ControlType, from 2 to 9; UserClick uses the
  // same range. A new type placed in between would be treated as a button in both.
  if (type >= kPushButton && type <= kRadioGroupStart) return BN_SETFOCUS;
  if (IsEditType(type)) return EN_SETFOCUS;
  if (type == kListBox) return LBN_SETFOCUS;
  if (IsComboType(type)) return CBN_SETFOCUS;
  return 0;
}

// Types not listed here take the focus by default, so a new display-only type has to be added to
// the cases. Dialog windows are refused too.
bool TakesFocus(int32_t type) {
  switch (type) {
    case kGroupBox:
    case kStaticText:
    case kStaticIcon:
    case kStaticPicture:
    case kProgressBar:
      return false;
    default:
      return !IsWindowType(type);
  }
}

}  // namespace

// Returns null for an unknown or destroyed handle; callers must test for it. The pointer leads
// into controls_ and is dead once that control is destroyed.
ModelControl* ControlModel::Get(WindowHandle control) {
  auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : &it->second;
}

const ModelControl* ControlModel::Find(WindowHandle control) const {
  auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : &it->second;
}

// Gives the children in order of creation, which CheckInGroup needs to find group borders. Dialog
// windows are left out because their `parent` is an owner, not a container.
std::vector<WindowHandle> ControlModel::ChildrenOf(WindowHandle parent) const {
  std::vector<WindowHandle> children;
  for (WindowHandle handle : order_) {
    const ModelControl* c = Find(handle);
    if (c != nullptr && c->parent == parent && !IsWindowType(c->type)) children.push_back(handle);
  }
  return children;
}

// Fails only for a type outside 0 .. 28; the parent handle is not checked. Handles come from a
// counter that is only raised here, so a destroyed control's handle is not given out again by this
// method.
WindowHandle ControlModel::Create(const ControlSpec& spec) {
  if (spec.type < 0 || spec.type >= kControlTypeCount) return kNoWindow;
  const WindowHandle handle = next_handle_++;
  ModelControl c;
  // Copies only the ControlSpec part, so the state fields the model adds keep their initial values
  // until they are set below.
  static_cast<ControlSpec&>(c) = spec;
  c.enabled = (spec.style & WS_DISABLED) == 0;
  if (spec.type == kScrollBarHorizontal || spec.type == kScrollBarVertical) {
    // A new scroll bar has an empty range, and SetPosition clamps to it, so SetRange has to come
    // before any useful position.
    c.maximum = 0;
    c.page = 0;
  }
  if (spec.type == kProgressBar) c.page = 0;
  controls_[handle] = std::move(c);
  order_.push_back(handle);
  return handle;
}

// Removes the one entry from both containers, which must stay in step. Children and owned windows
// keep their own entries, and no message is posted.
void ControlModel::Destroy(WindowHandle control) {
  if (controls_.erase(control) == 0) return;
  order_.erase(std::remove(order_.begin(), order_.end(), control), order_.end());
  // Without this, Focus would go on returning a handle that no longer exists.
  if (focus_ == control) focus_ = kNoWindow;
}

// When several controls share an id, the one created first wins. With kNoWindow as parent, dialog
// windows are searched as well as controls.
WindowHandle ControlModel::FindById(WindowHandle parent, int32_t id) {
  for (WindowHandle handle : order_) {
    const ModelControl* c = Find(handle);
    if (c != nullptr && c->id == id && (parent == kNoWindow || c->parent == parent)) {
      return handle;
    }
  }
  return kNoWindow;
}

int32_t ControlModel::TypeOf(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? -1 : c->type;
}

int32_t ControlModel::IdOf(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? -1 : c->id;
}

void ControlModel::SetGeometry(WindowHandle control, const WindowRect& rect) {
  if (ModelControl* c = Get(control)) c->rect = rect;
}

WindowRect ControlModel::Geometry(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? WindowRect{} : c->rect;
}

// The model has no borders or title bars, so the client size equals the outer size, moved to the
// origin. A minimized window has an empty client area, and a negative width or height counts as 0.
WindowRect ControlModel::ClientRect(WindowHandle control) {
  const ModelControl* c = Find(control);
  if (c == nullptr || c->iconic) return {};
  return WindowRect{0, 0, std::max(0, c->rect.Width()), std::max(0, c->rect.Height())};
}

void ControlModel::SetStyle(WindowHandle control, uint32_t style, uint32_t ex_style) {
  if (ModelControl* c = Get(control)) {
    c->style = style;
    c->ex_style = ex_style;
  }
}

void ControlModel::SetTopmost(WindowHandle window, bool topmost) {
  if (ModelControl* c = Get(window)) c->topmost = topmost;
}

// Hiding leaves the zoomed and iconic flags alone, and minimizing leaves zoomed alone, so IsZoomed
// and IsIconic can both be true. A command without a case of its own only makes the window
// visible.
void ControlModel::Show(WindowHandle window, int command) {
  ModelControl* c = Get(window);
  if (c == nullptr) return;
  switch (command) {
    case SW_HIDE: c->visible = false; break;
    case SW_MAXIMIZE: c->zoomed = true; c->iconic = false; c->visible = true; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: c->iconic = true; c->visible = true; break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: c->zoomed = false; c->iconic = false; c->visible = true; break;
    default: c->visible = true; break;
  }
}

bool ControlModel::IsZoomed(WindowHandle window) {
  const ModelControl* c = Find(window);
  return c != nullptr && c->zoomed;
}

bool ControlModel::IsIconic(WindowHandle window) {
  const ModelControl* c = Find(window);
  return c != nullptr && c->iconic;
}

void ControlModel::SetText(WindowHandle control, std::string_view utf8) {
  ModelControl* c = Get(control);
  if (c == nullptr) return;
  c->text = std::string(utf8);
  // The caret is a byte offset in the UTF-8 text and must not lie past its end: with the caret at
  // 8, setting a text of 3 bytes moves it to 3.
  c->caret = std::min<int32_t>(c->caret, static_cast<int32_t>(c->text.size()));
}

std::string ControlModel::Text(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? std::string() : c->text;
}

// Keeps the runs for RichText and their joined text for Text and the caret, so both views describe
// the same contents.
void ControlModel::SetRichText(WindowHandle control, const std::vector<RichRun>& runs) {
  ModelControl* c = Get(control);
  if (c == nullptr) return;
  c->runs = runs;
  c->text.clear();
  for (const RichRun& run : runs) c->text += run.text;
  c->caret = std::min<int32_t>(c->caret, static_cast<int32_t>(c->text.size()));
}

std::vector<RichRun> ControlModel::RichText(WindowHandle control) {
  const ModelControl* c = Find(control);
  if (c == nullptr) return {};
  // Text set or typed as plain text is one run of the control's format.
  std::string joined;
  // SetText and UserType change the text but leave the old runs in place, so the runs count only
  // while their joined text still equals it. Runs "ab" and "c" are returned for the text "abc";
  // after typing "abd" the result is one plain run "abd". An empty text that differs from the runs
  // gives no runs at all.
  for (const RichRun& run : c->runs) joined += run.text;
  if (joined == c->text) return c->runs;
  RichRun plain;
  plain.text = c->text;
  return c->text.empty() ? std::vector<RichRun>{} : std::vector<RichRun>{plain};
}

void ControlModel::SetCheck(WindowHandle control, int state) {
  // Values outside the three check states are pulled to the nearest one, so 5 becomes
  // BST_INDETERMINATE.
  if (ModelControl* c = Get(control)) c->check = std::clamp(state, 0, 2);
}

int ControlModel::Check(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? BST_UNCHECKED : c->check;
}

void ControlModel::AddItem(WindowHandle control, std::string_view utf8) {
  ModelControl* c = Get(control);
  if (c == nullptr) return;
  c->items.emplace_back(utf8);
  // A tab control always shows one of its tabs.
  if (c->type == kTabControl && c->selection < 0) c->selection = 0;
}

void ControlModel::ClearItems(WindowHandle control) {
  ModelControl* c = Get(control);
  if (c == nullptr) return;
  c->items.clear();
  c->selection = -1;
  // A drop-down list has no typed text, so its text goes with the items. The other combo types
  // keep what their field holds.
  if (c->type == kDropDownList) c->text.clear();
}

int32_t ControlModel::ItemCount(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? 0 : static_cast<int32_t>(c->items.size());
}

std::string ControlModel::ItemText(WindowHandle control, int32_t index) {
  const ModelControl* c = Find(control);
  if (c == nullptr || index < 0 || index >= static_cast<int32_t>(c->items.size())) return {};
  return c->items[static_cast<size_t>(index)];
}

// An index out of range clears the selection instead of being ignored. Posts nothing; UserSelect
// calls this and then sends the notification.
void ControlModel::SetSelection(WindowHandle control, int32_t index) {
  ModelControl* c = Get(control);
  if (c == nullptr) return;
  // List views count their rows, not `items`, which belongs to list boxes, combo boxes and tab
  // controls.
  const int32_t count =
      c->type == kListView ? c->rows : static_cast<int32_t>(c->items.size());
  c->selection = index >= 0 && index < count ? index : -1;
  // A combo box shows its selected item as its text. Clearing the selection leaves the text as it
  // was.
  if (IsComboType(c->type) && c->selection >= 0) {
    c->text = c->items[static_cast<size_t>(c->selection)];
  }
}

int32_t ControlModel::Selection(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? -1 : c->selection;
}

void ControlModel::SetRange(WindowHandle control, int32_t minimum, int32_t maximum,
                            int32_t page) {
  ModelControl* c = Get(control);
  if (c == nullptr) return;
  c->minimum = minimum;
  // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds. SetRange
  // with 10 and 5 gives the range 10 .. 10, and the position becomes 10.
  c->maximum = std::max(minimum, maximum);
  c->page = page;
  c->position = std::clamp(c->position, c->minimum, c->maximum);
}

void ControlModel::SetPosition(WindowHandle control, int32_t position) {
  if (ModelControl* c = Get(control)) c->position = std::clamp(position, c->minimum, c->maximum);
}

int32_t ControlModel::Position(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? 0 : c->position;
}

void ControlModel::SetCaret(WindowHandle control, int32_t offset) {
  if (ModelControl* c = Get(control)) {
    c->caret = std::clamp<int32_t>(offset, 0, static_cast<int32_t>(c->text.size()));
  }
}

int32_t ControlModel::Caret(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c == nullptr ? 0 : c->caret;
}

void ControlModel::SelectText(WindowHandle control, int32_t start, int32_t length) {
  ModelControl* c = Get(control);
  if (c == nullptr) return;
  const int32_t size = static_cast<int32_t>(c->text.size());
  // The start is clamped first, so that the room left after it is not negative and can bound the
  // length. In a text of 10 bytes, start 8 and length 5 give caret 8 and 2 selected bytes.
  c->caret = std::clamp(start, 0, size);
  c->selected = std::clamp(length, 0, size - c->caret);
}

void ControlModel::SetRowCount(WindowHandle control, int32_t rows) {
  ModelControl* c = Get(control);
  if (c == nullptr) return;
  c->rows = std::max(0, rows);
  // A selected row that has been cut off is deselected. The cells of removed rows are not erased.
  if (c->selection >= c->rows) c->selection = -1;
}

void ControlModel::SetCell(WindowHandle control, int32_t row, int32_t column,
                           std::string_view utf8) {
  // Cells are kept sparsely by row and column with no range check, so they can be filled before
  // SetRowCount is called.
  if (ModelControl* c = Get(control)) c->cells[{row, column}] = std::string(utf8);
}

// Only columns that were given a width in the ControlSpec can be changed; other indices are
// ignored, and ColumnWidth returns 0 for them.
void ControlModel::SetColumnWidth(WindowHandle control, int32_t column, int32_t width) {
  ModelControl* c = Get(control);
  if (c == nullptr || column < 0 || column >= static_cast<int32_t>(c->column_widths.size())) {
    return;
  }
  c->column_widths[static_cast<size_t>(column)] = width;
}

int32_t ControlModel::ColumnWidth(WindowHandle control, int32_t column) {
  const ModelControl* c = Find(control);
  if (c == nullptr || column < 0 || column >= static_cast<int32_t>(c->column_widths.size())) {
    return 0;
  }
  return c->column_widths[static_cast<size_t>(column)];
}

void ControlModel::SetFont(WindowHandle control, FontHandle font) {
  if (ModelControl* c = Get(control)) c->font = font;
}

void ControlModel::SetColours(WindowHandle control, uint32_t text, uint32_t background) {
  if (ModelControl* c = Get(control)) {
    c->text_colour = text;
    c->background = background;
  }
}

void ControlModel::SetEnabled(WindowHandle control, bool enabled) {
  if (ModelControl* c = Get(control)) c->enabled = enabled;
}

bool ControlModel::IsEnabled(WindowHandle control) {
  const ModelControl* c = Find(control);
  return c != nullptr && c->enabled;
}

void ControlModel::SetVisible(WindowHandle control, bool visible) {
  if (ModelControl* c = Get(control)) c->visible = visible;
}

// Sets the focus from the program's side: nothing is posted, and the control is not checked.
// UserFocus is the way that checks and notifies.
void ControlModel::SetFocus(WindowHandle control) { focus_ = control; }

WindowHandle ControlModel::Focus() { return focus_; }

void ControlModel::SetIcon(WindowHandle control, const ControlImage& icon) {
  if (ModelControl* c = Get(control)) c->icon_width = icon.width;
}

// Only the size is recorded. The pixel and palette pointers are not kept, so the caller's buffers
// need not outlive the call.
void ControlModel::SetPicture(WindowHandle control, const ControlImage& picture) {
  if (ModelControl* c = Get(control)) {
    c->picture_width = picture.width;
    c->picture_height = picture.height;
  }
}

uint32_t ControlModel::SystemColour(int index) {
  // The classic scheme, so that headless runs repeat everywhere.
  switch (index) {
    // COLORREF has red in the low byte, so 0xC8D0D4 is red D4, green D0, blue C8.
    case COLOR_BTNFACE: return 0xC8D0D4;
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_HIGHLIGHT: return 0x6A240A;
    case COLOR_HIGHLIGHTTEXT: return 0xFFFFFF;
    default: return 0x000000;  // the text colours
  }
}

// A second open is refused and leaves the text and choices of the open dialog untouched.
bool ControlModel::OpenFindDialog(std::string_view utf8_text, uint32_t flags) {
  if (find_open_) return false;
  find_open_ = true;
  find_text_ = std::string(utf8_text);
  find_flags_ = flags;
  return true;
}

bool ControlModel::UserFind(std::string_view utf8_text, uint32_t flags) {
  if (!find_open_) return false;
  find_text_ = std::string(utf8_text);
  // Only the two choices are remembered; direction and action bits are added anew for each
  // message. With FR_MATCHCASE, lParam is 0x4 | 0x1 | 0x8 = 0xD.
  find_flags_ = flags & (FR_MATCHCASE | FR_WHOLEWORD);
  host_.PostMessage(HostMessage{kNoWindow, WM_FINDMSG, 0,
                                static_cast<intptr_t>(find_flags_ | FR_DOWN | FR_FINDNEXT)});
  return true;
}

bool ControlModel::UserCloseFind() {
  if (!find_open_) return false;
  // The text is kept after closing, and the last choices go out with FR_DIALOGTERM.
  find_open_ = false;
  host_.PostMessage(HostMessage{kNoWindow, WM_FINDMSG, 0,
                                static_cast<intptr_t>(find_flags_ | FR_DIALOGTERM)});
  return true;
}

void ControlModel::PostCommand(const ModelControl& control, WindowHandle handle,
                               uint32_t notification) {
  // The id fills the low 16 bits and is masked so that a larger or negative one cannot spill into
  // the notification. Id 5 with EN_CHANGE gives 0x03000005.
  const uintptr_t w_param =
      (static_cast<uintptr_t>(control.id) & 0xFFFF) | (uintptr_t{notification} << 16);
  host_.PostMessage(
      HostMessage{control.parent, WM_COMMAND, w_param, static_cast<intptr_t>(handle)});
}

// lParam holds the code, so the message has no room for the control's handle; the receiver finds
// the control by its id and the parent window.
void ControlModel::PostNotify(const ModelControl& control, intptr_t code) {
  host_.PostMessage(
      HostMessage{control.parent, WM_NOTIFY, static_cast<uintptr_t>(control.id), code});
}

void ControlModel::PostScroll(const ModelControl& control, WindowHandle handle, uint32_t code,
                              int32_t position) {
  const bool vertical =
      control.type == kScrollBarVertical || control.type == kTrackbarVertical;
  // Only the low 16 bits of the position fit in the message. Position 12 with SB_THUMBTRACK gives
  // 0x000C0005, while 70000 arrives as 4464; the full value of a trackbar is read with Position.
  const uintptr_t w_param =
      code | ((static_cast<uintptr_t>(static_cast<uint32_t>(position)) & 0xFFFF) << 16);
  host_.PostMessage(HostMessage{control.parent, vertical ? WM_VSCROLL : WM_HSCROLL, w_param,
                                static_cast<intptr_t>(handle)});
}

// Checks one radio button and unchecks the others of its group. It posts nothing; UserClick and
// UserCheck send the single BN_CLICKED for the clicked button.
void ControlModel::CheckInGroup(WindowHandle control) {
  ModelControl* clicked = Get(control);
  if (clicked == nullptr) return;
  // The group runs from the control with WS_GROUP at or before this one to
  // the next control with WS_GROUP, among the parent's children.
  const std::vector<WindowHandle> siblings = ChildrenOf(clicked->parent);
  const auto at = std::find(siblings.begin(), siblings.end(), control);
  if (at == siblings.end()) return;
  // Walks back until a control with WS_GROUP or the first sibling. Among A (WS_GROUP), B, C
  // (WS_GROUP), D, a click on B yields the group A, B.
  auto first = at;
  while (first != siblings.begin() && (Find(*first)->style & WS_GROUP) == 0) --first;
  // Starts after the clicked control, so that its own WS_GROUP does not end the group it opens.
  auto last = at + 1;
  while (last != siblings.end() && (Find(*last)->style & WS_GROUP) == 0) ++last;
  for (auto it = first; it != last; ++it) {
    ModelControl* c = Get(*it);
    // A group may hold other controls, such as check boxes or labels; only automatic radio buttons
    // are changed.
    if (IsRadio(c->type) && (c->style & kStyleLowNibble) == BS_AUTORADIOBUTTON) {
      c->check = *it == control ? BST_CHECKED : BST_UNCHECKED;
    }
  }
}

// False means that this type takes no clicks. True for a disabled control means only that the
// click was accepted: nothing changes and nothing is posted.
bool ControlModel::UserClick(WindowHandle control) {
  ModelControl* c = Get(control);
  if (c == nullptr) return false;
  const int32_t type = c->type;
  const bool button = type >= kPushButton && type <= kRadioGroupStart;
  const bool is_static = type == kStaticText || type == kStaticIcon || type == kStaticPicture;
  if (!button && !is_static && type != kTabControl) return false;
  if (!c->enabled) return true;  // a disabled control lets the click pass
  const uint32_t kind = c->style & kStyleLowNibble;
  if (button) {
    if (kind == BS_AUTOCHECKBOX) {
      // Two states only: an indeterminate box becomes checked, not unchecked.
      c->check = c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    } else if (kind == BS_AUTO3STATE) {
      // Cycles unchecked, checked, indeterminate and back: 0, 1, 2, 0.
      c->check = (c->check + 1) % 3;
    } else if (kind == BS_AUTORADIOBUTTON) {
      CheckInGroup(control);
    }
    // Buttons of any other kind reach this with their check state unchanged, so for them the
    // receiver of BN_CLICKED has to set it.
    PostCommand(*Get(control), control, BN_CLICKED);
  } else if (is_static) {
    PostCommand(*c, control, STN_CLICKED);
  } else {
    // A click on a tab control does not change the tab; UserSelect does that.
    PostNotify(*c, NM_CLICK);
  }
  return true;
}

// Replaces the whole text rather than inserting at the caret, puts the caret at the end, and posts
// one change notification however long the text is.
bool ControlModel::UserType(WindowHandle control, std::string_view utf8) {
  ModelControl* c = Get(control);
  if (c == nullptr) return false;
  const bool edit = IsEditType(c->type);
  const bool combo_edit = c->type == kComboList || c->type == kDropDownCombo;
  if (!edit && !combo_edit) return false;
  if (!c->enabled) return true;
  c->text = std::string(utf8);
  c->caret = static_cast<int32_t>(c->text.size());
  PostCommand(*c, control, edit ? EN_CHANGE : CBN_EDITCHANGE);
  return true;
}

bool ControlModel::UserSelect(WindowHandle control, int32_t index) {
  ModelControl* c = Get(control);
  if (c == nullptr) return false;
  const bool list = c->type == kListBox || IsComboType(c->type);
  if (!list && c->type != kTabControl && c->type != kListView) return false;
  const int32_t count =
      c->type == kListView ? c->rows : static_cast<int32_t>(c->items.size());
  // Unlike SetSelection, a user's choice out of range is refused, so the user cannot clear a
  // selection this way.
  if (index < 0 || index >= count) return false;
  if (!c->enabled) return true;
  // Selecting the item that is already selected still posts the notification below.
  SetSelection(control, index);
  if (c->type == kListBox) {
    PostCommand(*c, control, LBN_SELCHANGE);
  } else if (list) {
    PostCommand(*c, control, CBN_SELCHANGE);
  } else {
    PostNotify(*c, c->type == kTabControl ? TCN_SELCHANGE : LVN_ITEMCHANGED);
  }
  return true;
}

// Sets a given state directly, where UserClick steps to the next one. Asking for the state the
// control already has still posts BN_CLICKED.
bool ControlModel::UserCheck(WindowHandle control, int state) {
  ModelControl* c = Get(control);
  if (c == nullptr || state < 0 || state > 2) return false;
  const uint32_t kind = c->style & kStyleLowNibble;
  switch (c->type) {
    case kCheckBox:
      if (state == BST_INDETERMINATE) return false;
      break;
    case kThreeStateBox:
    case kIconButton:
    case kToggleButton:
      break;
    case kRadioButton:
    case kRadioGroupStart:
      // A radio button is unchecked only by checking another one.
      if (state != BST_CHECKED) return false;
      break;
    default:
      return false;
  }
  if (!c->enabled) return true;
  // Only automatic radio buttons clear their group; any other kind changes just itself.
  if (IsRadio(c->type) && kind == BS_AUTORADIOBUTTON) {
    CheckInGroup(control);
  } else {
    c->check = state;
  }
  PostCommand(*Get(control), control, BN_CLICKED);
  return true;
}

// Trackbars move their own position and report the result; scroll bars pass on the caller's
// position unclamped and keep their stored one.
bool ControlModel::UserScroll(WindowHandle control, uint32_t code, int32_t position) {
  ModelControl* c = Get(control);
  if (c == nullptr || code > SB_ENDSCROLL) return false;
  const bool bar = c->type == kScrollBarHorizontal || c->type == kScrollBarVertical;
  const bool trackbar = c->type == kTrackbarHorizontal || c->type == kTrackbarVertical;
  if (!bar && !trackbar) return false;
  if (!c->enabled) return true;
  if (bar) {
    // A scroll bar reports; its owner moves the thumb.
    PostScroll(*c, control, code, position);
    return true;
  }
  int32_t p = c->position;
  switch (code) {
    case SB_LINEUP: p -= 1; break;
    case SB_LINEDOWN: p += 1; break;
    case SB_PAGEUP: p -= c->page; break;
    case SB_PAGEDOWN: p += c->page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = position; break;
    case SB_TOP: p = c->minimum; break;
    case SB_BOTTOM: p = c->maximum; break;
    default: break;
  }
  // The clamped value is both stored and posted. In a range of 0 .. 12 with page 5, a page down
  // from 10 aims at 15 and reports 12. SB_ENDSCROLL moves nothing but is still reported.
  c->position = std::clamp(p, c->minimum, c->maximum);
  PostScroll(*c, control, code, c->position);
  return true;
}

bool ControlModel::UserFocus(WindowHandle control) {
  ModelControl* c = Get(control);
  if (c == nullptr || !TakesFocus(c->type)) return false;
  // A disabled or hidden control accepts the action, but the focus stays where it was.
  if (!c->enabled || !c->visible) return true;
  focus_ = control;
  // Types without a WM_COMMAND code, such as list views, tab controls, trackbars and scroll bars,
  // report by WM_NOTIFY instead.
  const uint32_t notification = FocusNotification(c->type);
  if (notification != 0) {
    PostCommand(*c, control, notification);
  } else {
    PostNotify(*c, NM_SETFOCUS);
  }
  return true;
}

// Only asks: the window stays as it is until the receiver of WM_CLOSE hides or destroys it. The
// message names the window itself, not its owner.
bool ControlModel::UserClose(WindowHandle window) {
  const ModelControl* c = Find(window);
  if (c == nullptr || !IsWindowType(c->type)) return false;
  host_.PostMessage(HostMessage{window, WM_CLOSE, 0, 0});
  return true;
}

}  // namespace kolvo
