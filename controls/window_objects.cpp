/*
 * Keeps the window objects in a growing table of records, with the main window at index 0, and
 * carries their changes to the host. EnsureWindowObjects fills in the main window's record and
 * hooks into the message loop, so it runs before anything is created. Creating an object takes a
 * record from the free list, links a control into the ring of its parent, has the host make the
 * window and reads the real size back. Messages come in through the hooks, set event flags and
 * mark the stored text as stale, and the text is fetched again when it is next asked for. Growing
 * the table moves the records, so references must be taken again after an allocation.
 */
#include "controls/window_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "base/language.h"
#include "base/memory_manager.h"
#include "base/number_conversion.h"
#include "controls/rtf.h"
#include "controls/window_text.h"
#include "display/font_cache.h"
#include "display/main_window.h"
#include "display/renderer.h"
#include "host/code_page.h"
#include "input/message_loop.h"
#include "values/palette.h"

namespace kolvo {

// Indices are the lasting names of objects; they are also the control ids given to the host.
// Addresses of records are good only until the table grows.
WindowObjectTable WindowObjects;
// The active window receives new controls and keyboard handling, the focus is the object typed
// into, and the current object is the one the routines act on. The three can all differ.
DialogState Dialog;

namespace {

constexpr uint32_t kVkTab = 9;
constexpr uint32_t kVkReturn = 13;
constexpr uint32_t kVkShift = 16;
constexpr uint32_t kVkControl = 17;
constexpr uint32_t kVkMenu = 18;
constexpr uint32_t kVkF = 70;
constexpr uint32_t kVkF3 = 114;
constexpr int32_t kSearchTextLimit = 127;  // the dialog's 128-byte buffer
constexpr uint32_t kRichTextLimit = 0x10000000;

// Guards the one-time setup; ResetWindowObjects clears it so that the setup can run again.
bool initialised = false;
// The hooks that were in place before ours. They are kept so that messages can be passed on and
// the hooks put back at the reset.
void (*previous_dispatch)(const HostMessage&) = nullptr;
bool (*previous_preprocess)(const HostMessage&) = nullptr;

// The covering rectangles of the main window's controls for the blit.
constexpr int kMaxCovering = 256;
// Fixed storage, refilled at each request. The span CoveringControls returns points into it, so
// its contents last until the next request.
ClientRect covering[kMaxCovering];
int covering_count = 0;

ControlHost& Controls() { return CurrentHost().Controls(); }

// Program texts are bytes in Language.code_page while the host's controls take UTF-8, so texts
// cross between the two through this function and FromUtf8.
std::string Utf8(const TextValue& text) {
  return CodePageToUtf8(std::string_view(text.CStr(), static_cast<size_t>(text.Length())),
                        Language.code_page);
}

TextValue FromUtf8(const std::string& utf8) {
  const std::string bytes = Utf8ToCodePage(utf8, Language.code_page);
  return TextValue::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The types that start with the system's window colours; the rest start with the dialog colours.
bool IsEditColoured(int32_t type) {
  switch (type) {
    case kEdit: case kMultiLineEdit: case kListBox: case kComboList: case kDropDownList:
    case kDropDownCombo: case kRichEdit: case kPlainRichEdit: case kListView:
      return true;
    default:
      return false;
  }
}

bool IsRadio(int32_t type) { return type == kRadioButton || type == kRadioGroupStart; }

bool IsTextField(int32_t type) {
  return type == kEdit || type == kMultiLineEdit || type == kRichEdit || type == kPlainRichEdit;
}

bool IsMultiLine(int32_t type) {
  return type == kMultiLineEdit || type == kRichEdit || type == kPlainRichEdit;
}

bool IsListType(int32_t type) {
  return type == kListBox || type == kComboList || type == kDropDownList ||
         type == kDropDownCombo || type == kTabControl;
}

// The main window's part of a query: its rectangle and client area come
// from the host's main window, the others' from their controls.
WindowRect ClientOf(const WindowObject& o, int32_t index) {
  if (index == 0) return CurrentHost().GetClientRect(o.window);
  return Controls().ClientRect(o.window);
}

// The host has the last word on sizes: it may settle on others than were asked for. The record is
// therefore refreshed from it after each change of place, style or font, and before it is used to
// place something new.
void ReadBackGeometry(int32_t index) {
  WindowObject& o = WindowObjects.records[index];
  WindowRect rect = index == 0 ? CurrentHost().GetWindowRect(o.window)
                               : Controls().Geometry(o.window);
  o.x = rect.left;
  o.y = rect.top;
  o.width = rect.Width();
  o.height = rect.Height();
  const WindowRect client = ClientOf(o, index);
  o.client_width = client.Width();
  o.client_height = client.Height();
}

// Adds kWindowObjectGrowth records. Each old record is moved into the new block and its remains
// destroyed, because WindowObject has members with constructors and can't be copied as plain
// bytes.
void GrowTable() {
  WindowObjectTable& t = WindowObjects;
  const int32_t old_capacity = t.capacity;
  const int32_t capacity = old_capacity + kWindowObjectGrowth;
  auto* records = static_cast<WindowObject*>(
      memory::Allocate(int64_t{capacity} * static_cast<int64_t>(sizeof(WindowObject))));
  for (int32_t k = 0; k < old_capacity; ++k) {
    new (&records[k]) WindowObject(std::move(t.records[k]));
    t.records[k].~WindowObject();
  }
  for (int32_t k = old_capacity; k < capacity; ++k) new (&records[k]) WindowObject();
  memory::Free(t.records);
  t.records = records;
  t.in_use = static_cast<uint8_t*>(memory::Resize(t.in_use, capacity));
  // The added in_use bytes are cleared explicitly, since a byte other than 0 would make a fresh
  // record look like a live object.
  std::memset(t.in_use + old_capacity, 0, static_cast<size_t>(kWindowObjectGrowth));
  // The new records chain in index order; the last one links to the old head.
  for (int32_t k = old_capacity; k < capacity - 1; ++k) records[k].free_next = k + 1;
  // If four records are added to a table of four, the free list runs 4, 5, 6, 7 and then the old
  // head. Lower numbers are thus handed out first.
  records[capacity - 1].free_next = t.free_head;
  t.free_head = old_capacity;
  t.capacity = capacity;
}

// Leaves the pointers null and the capacity 0, so a second call does nothing harmful. The cells
// need their destructors run before the raw memory is freed.
void FreeCells(WindowObject& o) {
  if (o.cells != nullptr) {
    for (int32_t k = 0; k < o.cell_capacity; ++k) o.cells[k].~TextValue();
    memory::Free(o.cells);
  }
  memory::Free(o.column_alignments);
  o.cells = nullptr;
  o.column_alignments = nullptr;
  o.cell_capacity = 0;
}

// Room for `rows` rows of the list view's columns.
void ReserveRows(WindowObject& o, int32_t rows) {
  // Calculated in 64 bits so that rows times columns can't overflow before the comparison. Cells
  // lie row by row, which means that adding rows leaves the position of the existing cells
  // unchanged.
  const int64_t needed = int64_t{rows} * std::max(o.column_count, 1);
  if (needed <= o.cell_capacity) return;
  // The capacity doubles until it is enough: 8 cells grow to 16 for 3 rows of 4 columns. Adding
  // rows one at a time therefore seldom has to copy the cells.
  int64_t capacity = std::max<int64_t>(o.cell_capacity, kListViewFirstCapacity);
  while (capacity < needed) capacity *= 2;
  auto* cells = static_cast<TextValue*>(
      memory::Allocate(capacity * static_cast<int64_t>(sizeof(TextValue))));
  for (int64_t k = 0; k < capacity; ++k) {
    if (k < o.cell_capacity) {
      // Every slot of the new block gets a constructed TextValue, used or not, because FreeCells
      // and ClearObjectItems go through the whole capacity.
      new (&cells[k]) TextValue(o.cells[k]);
      o.cells[k].~TextValue();
    } else {
      new (&cells[k]) TextValue();
    }
  }
  memory::Free(o.cells);
  o.cells = cells;
  o.cell_capacity = static_cast<int32_t>(capacity);
}

void SetRows(int32_t index, int32_t rows) {
  WindowObject& o = WindowObjects.records[index];
  // The cells are reserved before row_count goes up, so that a row below row_count always has
  // memory behind it.
  ReserveRows(o, rows);
  o.row_count = rows;
  Controls().SetRowCount(o.window, rows);
}

// Collects the visible controls that lie directly on the main window. A group box is left out, and
// controls beyond the first 256 are not listed.
void RebuildCovering() {
  covering_count = 0;
  const WindowObjectTable& t = WindowObjects;
  for (int32_t k = 1; k < t.capacity && covering_count < kMaxCovering; ++k) {
    if (t.in_use[k] == 0) continue;
    const WindowObject& o = t.records[k];
    if (o.parent != 0 || IsWindowObjectWindow(o.type) || o.type == kGroupBox || !o.visible) {
      continue;
    }
    covering[covering_count++] = ClientRect{o.x, o.y, o.x + o.width, o.y + o.height};
  }
}

std::span<const ClientRect> CoveringControls() {
  RebuildCovering();
  return {covering, static_cast<size_t>(covering_count)};
}

// Our own handling comes first and the earlier hook sees only what it leaves. With no earlier
// hook, a close that reaches this point is turned into WM_QUIT.
void DispatchMessages(const HostMessage& message) {
  if (WindowObjectProcedure(message)) return;
  if (previous_dispatch != nullptr) {
    previous_dispatch(message);
  } else if (message.message == WM_CLOSE) {
    CurrentHost().PostMessage(HostMessage{message.window, WM_QUIT, 0, 0});
  }
}

// The order is the reverse of that in DispatchMessages: the earlier hook has first call on a key,
// and the dialog keys act only on what it passes up.
bool PreprocessMessages(const HostMessage& message) {
  if (previous_preprocess != nullptr && previous_preprocess(message)) return true;
  return DialogKeyMessage(message);
}

void InstallHooks() {
  // Without this comparison a second call would save our own function as the previous hook, and it
  // would then call itself without end.
  if (LoopHooks.dispatch != DispatchMessages) {
    previous_dispatch = LoopHooks.dispatch;
    LoopHooks.dispatch = DispatchMessages;
  }
  if (LoopHooks.preprocess != PreprocessMessages) {
    previous_preprocess = LoopHooks.preprocess;
    LoopHooks.preprocess = PreprocessMessages;
  }
  WindowHooks.covering_controls = CoveringControls;
}

// Link `index` at the end of the child ring of `parent` (the ring runs
// through the parent itself).
void LinkChild(int32_t index, int32_t parent) {
  WindowObject* r = WindowObjects.records;
  // An object without children is a ring of itself. Linking 3 under an empty 0 sets both links of
  // 3 to 0 and both links of 0 to 3, so no empty case is needed. The creation order becomes the
  // Tab order.
  const int32_t last = r[parent].previous;
  r[index].previous = last;
  r[index].next = parent;
  r[last].next = index;
  r[parent].previous = index;
}

void Unlink(int32_t index) {
  WindowObject* r = WindowObjects.records;
  const int32_t prev = r[index].previous;
  const int32_t next = r[index].next;
  r[prev].next = next;
  r[next].previous = prev;
  // Pointing the object at itself leaves it a valid ring of one, so a later walk from it ends at
  // once.
  r[index].previous = index;
  r[index].next = index;
}

bool HasChildControls(int32_t window) {
  const WindowObject* r = WindowObjects.records;
  return r[window].next != window;
}

// The first object of a window's list that can take the focus.
int32_t FirstFocusable(int32_t window) {
  // The search starts from the window itself, so the window's own index comes back when none of
  // its controls can take the focus.
  const int32_t found = NextFocus(window, true);
  return found;
}

void GiveFocus(int32_t index) {
  // Recorded even when the index has no object; then only the host call is left out.
  Dialog.focus = index;
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  if (index == 0) {
    CurrentHost().SetFocus(o->window);
  } else {
    Controls().SetFocus(o->window);
  }
}

// The host's single state becomes two flags, of which at most one is set.
void ReadCheckState(WindowObject& o) {
  const int state = Controls().Check(o.window);
  o.checked = state == BST_CHECKED;
  o.indeterminate = state == BST_INDETERMINATE;
}

// Checks `index` and clears the other radio buttons of its group.
void SelectRadio(int32_t index) {
  int32_t first = 0;
  int32_t end = 0;
  RadioGroupOf(index, &first, &end);
  const WindowObject* r = WindowObjects.records;
  const int32_t parent = r[index].parent;
  // The walk sets the state of each button in the group, on for one and off for the others, both
  // in the record and in the control. It also stops at the parent, where the ring closes.
  for (int32_t k = first; k != end && k != parent; k = r[k].next) {
    WindowObject& o = WindowObjects.records[k];
    const bool on = k == index;
    o.checked = on;
    Controls().SetCheck(o.window, on ? BST_CHECKED : BST_UNCHECKED);
  }
}

// The click goes through the host as if the user had made it; nothing is set in the record here.
void PressButton(int32_t index) {
  WindowObject* o = ObjectAt(index);
  if (o != nullptr) Controls().UserClick(o->window);
}

// Turns a control's notification code into event flags, fresh check states and a stale text mark.
// What a code means depends on the type, as with code 5, so the type is looked at as well.
void HandleCommand(int32_t index, uint32_t code) {
  WindowObject& o = WindowObjects.records[index];
  const int32_t type = o.type;
  const bool combo = type == kComboList || type == kDropDownList || type == kDropDownCombo;
  switch (code) {
    case 0:       // a click
    case 1:       // a selection change
    case 0x300:   // an edit change
    case 5: {     // an edit change of a combo box; a double click of a button
      // Code 5 counts only for a combo box or for the button types. The range test relies on the
      // order of the type constants.
      if (code == 5 && !combo && !(type >= kPushButton && type <= kRadioGroupStart)) return;
      // A click, and code 5 from a button, leave the stored text valid; the other codes of this
      // case mark it to be fetched again.
      const bool changes_contents = code != 0 && !(code == 5 && !combo);
      if (IsRadio(type)) {
        ReadCheckState(o);
        // A radio button that ends up unchecked raises no event; the one that became checked does.
        if (!o.checked) return;
        // The control cleared the others of its group without a word; their
        // stored states follow, so that only one reads as checked.
        int32_t first = 0;
        int32_t end = 0;
        RadioGroupOf(index, &first, &end);
        const WindowObject* r = WindowObjects.records;
        for (int32_t k = first; k != end && k != o.parent; k = r[k].next) {
          if (k != index) ReadCheckState(WindowObjects.records[k]);
        }
      } else if (type >= kIconButton && type <= kThreeStateBox) {
        ReadCheckState(o);
      }
      // The holding window gets the flag too, so a program can first ask the window whether
      // anything happened and then look for the control.
      SetEventFlags(index, o.parent);
      if (changes_contents) o.text_up_to_date = false;
      return;
    }
    case 0x100:  // the focus
    case 3:
    case 4:
    case 6:
      Dialog.focus = index;
      return;
    default:
      return;  // a double click of a list, and the rest
  }
}

void HandleScroll(int32_t index, uint32_t code, int32_t position) {
  WindowObject& o = WindowObjects.records[index];
  // A trackbar keeps its own position, which ObjectPosition reads from the host, so only the event
  // is recorded here.
  if (o.type == kTrackbarHorizontal || o.type == kTrackbarVertical) {
    SetEventFlags(index, Dialog.active);
    return;
  }
  if (o.type != kScrollBarHorizontal && o.type != kScrollBarVertical) return;
  const int32_t range = o.scroll_range;
  // The position is stored as a fraction from 0 to 1 and turned into thumb units for the step.
  // With range 7500, position 0.5 and page 0.1, the thumb is 3750; one line down gives 3850,
  // stored as 3850 / 7500.
  const int32_t thumb = static_cast<int32_t>(std::nearbyint(range * o.scroll_position));
  const int32_t moved = ScrollStep(code, thumb, range, o.scroll_page, position);
  // A step against the end of the range, or the end of scrolling, leaves the thumb where it was
  // and raises no event.
  if (moved == thumb) return;
  SetEventFlags(index, Dialog.active);
  o.scroll_position = range > 0 ? static_cast<double>(moved) / range : 0.0;
  // The thumb has to be moved here; the record alone would not show the new position.
  Controls().SetPosition(o.window, moved);
}

void HandleNotify(int32_t index, intptr_t code) {
  WindowObject& o = WindowObjects.records[index];
  if (code == NM_SETFOCUS) {
    Dialog.focus = index;
    return;
  }
  if (o.type == kTabControl) {
    if (code == TCN_SELCHANGE) {
      SetEventFlags(index, o.parent);
      o.text_up_to_date = false;
    } else if (code == NM_CLICK && Dialog.focus == index) {
      Dialog.focus = index;
    }
    return;
  }
  if (o.type == kListView && code == LVN_ITEMCHANGED) {
    const int32_t row = Controls().Selection(o.window);
    // Item changes are also reported when the selection stays the same or is lost. Only a row that
    // is really new counts as an event.
    if (row < 0 || row == o.current_row) return;
    o.current_row = row;
    SetEventFlags(index, o.parent);
    o.text_up_to_date = false;
  }
}

// Lines of a text and the caret's line and column (CR LF ends a line).
void LineAndColumn(const std::string& text, int32_t offset, int32_t* line, int32_t* column) {
  const int32_t end = std::clamp<int32_t>(offset, 0, static_cast<int32_t>(text.size()));
  int32_t l = 0;
  int32_t start = 0;
  // Only a CR LF wholly before the caret ends a line above it.
  for (int32_t k = 0; k + 1 < end; ++k) {
    if (text[static_cast<size_t>(k)] == '\r' && text[static_cast<size_t>(k) + 1] == '\n') {
      ++l;
      start = k + 2;
      // Steps over the LF, so that a pair is looked at once.
      ++k;
    }
  }
  *line = l;
  *column = end - start;
}

// The offset of column `column` of line `line`, held within that line.
int32_t OffsetOf(const std::string& text, int32_t line, int32_t column) {
  const int32_t n = static_cast<int32_t>(text.size());
  int32_t start = 0;
  for (int32_t l = 0; l < line; ++l) {
    const size_t crlf = text.find("\r\n", static_cast<size_t>(start));
    if (crlf == std::string::npos) break;
    start = static_cast<int32_t>(crlf) + 2;
  }
  size_t end = text.find("\r\n", static_cast<size_t>(start));
  const int32_t line_end = end == std::string::npos ? n : static_cast<int32_t>(end);
  // Column 9 of that second line gives 4 + 2 = 6, the end of the text. The caret thus never lands
  // inside a CR LF or on another line.
  return start + std::clamp(column, 0, line_end - start);
}

}  // namespace

// ---- the table --------------------------------------------------------------------

bool IsWindowObjectWindow(int32_t type) { return type == kWindowWithMenu || type == kWindowNoMenu; }

void EnsureWindowObjects() {
  if (initialised) return;
  // From here on, later calls return at once, so the main window's state copied below is that of
  // the first use. Changes made afterwards have to update the record as well.
  initialised = true;
  ControlHost& controls = Controls();
  Dialog.dialog_text = controls.SystemColour(COLOR_BTNTEXT);
  Dialog.dialog_background = controls.SystemColour(COLOR_BTNFACE);
  Dialog.edit_text = controls.SystemColour(COLOR_WINDOWTEXT);
  Dialog.edit_background = controls.SystemColour(COLOR_WINDOW);
  // The first index handed out by a new table is 0, and the rest of the code relies on the main
  // window having it. Nothing may therefore be allocated before this.
  const int32_t main = AllocateWindowObject();
  WindowObject& o = WindowObjects.records[main];
  o.window = MainWindow.window;
  // The main window has no parent; ObjectAt gives null for kNoObject, which ends any look upwards.
  o.parent = kNoObject;
  o.type = kWindowWithMenu;
  o.text = MainWindow.caption;
  o.frame = MainWindow.has_frame;
  o.frame_3d = MainWindow.has_caption;
  o.frame_sizeable = true;
  o.always_on_top = MainWindow.always_on_top;
  o.style = MainWindow.style;
  o.ex_style = MainWindow.ex_style;
  o.enabled = true;
  o.visible = true;
  o.text_colour = Dialog.dialog_text;
  o.background_colour = Dialog.dialog_background;
  ReadBackGeometry(main);
  Dialog.active = 0;
  Dialog.focus = 0;
  InstallHooks();
}

int32_t AllocateWindowObject() {
  WindowObjectTable& t = WindowObjects;
  if (t.free_head == kNoObject) GrowTable();
  const int32_t index = t.free_head;
  WindowObject& o = t.records[index];
  // The next free index must be read before the record is built anew, because that wipes
  // free_next.
  t.free_head = o.free_next;
  o.~WindowObject();
  new (&o) WindowObject();
  o.scroll_page = kScrollDefaultPage;
  o.scroll_range = kScrollThumbRange;
  // A new object is a ring of its own until LinkChild puts it under a parent.
  o.previous = index;
  o.next = index;
  t.in_use[index] = 1;
  ++t.count;
  return index;
}

// Gives back what the record owns: the image buffer, the font, the cells and the alignments. It
// neither closes the host's window nor unlinks the object; DeleteWindowObject does both first. A
// free or invalid index is ignored, so the free list can't receive an index twice.
void FreeWindowObject(int32_t index) {
  WindowObjectTable& t = WindowObjects;
  if (index < 0 || index >= t.capacity || t.in_use[index] == 0) return;
  WindowObject& o = t.records[index];
  memory::Free(o.image_buffer);
  o.image_buffer = nullptr;
  if (o.font != kNoFont) ReleaseFont(o.font);
  FreeCells(o);
  // The record is built anew at once, since free records too must hold a live object for GrowTable
  // to move and ResetWindowObjects to destroy.
  o.~WindowObject();
  new (&o) WindowObject();
  o.free_next = t.free_head;
  t.free_head = index;
  t.in_use[index] = 0;
  --t.count;
}

bool WindowObjectInUse(int32_t index) {
  return index >= 0 && index < WindowObjects.capacity && WindowObjects.in_use[index] != 0;
}

// Null stands for a negative number, one past the table and a free record alike, so this is the
// one check that callers need.
WindowObject* ObjectAt(int32_t index) {
  return WindowObjectInUse(index) ? &WindowObjects.records[index] : nullptr;
}

int32_t ObjectOfWindow(WindowHandle window) {
  // An object whose window has not been made yet can hold kNoWindow, so that value must not match
  // any record.
  if (window == kNoWindow) return kNoObject;
  for (int32_t k = 0; k < WindowObjects.capacity; ++k) {
    if (WindowObjects.in_use[k] != 0 && WindowObjects.records[k].window == window) return k;
  }
  return kNoObject;
}

// ---- creation ---------------------------------------------------------------------

ControlTypeInfo TypeInfo(int32_t type) {
  // The order is width, height, style and extended style. The sizes are only starting values, as
  // the real size is read back after creation.
  switch (type) {
    case kPushButton: return {80, 24, 0x34000, 0};
    case kDefaultButton: return {80, 24, 0x34001, 0};
    case kIconButton: return {40, 40, 0x35045, 0};
    case kCheckBox: return {128, 16, 0x34003, 0};
    case kToggleButton: return {80, 24, 0x35005, 0};
    case kThreeStateBox: return {128, 16, 0x34006, 0};
    // The plain radio button lacks the WS_TABSTOP bit, 0x10000, which the one that starts a group
    // has. Tab thus stops at a group once, and NextFocus picks the checked button in it.
    case kRadioButton: return {128, 16, 0x4009, 0};
    case kRadioGroupStart: return {128, 16, 0x34009, 0};
    case kEdit: return {128, 21, 0x30080, WS_EX_CLIENTEDGE};
    case kMultiLineEdit: return {160, 73, 0x231044, WS_EX_CLIENTEDGE};
    case kGroupBox: return {192, 96, 7, WS_EX_TRANSPARENT};
    case kListBox: return {128, 192, 0x230181, WS_EX_CLIENTEDGE};
    case kComboList: return {128, 192, 0x230441, 0};
    case kDropDownList: return {128, 192, 0x230443, 0};
    case kDropDownCombo: return {128, 192, 0x230442, 0};
    case kStaticText: return {128, 16, 0x180, 0};
    case kStaticIcon: return {32, 32, 0xB03, 0};
    case kStaticPicture: return {32, 32, 0x10D, 0};
    case kRichEdit: return {160, 73, 0x231044, WS_EX_CLIENTEDGE};
    case kPlainRichEdit: return {160, 73, 0x3310C4, WS_EX_CLIENTEDGE};
    case kProgressBar: return {202, 16, 0, 0};
    case kTrackbarHorizontal: return {128, 34, 0x30005, 0};
    case kTrackbarVertical: return {42, 128, 0x3000B, 0};
    case kListView: return {256, 128, 0x3840D, WS_EX_STATICEDGE};
    case kScrollBarHorizontal: return {256, 18, 0x30000, 0};
    case kScrollBarVertical: return {18, 256, 0x30001, 0};
    case kTabControl: return {256, 192, 0x4030000, 0};
    case kWindowWithMenu:
      return {0, 0, WS_SYSMENU | WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
              WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME};
    case kWindowNoMenu:
      return {0, 0, WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
              WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME};
    default: return {0, 0, 0, 0};
  }
}

int32_t CreateWindowObjectWindow(int32_t type) {
  EnsureWindowObjects();
  // Falls back to the main window if the active window is gone.
  const int32_t owner = WindowObjectInUse(Dialog.active) ? Dialog.active : 0;
  WindowObject& a = WindowObjects.records[owner];
  ReadBackGeometry(owner);
  int32_t x = a.x;
  int32_t y = a.y;
  int32_t w = a.width;
  int32_t h = a.height;
  // The new window lies 16 pixels inside its owner on each side. An owner at x 100 with width 640
  // gives x 116 and width 608. Below 64 there is no inset, so the width never falls under 32
  // because of it.
  if (w >= 64) {
    x += 16;
    w -= 32;
  }
  if (h >= 64) {
    y += 16;
    h -= 32;
  }
  const int32_t index = AllocateWindowObject();
  // Taken after the allocation; the reference `a` from above may point to moved memory now and is
  // not used again.
  WindowObject& o = WindowObjects.records[index];
  const ControlTypeInfo info = TypeInfo(type);
  o.type = type;
  o.parent = owner;
  o.frame = true;
  o.frame_3d = true;
  o.style = info.style;
  o.ex_style = info.ex_style;
  o.enabled = true;
  o.visible = true;
  o.text_colour = Dialog.dialog_text;
  o.background_colour = Dialog.dialog_background;
  ControlSpec spec;
  spec.type = type;
  // The index is the window's id, and notifications come back with it as their object number.
  spec.id = index;
  spec.parent = WindowObjects.records[owner].window;
  spec.rect = WindowRect{x, y, x + w, y + h};
  spec.style = o.style;
  spec.ex_style = o.ex_style;
  ControlHost& controls = Controls();
  o.window = controls.Create(spec);
  controls.SetColours(o.window, o.text_colour, o.background_colour);
  controls.Show(o.window, SW_SHOW);
  ReadBackGeometry(index);
  // Modal: the owner is disabled while this window is open.
  WindowObject& previous = WindowObjects.records[owner];
  previous.enabled = false;
  controls.SetEnabled(previous.window, false);
  // From now on new controls go into this window, and the active window decides where the Return
  // key looks for its default button.
  Dialog.active = index;
  GiveFocus(index);
  Dialog.current = index;
  return index;
}

namespace {

// A new control of the active dialog (or of the main window, which then turns into a
// dialog), centred in its parent with its type's size and the style given.
int32_t OpenChildControl(int32_t type, uint32_t style) {
  const int32_t parent = WindowObjectInUse(Dialog.active) ? Dialog.active : 0;
  // The first control on the main window switches it to dialog mode. The mode ends when the last
  // of its controls is deleted, and the flag keeps both calls from being repeated.
  if (parent == 0 && !Dialog.main_dialog_mode) {
    Dialog.main_dialog_mode = true;
    SetDialogMode(true);
  }
  ReadBackGeometry(parent);
  const int32_t index = AllocateWindowObject();
  // The record pointer is fetched after AllocateWindowObject, which may have moved the table.
  WindowObject* r = WindowObjects.records;
  WindowObject& o = r[index];
  const ControlTypeInfo info = TypeInfo(type);
  o.type = type;
  o.parent = parent;
  LinkChild(index, parent);
  o.width = info.width;
  o.height = info.height;
  // A push button 80 wide in a client area of 640 gets x = (640 - 80) / 2 = 280. A control larger
  // than its parent gets a negative position and sticks out evenly on both sides.
  o.x = (r[parent].client_width - o.width) / 2;
  o.y = (r[parent].client_height - o.height) / 2;
  o.style = style | WS_CHILD | WS_VISIBLE;
  o.ex_style = info.ex_style;
  // Both flags follow from the styles, so a style given by the caller also decides whether Tab
  // stops at the control.
  o.tab_stop = (o.style & WS_TABSTOP) != 0;
  o.frame = (o.ex_style & WS_EX_CLIENTEDGE) != 0;
  o.enabled = true;
  o.visible = true;
  return index;
}

// What the host needs to make the control's window: its place and styles.
ControlSpec ChildControlSpec(int32_t index) {
  const WindowObject* r = WindowObjects.records;
  const WindowObject& o = r[index];
  ControlSpec spec;
  spec.type = o.type;
  spec.id = index;
  spec.parent = r[o.parent].window;
  spec.rect = WindowRect{o.x, o.y, o.x + o.width, o.y + o.height};
  spec.style = o.style;
  spec.ex_style = o.ex_style;
  return spec;
}

// The colours must be in the record by now, because they are sent on right after the window is
// made.
void CreateChildWindow(int32_t index, const ControlSpec& spec) {
  WindowObject& o = WindowObjects.records[index];
  ControlHost& controls = Controls();
  o.window = controls.Create(spec);
  controls.SetColours(o.window, o.text_colour, o.background_colour);
}

// The last steps of every new control: its font, its real size, the focus when its
// dialog had none yet, and it becomes the current object.
int32_t SettleChildControl(int32_t index) {
  const int32_t parent = WindowObjects.records[index].parent;
  // The font comes before the size is read back, as it can change the size a control settles on.
  SelectObjectFont(index);
  ReadBackGeometry(index);
  // The focus rests on the window itself as long as no control has taken it. Only then does a new
  // control attract it, so adding controls later doesn't take the focus away from the user.
  if (Dialog.focus == parent) {
    const int32_t first = FirstFocusable(parent);
    if (first != parent) GiveFocus(first);
  }
  Dialog.current = index;
  return index;
}

}  // namespace

int32_t CreateControl(int32_t type, uint32_t style_override) {
  EnsureWindowObjects();
  // Windows and numbers outside the control types give kNoObject, before any record is taken.
  if (type < kPushButton || type >= kControlTypeCount) return kNoObject;
  const int32_t index =
      OpenChildControl(type, style_override != 0 ? style_override : TypeInfo(type).style);
  WindowObject& o = WindowObjects.records[index];
  if (IsEditColoured(type)) {
    o.text_colour = Dialog.edit_text;
    o.background_colour = Dialog.edit_background;
  } else {
    o.text_colour = Dialog.dialog_text;
    o.background_colour = Dialog.dialog_background;
  }
  CreateChildWindow(index, ChildControlSpec(index));
  ControlHost& controls = Controls();
  switch (type) {
    case kTrackbarHorizontal:
      controls.SetRange(o.window, 0, 100, 10);
      break;
    case kTrackbarVertical:
      controls.SetRange(o.window, 0, 100, 10);
      // A vertical trackbar counts from the top, and ObjectPosition turns that round: position 100
      // reads as (100 - 100) * 0.01 = 0, so the slider starts at the bottom.
      controls.SetPosition(o.window, 100);
      break;
    case kScrollBarHorizontal:
    case kScrollBarVertical:
      controls.SetRange(o.window, 0, kScrollControlRange, 1000);
      controls.SetPosition(o.window, 0);
      break;
    case kProgressBar:
      controls.SetRange(o.window, 0, 100, 0);
      break;
    case kRichEdit:
    case kPlainRichEdit:
      (void)kRichTextLimit;  // the host's fields take any length
      break;
    default:
      break;
  }
  return SettleChildControl(index);
}

// Makes one column for each title line, and at least one. The header row appears only if some
// title isn't empty.
int32_t CreateListView(const TextValue& titles) {
  const int32_t lines = std::max(titles.LineCount(), 1);
  bool any_title = false;
  for (int32_t k = 0; k < lines; ++k) any_title = any_title || !titles.Line(k).IsEmpty();
  // 0x3840D with headers; 0x3440D without.
  const uint32_t style = any_title ? 0x3840D : 0x3440D;
  EnsureWindowObjects();
  const int32_t index = OpenChildControl(kListView, style);
  WindowObject& o = WindowObjects.records[index];
  o.frame = false;
  o.text_colour = Dialog.edit_text;
  o.background_colour = Dialog.edit_background;
  o.column_count = lines;
  o.column_alignments = static_cast<uint8_t*>(memory::Allocate(lines));
  std::memset(o.column_alignments, 2, static_cast<size_t>(lines));
  // The first row's cells exist before the window does, so the cell array is not null from then
  // on.
  ReserveRows(o, 1);
  ControlSpec spec = ChildControlSpec(index);
  spec.column_headers = any_title;
  for (int32_t k = 0; k < lines; ++k) {
    spec.columns.push_back(Utf8(titles.Line(k)));
    spec.column_widths.push_back(kListViewColumnWidth);
    // The first column left, the others centred.
    spec.column_alignments.push_back(k == 0 ? 0 : 2);
  }
  CreateChildWindow(index, spec);
  // A list view starts with one empty row; SetObjectPosition and SetObjectText add rows as they
  // are needed.
  SetRows(index, 1);
  return SettleChildControl(index);
}

// ---- deletion and focus -------------------------------------------------------------

void DeleteWindowObject(int32_t index) {
  // The main window, index 0, can't be deleted this way.
  if (index <= 0 || !WindowObjectInUse(index)) return;
  WindowObject* r = WindowObjects.records;
  ControlHost& controls = Controls();
  if (!IsWindowObjectWindow(r[index].type)) {
    // The parent and the next focus are read first: unlinking cuts the object out of the ring that
    // NextFocus walks, and freeing it wipes the parent.
    const int32_t parent = r[index].parent;
    const bool had_focus = Dialog.focus == index;
    int32_t next_focus = parent;
    if (had_focus) {
      next_focus = NextFocus(index, true);
      // NextFocus gives back its starting point when there is nothing else, and that object is
      // about to go, so the focus falls to the parent.
      if (next_focus == index) next_focus = parent;
    }
    controls.Destroy(r[index].window);
    Unlink(index);
    FreeWindowObject(index);
    if (had_focus) GiveFocus(next_focus);
    if (parent == 0 && Dialog.main_dialog_mode && !HasChildControls(0)) {
      Dialog.main_dialog_mode = false;
      SetDialogMode(false);
    }
  } else {
    // Everything opened from this window goes first, nested windows with their own contents
    // included, because each call does the same in turn. Index 0 is left out.
    for (int32_t k = WindowObjects.capacity - 1; k > 0; --k) {
      if (WindowObjects.in_use[k] != 0 && WindowObjects.records[k].parent == index) {
        DeleteWindowObject(k);
      }
    }
    r = WindowObjects.records;
    // If the owner no longer exists the main window takes its place, so there is always a window
    // to enable and to give the focus to.
    const int32_t owner = WindowObjectInUse(r[index].parent) ? r[index].parent : 0;
    WindowObject& o = r[owner];
    // The owner is enabled before the window is destroyed, so that it is able to take over the
    // activation.
    o.enabled = true;
    if (owner == 0) {
      controls.SetEnabled(o.window, true);
    } else {
      controls.SetEnabled(o.window, true);
    }
    controls.Destroy(r[index].window);
    FreeWindowObject(index);
    Dialog.active = owner;
    GiveFocus(owner);
  }
  // Numbers are used again for new objects, so one kept here would later stand for a different
  // object.
  if (Dialog.current == index) Dialog.current = kNoObject;
  if (Dialog.second == index) Dialog.second = kNoObject;
  if (WindowObjects.count == 1) GiveFocus(0);
}

// Walks the ring from `from`, in either direction, to the next control that takes the focus. It
// gives `from` itself after a full round without one, which callers take as "no other".
int32_t NextFocus(int32_t from, bool forward) {
  if (!WindowObjectInUse(from)) from = Dialog.active;
  if (!WindowObjectInUse(from)) return from;
  const WindowObject* r = WindowObjects.records;
  int32_t k = from;
  for (;;) {
    k = forward ? r[k].next : r[k].previous;
    if (k == from) return from;
    const WindowObject& o = r[k];
    // The ring runs through the window that holds the controls; it is passed over so that Tab goes
    // from the last control on to the first.
    if (IsWindowObjectWindow(o.type)) continue;
    if (!o.tab_stop || !o.visible) continue;
    // A disabled text field still takes the focus, unlike the other disabled controls.
    if (!o.enabled && !IsTextField(o.type)) continue;
    // A group is entered at its checked button. If none is checked, the button that starts the
    // group is taken.
    if (o.type == kRadioGroupStart) {
      int32_t first = 0;
      int32_t end = 0;
      RadioGroupOf(k, &first, &end);
      for (int32_t j = first; j != end && j != o.parent; j = r[j].next) {
        if (r[j].checked) return j;
      }
    }
    return k;
  }
}

void MoveFocusTo(int32_t index) {
  // Only controls are accepted; a window or an invalid number leaves the focus where it is.
  if (index <= 0 || !WindowObjectInUse(index)) return;
  if (IsWindowObjectWindow(WindowObjects.records[index].type)) return;
  GiveFocus(index);
}

// Gives the group as a half-open stretch of the ring. If the children are 1 (group start), 2 and 3
// (plain radio) and 4 (push button), then asking for 3 walks back to 1 and gives first 1 and end
// 4. When the group is the last thing in the window, the end is the parent.
void RadioGroupOf(int32_t index, int32_t* first, int32_t* end_exclusive) {
  const WindowObject* r = WindowObjects.records;
  const int32_t parent = r[index].parent;
  int32_t start = index;
  // Back over plain radio buttons to the button that starts the group.
  while (r[start].type == kRadioButton) {
    const int32_t prev = r[start].previous;
    // Plain radio buttons without a starting button still form a group, beginning at the window's
    // first child or after the last control of another kind.
    if (prev == parent || !IsRadio(r[prev].type)) break;
    start = prev;
  }
  int32_t end = r[start].next;
  while (end != parent && r[end].type == kRadioButton) end = r[end].next;
  *first = start;
  *end_exclusive = end;
}

// ---- rules ----------------------------------------------------------------------

void FrameStyles(bool is_window, bool main_window, bool a, bool b, bool c, uint32_t* style,
                 uint32_t* ex_style) {
  // The bits the rule decides are all cleared first, so the result depends on the three flags and
  // not on earlier settings. WS_CAPTION consists of WS_BORDER and WS_DLGFRAME and so goes with
  // them. Other bits, such as the tab stop, stay.
  uint32_t s = *style & ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME | WS_BORDER |
                          WS_DLGFRAME);
  uint32_t e = *ex_style & ~(WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE |
                             WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
  if (is_window) {
    if (c) s |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (a) {
      s |= WS_BORDER;
      if (main_window) s |= WS_MINIMIZEBOX;
      if (c) {
        s |= WS_THICKFRAME;
        e |= WS_EX_WINDOWEDGE;
      } else {
        e |= WS_EX_DLGMODALFRAME;
      }
    } else if (b) {
      e |= WS_EX_STATICEDGE;
    }
    // The caption depends on b alone, so a window has a title bar even without a or c.
    if (b) s |= WS_CAPTION;
  } else if (c) {
    // For a control, c doesn't mean resizing; it selects a second set of edges. With a alone the
    // edge is the sunken WS_EX_CLIENTEDGE, with a and c the thin WS_EX_STATICEDGE.
    if (a) {
      s |= WS_BORDER;
      e |= WS_EX_STATICEDGE;
      if (b) e |= WS_EX_CLIENTEDGE;
    } else if (b) {
      e |= WS_EX_DLGMODALFRAME;
    } else {
      s |= WS_BORDER;
    }
  } else if (a) {
    s |= WS_BORDER;
    e |= WS_EX_CLIENTEDGE;
    if (b) e |= WS_EX_DLGMODALFRAME;
  } else if (b) {
    e |= WS_EX_STATICEDGE;
  }
  *style = s;
  *ex_style = e;
}

void ApplyFrameRule(int32_t index) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  const bool is_window = IsWindowObjectWindow(o->type);
  FrameStyles(is_window, index == 0, o->frame, o->frame_3d, o->frame_sizeable, &o->style,
              &o->ex_style);
  if (index == 0) {
    // MainWindow keeps its own copy of the two flags, which must follow the record.
    MainWindow.has_frame = o->frame;
    MainWindow.has_caption = o->frame_3d;
    SetMainWindowStyles(o->style, o->ex_style);
  } else {
    Controls().SetStyle(o->window, o->style, o->ex_style);
  }
  // A new frame changes the client area and may change the outer size, so both are read again.
  ReadBackGeometry(index);
}

void SelectObjectFont(int32_t index) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  FontDescription d;
  d.bold = o->bold;
  d.italic = o->italic;
  d.underline = o->underline;
  d.strike_out = o->strike_out;
  d.serif = o->serif;
  d.fixed = o->fixed;
  d.height = o->font_height;
  d.width_factor = o->font_width_factor;
  d.angle = o->font_angle;
  // The font is described entirely by the record's fields, so a caller changes a field and then
  // calls this. The new font is obtained before the old handle is given back.
  const FontHandle font = GetFont(d);
  if (o->font != kNoFont) ReleaseFont(o->font);
  o->font = font;
  // For the main window the font is only kept in the record.
  if (index != 0) Controls().SetFont(o->window, font);
}

int32_t ScrollStep(uint32_t code, int32_t thumb, int32_t range, double page, int32_t position) {
  // A line is a tenth of a page: page 0.1 gives steps of 100 and 1000. The smallest page, 0.0001,
  // would round to 0 here, so a line moves by at least 1.
  const int32_t line = std::max<int32_t>(1, static_cast<int32_t>(std::nearbyint(page * 1000)));
  const int32_t page_step = static_cast<int32_t>(std::nearbyint(page * 10000));
  // Held in 64 bits, so a step past the limits of an int can't wrap round before it is clamped. A
  // line up from 50 with a step of 100 ends at 0.
  int64_t d = thumb;
  switch (code) {
    case SB_LINEUP: d -= line; break;
    case SB_LINEDOWN: d += line; break;
    case SB_PAGEUP: d -= page_step; break;
    case SB_PAGEDOWN: d += page_step; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: d = position; break;
    case SB_TOP: d = 0; break;
    case SB_BOTTOM: d = range; break;
    default: break;  // the end of scrolling keeps the thumb
  }
  return static_cast<int32_t>(std::clamp<int64_t>(d, 0, std::max(range, 0)));
}

// ---- messages -----------------------------------------------------------------------

bool WindowObjectProcedure(const HostMessage& message) {
  switch (message.message) {
    case WM_COMMAND: {
      const int32_t id = static_cast<int32_t>(message.wParam & 0xFFFF);
      const uint32_t code = static_cast<uint32_t>((message.wParam >> 16) & 0xFFFF);
      // Still reported as handled, so a late message for a deleted control is dropped here and
      // doesn't reach the earlier hook. Id 0 is excluded because it is the main window.
      if (id <= 0 || !WindowObjectInUse(id)) return true;
      HandleCommand(id, code);
      return true;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // Scroll messages carry the window handle and not an id, so the object is looked up by its
      // window.
      const int32_t index = ObjectOfWindow(static_cast<WindowHandle>(message.lParam));
      if (index <= 0) return true;
      // The position comes in 16 bits; the second cast below makes it unsigned again, so
      // HandleScroll gets 0 to 65535.
      const int32_t position = static_cast<int16_t>((message.wParam >> 16) & 0xFFFF);
      HandleScroll(index, static_cast<uint32_t>(message.wParam & 0xFFFF),
                   static_cast<int32_t>(static_cast<uint16_t>(position)));
      return true;
    }
    case WM_NOTIFY: {
      const int32_t id = static_cast<int32_t>(message.wParam & 0xFFFF);
      if (id <= 0 || !WindowObjectInUse(id)) return true;
      HandleNotify(id, message.lParam);
      return true;
    }
    case WM_FINDMSG: {
      const auto flags = static_cast<uint32_t>(message.lParam);
      if ((flags & FR_DIALOGTERM) != 0) {
        // The dialog has been closed, so there is no longer a field for it to search in.
        Dialog.find_target = kNoObject;
        return true;
      }
      if ((flags & FR_FINDNEXT) == 0) return true;
      // The choices and the text are kept for the next search and for F3.
      std::string text = Controls().FindDialogText();
      TextValue kept = FromUtf8(text);
      // Cut after the conversion, because the limit counts bytes of the code page and not UTF-8
      // bytes.
      if (kept.Length() > kSearchTextLimit) kept = kept.Left(kSearchTextLimit);
      Dialog.search_text = kept;
      Dialog.search_match_case = (flags & FR_MATCHCASE) != 0;
      Dialog.search_whole_word = (flags & FR_WHOLEWORD) != 0;
      FindNextInField(Dialog.find_target);
      return true;
    }
    case WM_CLOSE: {
      // Closing the main window is left to the earlier hook, or to DispatchMessages if there is
      // none.
      if (message.window == kNoWindow || message.window == MainWindow.window) return false;
      const int32_t index = ObjectOfWindow(message.window);
      if (index > 0 && IsWindowObjectWindow(WindowObjects.records[index].type)) {
        DeleteWindowObject(index);
      }
      return true;
    }
    default:
      return false;
  }
}

bool DialogKeyMessage(const HostMessage& message) {
  // With the main window as the only object there are no dialog keys, and every key goes on to the
  // program.
  if (!initialised || WindowObjects.count <= 1) return false;
  if (message.message != WM_KEYDOWN) return false;
  Host& host = CurrentHost();
  const int32_t focus = WindowObjectInUse(Dialog.focus) ? Dialog.focus : Dialog.active;
  const WindowObject* o = ObjectAt(focus);
  if (o == nullptr) return false;
  const bool shift = host.IsKeyDown(kVkShift);
  const bool ctrl = host.IsKeyDown(kVkControl);
  const bool alt = host.IsKeyDown(kVkMenu);
  switch (message.wParam) {
    case kVkTab: {
      // In this type Tab belongs to the text, so the key is passed on. When the field is disabled,
      // Tab moves the focus as usual.
      if (o->type == kPlainRichEdit && o->enabled) return false;
      // Shift turns the direction round. The key counts as handled even if there is nowhere else
      // to go.
      const int32_t next = NextFocus(focus, !shift);
      if (next != focus) GiveFocus(next);
      return true;
    }
    case kVkReturn: {
      const int32_t type = o->type;
      // The focused button itself is pressed, even when the window also has a default button.
      if ((type >= kPushButton && type <= kIconButton) || type == kToggleButton) {
        PressButton(focus);
        return true;
      }
      // An enabled field of several lines needs the Return for its text.
      if (IsMultiLine(type) && o->enabled) return false;
      const WindowObject* r = WindowObjects.records;
      const int32_t window = Dialog.active;
      // Elsewhere Return presses the first enabled default button in the active window's ring. It
      // gets the focus first, as with a click by the user.
      for (int32_t k = r[window].next; k != window; k = r[k].next) {
        if (r[k].type == kDefaultButton && r[k].enabled) {
          GiveFocus(k);
          PressButton(k);
          return true;
        }
      }
      return false;
    }
    case kVkF3:
      if (ctrl || shift || alt) return false;
      if (o->type != kRichEdit && o->type != kPlainRichEdit) return false;
      FindNextInField(focus);
      return true;
    case kVkF:
      if (!ctrl || alt) return false;
      if (o->type != kRichEdit && o->type != kPlainRichEdit) return false;
      // With the dialog already open the key is swallowed, so there is never a second one and the
      // target field stays the same.
      if (!Controls().FindDialogOpen()) {
        const uint32_t flags = FR_DOWN | (Dialog.search_match_case ? FR_MATCHCASE : 0u) |
                               (Dialog.search_whole_word ? FR_WHOLEWORD : 0u);
        if (Controls().OpenFindDialog(Utf8(Dialog.search_text), flags)) Dialog.find_target = focus;
      }
      return true;
    default:
      return false;
  }
}

bool IsWordByte(char c) {
  // Bytes from 0x80 count as part of a word, so a letter that UTF-8 writes in several bytes isn't
  // taken for a word boundary.
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
         b == '_';
}

// Folds only A to Z; accented letters must match exactly even when case is ignored.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool FindNextInField(int32_t index) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr || (o->type != kRichEdit && o->type != kPlainRichEdit)) return false;
  const std::string needle = Utf8(Dialog.search_text);
  // An empty search text would match at every position, so it ends the search here.
  if (needle.empty()) return false;
  ControlHost& controls = Controls();
  const std::string text = controls.Text(o->window);
  // The search runs from one past the caret to the end of the text and doesn't start again at the
  // top. Text that isn't found leaves the selection alone.
  const size_t from = static_cast<size_t>(controls.Caret(o->window)) + 1;
  for (size_t k = from; k + needle.size() <= text.size(); ++k) {
    bool same = true;
    for (size_t j = 0; j < needle.size() && same; ++j) {
      const char a = text[k + j];
      const char b = needle[j];
      same = Dialog.search_match_case ? a == b : FoldCase(a) == FoldCase(b);
    }
    if (same && Dialog.search_whole_word) {
      // Both neighbours must be outside a word, or be the text's ends. "cat" in "concat" is
      // refused because of the "n" before it.
      same = (k == 0 || !IsWordByte(text[k - 1])) &&
             (k + needle.size() == text.size() || !IsWordByte(text[k + needle.size()]));
    }
    if (same) {
      controls.SelectText(o->window, static_cast<int32_t>(k), static_cast<int32_t>(needle.size()));
      return true;
    }
  }
  return false;
}

// ---- properties -------------------------------------------------------------------------

void SetEventFlags(int32_t index, int32_t window_index) {
  // Each index is checked on its own, so an event is still kept for the control if the window is
  // gone, and the other way round.
  if (WindowObject* o = ObjectAt(index)) o->event = true;
  if (WindowObject* w = ObjectAt(window_index)) w->event = true;
}

TextValue ObjectText(int32_t index) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return TextValue();
  // The text is fetched only when something has marked it stale. Whatever changes a control's
  // contents must therefore clear text_up_to_date, or the old text is given again.
  if (!o->text_up_to_date) {
    ControlHost& controls = Controls();
    switch (o->type) {
      case kListBox:
      case kDropDownList: {
        const int32_t selected = controls.Selection(o->window);
        o->text = selected < 0 ? TextValue() : FromUtf8(controls.ItemText(o->window, selected));
        break;
      }
      case kRichEdit: {
        // The contents streamed out as rich text.
        const std::string rtf = WriteRtf(controls.RichText(o->window), Language.code_page);
        o->text = TextValue::FromBytes(rtf.data(), static_cast<int32_t>(rtf.size()));
        break;
      }
      case kListView:
        // The current cell can lie outside the list, since SetObjectColumn stores any column; such
        // a cell reads as an empty text.
        if (o->current_column >= 0 && o->current_column < o->column_count &&
            o->current_row >= 0 && o->current_row < o->row_count && o->cells != nullptr) {
          // Cells lie row by row: with 3 columns, row 2 and column 1 are cell 2 * 3 + 1 = 7.
          o->text = o->cells[o->current_row * o->column_count + o->current_column];
        } else {
          o->text = TextValue();
        }
        break;
      default:
        o->text = index == 0 ? MainWindow.caption : TextFromWindow(o->window);
        break;
    }
    o->text_up_to_date = true;
  }
  return o->text;
}

// The meaning depends on the type: a caret offset in a one-line field, a line number in a longer
// one, the chosen item in a list, and a fraction from 0 to 1 for the progress bar, trackbars and
// scroll bars.
double ObjectPosition(int32_t index) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return 0.0;
  ControlHost& controls = Controls();
  switch (o->type) {
    case kEdit:
      return controls.Caret(o->window);
    case kMultiLineEdit:
    case kRichEdit:
    case kPlainRichEdit: {
      int32_t line = 0;
      int32_t column = 0;
      LineAndColumn(controls.Text(o->window), controls.Caret(o->window), &line, &column);
      return line;
    }
    case kListBox: case kComboList: case kDropDownList: case kDropDownCombo: case kTabControl:
      return controls.Selection(o->window);
    case kProgressBar:
    case kTrackbarHorizontal:
      return controls.Position(o->window) * 0.01;
    case kTrackbarVertical:
      // The control counts from the top and the result from the bottom: position 30 gives 0.7.
      return (100 - controls.Position(o->window)) * 0.01;
    case kListView:
      return o->current_row;
    case kScrollBarHorizontal:
    case kScrollBarVertical:
      return o->scroll_position;
    default:
      return 0.0;
  }
}

void SetObjectPosition(int32_t index, double n) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  ControlHost& controls = Controls();
  switch (o->type) {
    case kEdit:
      controls.SetCaret(o->window, NumberToInt(n));
      break;
    case kMultiLineEdit:
    case kRichEdit:
    case kPlainRichEdit: {
      const std::string text = controls.Text(o->window);
      int32_t line = 0;
      int32_t column = 0;
      LineAndColumn(text, controls.Caret(o->window), &line, &column);
      // The caret keeps its column in the new line, or goes to the line's end if that is shorter.
      // A negative line number counts as 0.
      controls.SetCaret(o->window, OffsetOf(text, std::max(NumberToInt(n), 0), column));
      break;
    }
    case kListBox: case kComboList: case kDropDownList: case kDropDownCombo: case kTabControl: {
      const int32_t wanted = NumberToInt(n);
      // Choosing the item that is already chosen does nothing, so the stored text remains valid.
      if (wanted != controls.Selection(o->window)) {
        controls.SetSelection(o->window, wanted);
        o->text_up_to_date = false;
      }
      break;
    }
    case kProgressBar:
    case kTrackbarHorizontal:
    case kTrackbarVertical: {
      // 1.5 becomes 150 and is held at 100. For the vertical trackbar the number is then turned
      // round, so 0.7 is sent as 30.
      int32_t p = std::clamp(NumberToInt(n * 100.0), 0, 100);
      if (o->type == kTrackbarVertical) p = 100 - p;
      controls.SetPosition(o->window, p);
      break;
    }
    case kListView: {
      const int32_t row = std::max(NumberToInt(n), 0);
      // A row past the end makes the list longer: row 9 gives a list of 10 rows. The rows come
      // before the selection, which needs the row to exist.
      if (row >= o->row_count) SetRows(index, row + 1);
      o->current_row = row;
      controls.SetSelection(o->window, row);
      o->text_up_to_date = false;
      break;
    }
    case kScrollBarHorizontal:
    case kScrollBarVertical: {
      o->scroll_position = std::clamp(n, 0.0, 1.0);
      // NaN fails every comparison and could pass through the clamp, so it is replaced separately.
      if (std::isnan(n)) o->scroll_position = 0.0;
      // Scaled with scroll_range, the way the thumb can travel, and not with the control's full
      // range, so that 1.0 is the end the thumb can reach.
      controls.SetPosition(o->window,
                           static_cast<int32_t>(std::nearbyint(o->scroll_range *
                                                               o->scroll_position)));
      break;
    }
    default:
      break;
  }
}

double ObjectColumn(int32_t index) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return 0.0;
  switch (o->type) {
    case kMultiLineEdit:
    case kRichEdit:
    case kPlainRichEdit: {
      int32_t line = 0;
      int32_t column = 0;
      LineAndColumn(Controls().Text(o->window), Controls().Caret(o->window), &line, &column);
      return column;
    }
    case kListView:
      return o->current_column;
    case kScrollBarHorizontal:
    case kScrollBarVertical:
      // For a scroll bar the "column" is the page size, as a share of the whole range.
      return o->scroll_page;
    default:
      return 0.0;
  }
}

void SetObjectColumn(int32_t index, double n) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  ControlHost& controls = Controls();
  switch (o->type) {
    case kMultiLineEdit:
    case kRichEdit:
    case kPlainRichEdit: {
      const std::string text = controls.Text(o->window);
      int32_t line = 0;
      int32_t column = 0;
      LineAndColumn(text, controls.Caret(o->window), &line, &column);
      // The line stays the same and the column is held within it, so a large number puts the caret
      // at the line's end.
      controls.SetCaret(o->window, OffsetOf(text, line, NumberToInt(n)));
      break;
    }
    case kListView:
      o->current_column = NumberToInt(n);
      o->text_up_to_date = false;
      break;
    case kScrollBarHorizontal:
    case kScrollBarVertical: {
      // The page never reaches 0. At 1.0 it fills the whole range, no way is left for the thumb,
      // and HandleScroll then stores 0 instead of dividing by 0.
      double page = std::clamp(n, 0.0001, 1.0);
      if (std::isnan(n)) page = 0.0001;
      o->scroll_page = page;
      const int32_t n_page = static_cast<int32_t>(std::nearbyint(page * kScrollControlRange));
      // The page takes up part of the range: at page 0.25 the thumb can travel three quarters of
      // kScrollControlRange. The position is a fraction, so the thumb has to be placed again for
      // the new travel.
      o->scroll_range = kScrollControlRange - n_page;
      controls.SetRange(o->window, 0, kScrollControlRange, n_page);
      controls.SetPosition(o->window, static_cast<int32_t>(std::nearbyint(
                                          o->scroll_range * o->scroll_position)));
      break;
    }
    default:
      break;
  }
}

void SetObjectChecked(int32_t index, bool on) {
  WindowObject* o = ObjectAt(index);
  // Nothing is sent for a state already held. The callers that follow the user's clicks read the
  // state back, which keeps this comparison true to the control.
  if (o == nullptr || o->checked == on) return;
  const int32_t type = o->type;
  if (IsRadio(type)) {
    if (on) {
      SelectRadio(index);
    } else {
      // Clearing a radio button leaves its group without a checked one; no other button takes
      // over.
      o->checked = false;
      Controls().SetCheck(o->window, BST_UNCHECKED);
    }
    return;
  }
  o->checked = on;
  if (type == kCheckBox || type == kThreeStateBox || type == kToggleButton ||
      type == kIconButton) {
    // The two states exclude each other, so checking or unchecking also ends the indeterminate
    // state.
    o->indeterminate = false;
    Controls().SetCheck(o->window, on ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Acts on the types with a third state; a plain check box is not among them. For the static icon
// and picture the flag is only stored.
void SetObjectIndeterminate(int32_t index, bool on) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr || o->indeterminate == on) return;
  const int32_t type = o->type;
  if (type == kIconButton || type == kToggleButton || type == kThreeStateBox) {
    o->indeterminate = on;
    o->checked = false;
    Controls().SetCheck(o->window, on ? BST_INDETERMINATE : BST_UNCHECKED);
  } else if (type == kStaticIcon || type == kStaticPicture) {
    o->indeterminate = on;
  }
}

void SetObjectIcon(int32_t index, const IconValue& icon) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  // Stored for every type, so it can be read back even where nothing shows it. The image below
  // points into this copy, not into the caller's icon.
  o->icon = icon;
  const int32_t type = o->type;
  if (!IsWindowObjectWindow(type) && type != kIconButton && type != kStaticIcon) return;
  ControlImage image;
  image.width = 32;
  image.height = 32;
  image.stride = 32;
  image.pixels = o->icon.Pixels();
  image.palette = reinterpret_cast<const uint8_t*>(StdPalette.colours);
  if (index != 0) Controls().SetIcon(o->window, image);
}

void SetObjectPicture(int32_t index, const PictureValue& picture) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  o->picture = picture;
  memory::Free(o->image_buffer);
  o->image_buffer = nullptr;
  if (o->type != kStaticPicture) return;
  const int32_t w = o->picture.width();
  const int32_t h = o->picture.height();
  ControlImage image;
  if (w > 0 && h > 0) {
    // Rows are padded to a multiple of 4 bytes: width 5 gives a stride of 8, with three zero bytes
    // at the end. The picture's own rows are packed, which is why each is copied separately.
    const int64_t stride = (int64_t{w} + 3) / 4 * 4;
    // The padded copy belongs to the record, because the image handed to the host holds only a
    // pointer. It is freed with the object or when the next picture is set.
    o->image_buffer = static_cast<uint8_t*>(memory::Allocate(stride * h));
    const uint8_t* source = o->picture.Pixels();
    for (int32_t row = 0; row < h; ++row) {
      uint8_t* line = o->image_buffer + stride * row;
      std::memcpy(line, source + int64_t{w} * row, static_cast<size_t>(w));
      std::memset(line + w, 0, static_cast<size_t>(stride - w));
    }
    image.width = w;
    image.height = h;
    image.stride = stride;
    image.pixels = o->image_buffer;
  }
  // A picture without width or height gets here with the image's size and pixels at their
  // defaults, and is still sent on to the control.
  image.palette = reinterpret_cast<const uint8_t*>(StdPalette.colours);
  Controls().SetPicture(o->window, image);
}

void SetObjectTextColour(int32_t index, uint32_t colour) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  // Only the lower 24 bits are kept, so whatever a caller has in the top byte doesn't affect later
  // comparisons.
  o->text_colour = colour & 0xFFFFFF;
  if (index != 0) Controls().SetColours(o->window, o->text_colour, o->background_colour);
}

void SetObjectBackground(int32_t index, uint32_t colour) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  o->background_colour = colour & 0xFFFFFF;
  // Marks a background that is neither of the two standard ones.
  o->own_brush = o->background_colour != Dialog.dialog_background &&
                 o->background_colour != Dialog.edit_background;
  if (index != 0) Controls().SetColours(o->window, o->text_colour, o->background_colour);
}

void AddObjectItem(int32_t index, const TextValue& item) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr || !IsListType(o->type)) return;
  Controls().AddItem(o->window, Utf8(item));
  o->text_up_to_date = false;
}

void ClearObjectItems(int32_t index) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  if (IsListType(o->type)) {
    Controls().ClearItems(o->window);
  } else if (o->type == kListView) {
    // The texts are emptied but the memory is kept for new rows. The list goes back to its
    // starting state of one row with row 0 current.
    for (int32_t k = 0; k < o->cell_capacity; ++k) o->cells[k] = TextValue();
    o->current_row = 0;
    SetRows(index, 1);
  } else {
    return;
  }
  o->text_up_to_date = false;
}

void SetObjectRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height) {
  WindowObject* o = ObjectAt(index);
  // The main window is not placed through here.
  if (o == nullptr || index == 0) return;
  Controls().SetGeometry(o->window, WindowRect{x, y, x + std::max(width, 0),
                                               y + std::max(height, 0)});
  // The sizes are read back because the control may not take exactly what it was given.
  ReadBackGeometry(index);
  if (IsWindowObjectWindow(o->type)) {
    // The children keep their places; only the window's own sizes change.
    return;
  }
}

void SetObjectText(int32_t index, const TextValue& text) {
  WindowObject* o = ObjectAt(index);
  if (o == nullptr) return;
  if (o->type == kListView) {
    if (o->current_column < 0 || o->current_column >= o->column_count || o->current_row < 0) {
      return;
    }
    // Writing below the last row makes the list longer first, so the cell in the next line has
    // memory behind it.
    if (o->current_row >= o->row_count) SetRows(index, o->current_row + 1);
    o->cells[o->current_row * o->column_count + o->current_column] = text;
    Controls().SetCell(o->window, o->current_row, o->current_column, Utf8(text));
    o->text_up_to_date = false;
    return;
  }
  if (index == 0) {
    // The main window's text is only left as a pending caption; nothing is sent to the window at
    // this point.
    MainWindow.pending_caption = text;
    return;
  }
  const std::string_view bytes(text.CStr(), static_cast<size_t>(text.Length()));
  // Only this type interprets RTF. Text without the RTF start, and any text for the plain type, is
  // set as it stands.
  if (o->type == kRichEdit && LooksLikeRtf(bytes)) {
    Controls().SetRichText(o->window, ReadRtf(bytes, Language.code_page));
    o->text_up_to_date = false;
    return;
  }
  SetWindowTextValue(o->window, text);
  o->text_up_to_date = false;
}

// Centres one rectangle on another and keeps its size. For a reference from 0 to 800 and a width
// of 300, the left edge is 400 - 150 = 250. A larger window gets edges outside the reference.
WindowRect CentreWindow(const WindowRect& window, const WindowRect& reference) {
  const int32_t w = window.Width();
  const int32_t h = window.Height();
  const int32_t left = (reference.left + reference.right) / 2 - w / 2;
  const int32_t top = (reference.top + reference.bottom) / 2 - h / 2;
  return WindowRect{left, top, left + w, top + h};
}

void ResetWindowObjects() {
  WindowObjectTable& t = WindowObjects;
  for (int32_t k = 0; k < t.capacity; ++k) {
    // FreeWindowObject leaves a newly built record behind, so the destructor in the next line is
    // needed for used and free records alike before the raw memory goes.
    if (t.in_use[k] != 0) FreeWindowObject(k);
    t.records[k].~WindowObject();
  }
  memory::Free(t.records);
  memory::Free(t.in_use);
  t = WindowObjectTable{};
  Dialog = DialogState{};
  // A hook is put back only if it is still ours; one installed later over it is left in place. The
  // saved pointers are cleared after that, ready for the next InstallHooks.
  if (LoopHooks.dispatch == DispatchMessages) LoopHooks.dispatch = previous_dispatch;
  if (LoopHooks.preprocess == PreprocessMessages) LoopHooks.preprocess = previous_preprocess;
  previous_dispatch = nullptr;
  previous_preprocess = nullptr;
  if (WindowHooks.covering_controls == CoveringControls) WindowHooks.covering_controls = nullptr;
  initialised = false;
}

}  // namespace kolvo
