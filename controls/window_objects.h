#pragma once
// The window-object table: every dialog window and control a program makes
// is one record of a process-wide pool, addressed by its index; entry 0 is
// the main window. The system keeps the records and their rules (creation
// and default sizes, centring, the child lists, units of 32 pixels with y
// upwards, the event flags, the frame rule, fonts from the shared cache,
// deletion, focus navigation and radio groups); the host makes and drives
// the real widget (host/control_host.h).
#include <cstdint>

#include "host/control_host.h"
#include "host/host.h"
#include "values/icon_value.h"
#include "values/picture_value.h"
#include "values/text_value.h"

namespace kolvo {

constexpr int32_t kWindowObjectGrowth = 40;
constexpr int32_t kNoObject = -1;
// Scroll bars: the thumb's range of positions and the control's own range.
constexpr int32_t kScrollThumbRange = 9000;
constexpr int32_t kScrollControlRange = 10000;
constexpr double kScrollDefaultPage = 0.1;
constexpr int32_t kListViewColumnWidth = 128;
constexpr int32_t kListViewFirstCapacity = 32;
constexpr double kTileSize = 32.0;

struct WindowObject {
  WindowHandle window = kNoWindow;
  int32_t parent = kNoObject;
  int32_t type = 0;
  int32_t previous = 0;
  int32_t next = 0;
  TextValue text;
  IconValue icon;
  PictureValue picture;
  uint8_t* image_buffer = nullptr;  // the picture, rows padded to 4 bytes
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t client_width = 0;
  int32_t client_height = 0;
  // Frame flags A, B, C and always on top; the style words they give.
  bool frame = false;
  bool frame_3d = false;
  bool frame_sizeable = false;
  bool always_on_top = false;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  bool tab_stop = false;
  bool enabled = false;
  bool visible = false;
  bool event = false;
  bool text_up_to_date = false;
  bool checked = false;
  bool indeterminate = false;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  bool serif = false;
  bool fixed = false;
  int32_t font_height = 0;  // pixels, 0 = default
  double font_width_factor = 0.0;
  double font_angle = 0.0;
  uint32_t text_colour = 0;
  uint32_t background_colour = 0;
  bool own_brush = false;  // a brush of its own, not one of the two shared ones
  FontHandle font = kNoFont;
  // List views.
  int32_t current_column = 0;
  int32_t current_row = 0;
  int32_t column_count = 0;
  int32_t row_count = 0;
  TextValue* cells = nullptr;  // row x column
  uint8_t* column_alignments = nullptr;
  int32_t cell_capacity = 0;
  // Scroll bars.
  int32_t scroll_range = 0;
  double scroll_page = 0.0;
  double scroll_position = 0.0;
  // The flag of command 771.
  bool window_flag = false;
  // The free list's link while the record is free.
  int32_t free_next = kNoObject;
};

struct WindowObjectTable {
  WindowObject* records = nullptr;
  uint8_t* in_use = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t free_head = kNoObject;
};

extern WindowObjectTable WindowObjects;

// What the dialog side of the program is doing.
struct DialogState {
  int32_t current = kNoObject;  // the current window object
  int32_t active = 0;           // the active window (type 0 or 1)
  int32_t focus = 0;            // the object with the keyboard focus
  int32_t second = kNoObject;   // the second selected object
  bool main_dialog_mode = false;
  // Dialog colours (button text and face) and edit colours (window text
  // and window), COLORREF.
  uint32_t dialog_text = 0;
  uint32_t dialog_background = 0;
  uint32_t edit_text = 0;
  uint32_t edit_background = 0;
  // The kept search text of the find function (F3).
  TextValue search_text;
  bool search_match_case = false;
  bool search_whole_word = false;
  // The rich edit field the find dialog was opened for.
  int32_t find_target = kNoObject;
};

extern DialogState Dialog;

// ---- the table ----------------------------------------------------------

// Object 0 from the main window, the colours, the hooks; once, on first use.
void EnsureWindowObjects();
// A record from the free list (the table grows by 40 when none is free).
int32_t AllocateWindowObject();
void FreeWindowObject(int32_t index);
bool WindowObjectInUse(int32_t index);
WindowObject* ObjectAt(int32_t index);  // null when not in use
// The object whose host window is `window`; kNoObject when none.
int32_t ObjectOfWindow(WindowHandle window);
bool IsWindowObjectWindow(int32_t type);

// ---- creation ----------------------------------------------------------

struct ControlTypeInfo {
  int32_t width;
  int32_t height;
  uint32_t style;
  uint32_t ex_style;
};
// Default size and style words of a type (17: the left-aligned static text).
ControlTypeInfo TypeInfo(int32_t type);
// Types 0 and 1; returns the new index (also the current object).
int32_t CreateWindowObjectWindow(int32_t type);
// Types 2 .. 28; `style_override` (non-zero) for the static text's
// alignments and the list view's header choice. Returns the new index.
int32_t CreateControl(int32_t type, uint32_t style_override = 0);
// The list view with its column titles, one per line.
int32_t CreateListView(const TextValue& titles);

// ---- deletion and focus -------------------------------------------------

// A control leaves its parent's list; a window deletes its objects first
// (highest index down) and gives the focus back to its owner.
void DeleteWindowObject(int32_t index);
// The object Tab (forward) or Shift+Tab reaches from the focus; the focus
// itself when the walk goes round.
int32_t NextFocus(int32_t from, bool forward);
void MoveFocusTo(int32_t index);
// The first button of the radio group of `index` and the one after its last.
void RadioGroupOf(int32_t index, int32_t* first, int32_t* end_exclusive);

// ---- rules ----------------------------------------------------------------

// The style words of the frame rule for a window (`main_window`: also the
// minimise box with A) or a control.
void FrameStyles(bool is_window, bool main_window, bool a, bool b, bool c, uint32_t* style,
                 uint32_t* ex_style);
void ApplyFrameRule(int32_t index);
// Releases the old font after taking the new one, so that equal
// descriptions stay in one cache slot.
void SelectObjectFont(int32_t index);
// A scroll-bar message's new thumb position from the current one.
int32_t ScrollStep(uint32_t code, int32_t thumb, int32_t range, double page, int32_t position);

// ---- messages -------------------------------------------------------------

// The window procedure of the window objects; false for a message that is
// none of theirs (the main window's procedure takes it then).
bool WindowObjectProcedure(const HostMessage& message);
// The dialog keys (Tab, Shift+Tab, Enter, F3) for the object with the
// focus; true when the key is used.
bool DialogKeyMessage(const HostMessage& message);

// Searches the kept text in a rich edit field forwards from one character
// after the start of its selection; selects what it finds. False when the
// text is empty or not found (nothing changes then).
bool FindNextInField(int32_t index);

// ---- properties ------------------------------------------------------------

// The object's text, refreshed from the control unless up to date.
TextValue ObjectText(int32_t index);
// Sets the event flag of an object and of its window.
void SetEventFlags(int32_t index, int32_t window_index);
// Position and column in the units of the getters (777, 941).
double ObjectPosition(int32_t index);
void SetObjectPosition(int32_t index, double n);
double ObjectColumn(int32_t index);
void SetObjectColumn(int32_t index, double n);
void SetObjectChecked(int32_t index, bool on);
void SetObjectIndeterminate(int32_t index, bool on);
void SetObjectIcon(int32_t index, const IconValue& icon);
void SetObjectPicture(int32_t index, const PictureValue& picture);
void SetObjectTextColour(int32_t index, uint32_t colour);
void SetObjectBackground(int32_t index, uint32_t colour);
void AddObjectItem(int32_t index, const TextValue& item);
void ClearObjectItems(int32_t index);
// Moves and sizes an object (pixels; x, y of its top-left corner in the
// parent's client area, on the screen for windows).
void SetObjectRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height);
// The text of a control or window; the list view's current cell.
void SetObjectText(int32_t index, const TextValue& text);
// The outer rectangle centred on a reference rectangle, size kept.
WindowRect CentreWindow(const WindowRect& window, const WindowRect& reference);

// The window objects forgotten (tests).
void ResetWindowObjects();

}  // namespace kolvo
