#pragma once
// Dialog windows and controls as the host makes them. The system keeps the
// window-object table and its rules; the host makes and drives the real
// widget. One narrow interface: create with a type and a rectangle, destroy,
// geometry, text, check state, items, selection, range and position, font,
// colours, enabled, visible, focus, icon and picture.
//
// Everything the user does comes back as host messages in the platform's
// words, posted to the queue with the parent window as `window`:
//   WM_COMMAND  wParam = id | notification << 16, lParam = the control
//   WM_HSCROLL, WM_VSCROLL  wParam = scroll code | position << 16,
//               lParam = the control (scroll bars and trackbars)
//   WM_NOTIFY   wParam = id, lParam = the notification code (list views
//               and tab controls: LVN_ITEMCHANGED, TCN_SELCHANGE, NM_CLICK,
//               NM_SETFOCUS); the new row or tab is read with Selection
//   WM_CLOSE    window = the dialog window the user closes
// `id` is the window-object index the control was made with.
//
// The plain model (ControlModel) keeps every control's state without any
// widget: it is the headless host's controls, and the desktop host draws
// real widgets over the same state.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace kolvo {

constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;

// Notifications of WM_COMMAND.
constexpr uint32_t BN_CLICKED = 0;
constexpr uint32_t BN_SETFOCUS = 6;
constexpr uint32_t LBN_SELCHANGE = 1;
constexpr uint32_t LBN_DBLCLK = 2;
constexpr uint32_t LBN_SETFOCUS = 4;
constexpr uint32_t CBN_SELCHANGE = 1;
constexpr uint32_t CBN_SETFOCUS = 3;
constexpr uint32_t CBN_EDITCHANGE = 5;
constexpr uint32_t EN_SETFOCUS = 0x100;
constexpr uint32_t EN_CHANGE = 0x300;
constexpr uint32_t STN_CLICKED = 0;
// Notifications of WM_NOTIFY (negative codes as 32-bit values).
constexpr intptr_t NM_CLICK = -2;
constexpr intptr_t NM_SETFOCUS = -7;
constexpr intptr_t LVN_ITEMCHANGED = -101;
constexpr intptr_t TCN_SELCHANGE = -551;
// Scroll codes (the trackbar's TB_ codes have the same numbers).
constexpr uint32_t SB_LINEUP = 0;
constexpr uint32_t SB_LINEDOWN = 1;
constexpr uint32_t SB_PAGEUP = 2;
constexpr uint32_t SB_PAGEDOWN = 3;
constexpr uint32_t SB_THUMBPOSITION = 4;
constexpr uint32_t SB_THUMBTRACK = 5;
constexpr uint32_t SB_TOP = 6;
constexpr uint32_t SB_BOTTOM = 7;
constexpr uint32_t SB_ENDSCROLL = 8;
// The find dialog's message (a registered message of the platform), with
// its flags in lParam; the search text is read with FindDialogText.
constexpr uint32_t WM_FINDMSG = 0xC0F0;
constexpr uint32_t FR_DOWN = 0x1;
constexpr uint32_t FR_WHOLEWORD = 0x2;
constexpr uint32_t FR_MATCHCASE = 0x4;
constexpr uint32_t FR_FINDNEXT = 0x8;
constexpr uint32_t FR_DIALOGTERM = 0x40;
// Check states.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// Style bits the controls are made with.
constexpr uint32_t WS_CHILD = 0x40000000u;
constexpr uint32_t WS_DISABLED = 0x08000000u;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000u;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000u;
constexpr uint32_t WS_VSCROLL = 0x00200000u;
constexpr uint32_t WS_HSCROLL = 0x00100000u;
constexpr uint32_t WS_GROUP = 0x00020000u;
constexpr uint32_t WS_TABSTOP = 0x00010000u;
constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001u;
constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020u;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080u;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200u;
constexpr uint32_t WS_EX_STATICEDGE = 0x00020000u;

// System colours (COLORREF: red in the low byte).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNTEXT = 18;

// The object types the host makes (the window-object types 0 .. 28).
enum ControlType : int32_t {
  kWindowWithMenu = 0,
  kWindowNoMenu = 1,
  kPushButton = 2,
  kDefaultButton = 3,
  kIconButton = 4,
  kCheckBox = 5,
  kToggleButton = 6,
  kThreeStateBox = 7,
  kRadioButton = 8,
  kRadioGroupStart = 9,
  kEdit = 10,
  kMultiLineEdit = 11,
  kGroupBox = 12,
  kListBox = 13,
  kComboList = 14,
  kDropDownList = 15,
  kDropDownCombo = 16,
  kStaticText = 17,
  kStaticIcon = 18,
  kStaticPicture = 19,
  kRichEdit = 20,
  kPlainRichEdit = 21,
  kProgressBar = 22,
  kTrackbarHorizontal = 23,
  kTrackbarVertical = 24,
  kListView = 25,
  kScrollBarHorizontal = 26,
  kScrollBarVertical = 27,
  kTabControl = 28,
};
constexpr int32_t kControlTypeCount = 29;

// What a control or dialog window is made from. Controls: `rect` in client
// pixels of the parent, outer size. Windows: `rect` in screen pixels,
// `parent` is the owner.
struct ControlSpec {
  int32_t type = kPushButton;
  int32_t id = 0;
  WindowHandle parent = kNoWindow;
  WindowRect rect;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  std::string text;  // UTF-8
  // List views: the column titles (at least one), widths and alignments
  // (0 left, 1 right, 2 centre); headers shown or not.
  std::vector<std::string> columns;
  std::vector<int32_t> column_widths;
  std::vector<int32_t> column_alignments;
  bool column_headers = true;
};

// An 8-bit image for an icon or picture: palette indices, bottom row first,
// rows `stride` bytes apart, and the 256 BGRX palette entries; index 0 is
// transparent.
struct ControlImage {
  int32_t width = 0;
  int32_t height = 0;
  int64_t stride = 0;
  const uint8_t* pixels = nullptr;
  const uint8_t* palette = nullptr;
};

// A stretch of rich text with one format: UTF-8 text whose paragraphs end
// with CR LF, the face (empty: the control's own), the size in half points
// (0: the control's own) and the colour (COLORREF; kAutoColour: automatic).
constexpr uint32_t kAutoColour = 0xFFFFFFFFu;
struct RichRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  std::string face;
  int32_t half_points = 0;
  uint32_t colour = kAutoColour;
  bool operator==(const RichRun&) const = default;
};

class ControlHost {
 public:
  virtual ~ControlHost() = default;

  // kNoWindow when the control cannot be made.
  virtual WindowHandle Create(const ControlSpec& spec) = 0;
  virtual void Destroy(WindowHandle control) = 0;
  // The control with that id among the children of `parent` (kNoWindow:
  // anywhere), or kNoWindow.
  virtual WindowHandle FindById(WindowHandle parent, int32_t id) = 0;
  virtual int32_t TypeOf(WindowHandle control) = 0;  // -1: no such control
  virtual int32_t IdOf(WindowHandle control) = 0;

  // Outer rectangle (parent client pixels; screen for windows) and client size.
  virtual void SetGeometry(WindowHandle control, const WindowRect& rect) = 0;
  virtual WindowRect Geometry(WindowHandle control) = 0;
  virtual WindowRect ClientRect(WindowHandle control) = 0;
  virtual void SetStyle(WindowHandle control, uint32_t style, uint32_t ex_style) = 0;
  virtual void SetTopmost(WindowHandle window, bool topmost) = 0;
  // SW_ show commands for dialog windows.
  virtual void Show(WindowHandle window, int command) = 0;
  virtual bool IsZoomed(WindowHandle window) = 0;
  virtual bool IsIconic(WindowHandle window) = 0;

  // Window text, UTF-8; multi-line texts end their lines with CR LF.
  virtual void SetText(WindowHandle control, std::string_view utf8) = 0;
  virtual std::string Text(WindowHandle control) = 0;

  // Rich edit fields (type 20): the contents as formatted runs.
  virtual void SetRichText(WindowHandle control, const std::vector<RichRun>& runs) = 0;
  virtual std::vector<RichRun> RichText(WindowHandle control) = 0;

  virtual void SetCheck(WindowHandle control, int state) = 0;
  virtual int Check(WindowHandle control) = 0;

  // Items of list boxes, combo boxes and tab controls.
  virtual void AddItem(WindowHandle control, std::string_view utf8) = 0;
  virtual void ClearItems(WindowHandle control) = 0;
  virtual int32_t ItemCount(WindowHandle control) = 0;
  virtual std::string ItemText(WindowHandle control, int32_t index) = 0;
  // Selected item, tab or list-view row; -1 none.
  virtual void SetSelection(WindowHandle control, int32_t index) = 0;
  virtual int32_t Selection(WindowHandle control) = 0;

  // Progress bars, trackbars and scroll bars: range, page and position.
  virtual void SetRange(WindowHandle control, int32_t minimum, int32_t maximum,
                        int32_t page) = 0;
  virtual void SetPosition(WindowHandle control, int32_t position) = 0;
  virtual int32_t Position(WindowHandle control) = 0;

  // Edit fields: the caret (selection start) as an offset in Text.
  virtual void SetCaret(WindowHandle control, int32_t offset) = 0;
  virtual int32_t Caret(WindowHandle control) = 0;
  // Selects `length` bytes of Text from `start` and scrolls them into view.
  virtual void SelectText(WindowHandle control, int32_t start, int32_t length) = 0;

  // List views: rows, cells and column widths.
  virtual void SetRowCount(WindowHandle control, int32_t rows) = 0;
  virtual void SetCell(WindowHandle control, int32_t row, int32_t column,
                       std::string_view utf8) = 0;
  virtual void SetColumnWidth(WindowHandle control, int32_t column, int32_t width) = 0;
  virtual int32_t ColumnWidth(WindowHandle control, int32_t column) = 0;

  virtual void SetFont(WindowHandle control, FontHandle font) = 0;
  virtual void SetColours(WindowHandle control, uint32_t text, uint32_t background) = 0;
  virtual void SetEnabled(WindowHandle control, bool enabled) = 0;
  virtual bool IsEnabled(WindowHandle control) = 0;
  virtual void SetVisible(WindowHandle control, bool visible) = 0;
  virtual void SetFocus(WindowHandle control) = 0;
  virtual WindowHandle Focus() = 0;
  virtual void SetIcon(WindowHandle control, const ControlImage& icon) = 0;
  virtual void SetPicture(WindowHandle control, const ControlImage& picture) = 0;

  // The find dialog, one at a time, over the main window: opened with a
  // search text and the match-case and whole-word choices (FR_ flags), the
  // direction buttons hidden. Find Next posts WM_FINDMSG with FR_FINDNEXT
  // and the choices; closing it posts FR_DIALOGTERM.
  virtual bool OpenFindDialog(std::string_view utf8_text, uint32_t flags) = 0;
  virtual bool FindDialogOpen() = 0;
  virtual std::string FindDialogText() = 0;

  // A system colour (COLOR_BTNFACE, ...) as COLORREF.
  virtual uint32_t SystemColour(int index) = 0;

  // What the user does, done the way the user's hand would do it: the
  // control changes and the messages above are posted. False when the
  // control does not take that action. Press is the Space press that the
  // Enter key sends to a button.
  virtual bool UserClick(WindowHandle control) = 0;
  virtual bool UserType(WindowHandle control, std::string_view utf8) = 0;
  virtual bool UserSelect(WindowHandle control, int32_t index) = 0;
  virtual bool UserCheck(WindowHandle control, int state) = 0;
  virtual bool UserScroll(WindowHandle control, uint32_t code, int32_t position) = 0;
  virtual bool UserFocus(WindowHandle control) = 0;
  virtual bool UserClose(WindowHandle window) = 0;
  // In the open find dialog: the text and choices, then Find Next; false
  // when no find dialog is open.
  virtual bool UserFind(std::string_view utf8_text, uint32_t flags) = 0;
  virtual bool UserCloseFind() = 0;
};

}  // namespace kolvo
