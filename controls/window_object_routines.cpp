// The element routines of the window objects. Every getter and setter acts
// on the current window object; with none a getter gives 0, false or the
// empty value and a setter does nothing. Positions and sizes are in tile
// units of 32 pixels, y upwards from the bottom of the parent.
#include <algorithm>
#include <cmath>

#include "base/number_conversion.h"
#include "controls/controls_bindings.h"
#include "controls/window_objects.h"
#include "display/main_window.h"
#include "host/host.h"
#include "input/mouse.h"

namespace kolvo {
namespace {

using namespace binding_contexts;

// Looks the object up afresh at each call. Creating an object can grow the table and move its
// records, so a pointer from here must not be kept across an evaluation that might create one.
WindowObject* Current() { return ObjectAt(Dialog.current); }

// ---- creation ----

template <int32_t kType>
double CreateWindowRoutine() {
  // The type is fixed at compile time, since a binding entry takes a routine without parameters.
  // The result is the new object's number, which also becomes the current object.
  return CreateWindowObjectWindow(kType);
}

// A kStyle of 0 makes CreateControl take the style from its type table. The three static text
// bindings pass 0x180, 0x181 and 0x182 instead and so share one type.
template <int32_t kType, uint32_t kStyle = 0>
double CreateControlRoutine() {
  return CreateControl(kType, kStyle);
}

// The titles come as one text and CreateListView makes a column of each line, so a text of three
// lines gives three columns.
double CreateListViewRoutine() {
  TextValue titles;
  EvaluateText(titles);
  return CreateListView(titles);
}

// ---- number getters ----

double CurrentIndex() { return Dialog.current; }
// Gives kNoObject, not 0, after an invalid number was given to SecondObjectCommand or after that
// object was deleted.
double SecondObject() { return Dialog.second; }
double FocusObject() { return Dialog.focus; }

// A window's own rectangle is on the screen; its y counts from the
// screen's bottom.
int32_t ParentClientHeight(const WindowObject& o) {
  // A missing parent gives a height of 0 below, so the callers need no check of their own.
  if (IsWindowObjectWindow(o.type)) return CurrentHost().Display().screen_height;
  const WindowObject* parent = ObjectAt(o.parent);
  return parent == nullptr ? 0 : parent->client_height;
}

double ObjectX() {
  const WindowObject* o = Current();
  return o == nullptr ? 0.0 : o->x / kTileSize;
}

// The stored y is the distance of the top edge from the parent's top, so it is turned round here.
// With a parent 320 high and an object 32 high at y 224, the result is (320 - 32 - 224) / 32 = 2.
// MoveY does the reverse.
double ObjectY() {
  const WindowObject* o = Current();
  if (o == nullptr) return 0.0;
  return (ParentClientHeight(*o) - o->height - o->y) / kTileSize;
}

// Without a current object the size getters don't give 0: width and height fall back to the
// screen's size, the client sizes below to the work area's.
double ObjectWidth() {
  const WindowObject* o = Current();
  if (o == nullptr) return CurrentHost().Display().screen_width / kTileSize;
  return o->width / kTileSize;
}

double ObjectHeight() {
  const WindowObject* o = Current();
  if (o == nullptr) return CurrentHost().Display().screen_height / kTileSize;
  return o->height / kTileSize;
}

double ClientWidth() {
  const WindowObject* o = Current();
  if (o == nullptr) return CurrentHost().Display().work_width / kTileSize;
  return o->client_width / kTileSize;
}

double ClientHeight() {
  const WindowObject* o = Current();
  if (o == nullptr) return CurrentHost().Display().work_height / kTileSize;
  return o->client_height / kTileSize;
}

double FontHeight() {
  const WindowObject* o = Current();
  return o == nullptr ? 0.0 : o->font_height;
}

double FontWidth() {
  const WindowObject* o = Current();
  return o == nullptr ? 0.0 : o->font_width_factor;
}

double FontAngle() {
  const WindowObject* o = Current();
  return o == nullptr ? 0.0 : o->font_angle;
}

// EnsureWindowObjects has to come before Current, because it may be the call that creates the
// first record. Without an object the dialog's default text colour is the answer.
double TextColour() {
  EnsureWindowObjects();  // the colours come with the main window's record
  const WindowObject* o = Current();
  return o == nullptr ? Dialog.dialog_text : o->text_colour;
}

double BackgroundColour() {
  EnsureWindowObjects();
  const WindowObject* o = Current();
  return o == nullptr ? Dialog.dialog_background : o->background_colour;
}

double Position() { return ObjectPosition(Dialog.current); }
double Column() { return ObjectColumn(Dialog.current); }

// The width is asked of the host at every call, not kept in the record, so a column the user has
// dragged reads with its new width.
double ColumnWidth() {
  const WindowObject* o = Current();
  if (o == nullptr || o->type != kListView) return 0.0;
  return CurrentHost().Controls().ColumnWidth(o->window, o->current_column) / kTileSize;
}

// The column is checked against column_count because SetObjectColumn stores any number it is
// given. An index outside the array reads as 0.
double ColumnAlignment() {
  const WindowObject* o = Current();
  if (o == nullptr || o->type != kListView || o->current_column < 0 ||
      o->current_column >= o->column_count) {
    return 0.0;
  }
  return o->column_alignments[o->current_column];
}

// ---- text, icon, picture ----

void ObjectTextRoutine(TextValue& result) { result = ObjectText(Dialog.current); }

// The result is reset explicitly when there is no object, so that nothing the caller's value held
// before remains in it.
void ObjectIconRoutine(IconValue& result) {
  const WindowObject* o = Current();
  if (o == nullptr) {
    result.ResetToEmpty();
  } else {
    result = o->icon;
  }
}

void ObjectPictureRoutine(PictureValue& result) {
  const WindowObject* o = Current();
  if (o == nullptr) {
    result.ResetToEmpty();
  } else {
    result = o->picture;
  }
}

// ---- logic getters ----

uint8_t EventFlag() {
  // Reading the flag clears it, so a second read gives 0 until something new happens. It is a flag
  // and not a count: two clicks between two reads are seen as one.
  WindowObject* o = Current();
  if (o == nullptr || !o->event) return 0;
  o->event = false;
  return 1;
}

// The flag is chosen by a pointer to member, so one template serves the whole list of stored flags
// in the table below. It reads the record and does not ask the host.
template <bool WindowObject::*kField>
uint8_t FlagOf() {
  const WindowObject* o = Current();
  return o != nullptr && o->*kField ? 1 : 0;
}

// 740: the mouse is over object n. The cursor is known in client pixels of
// the main window, so the main window (object 0) and the controls it holds
// can be asked about; objects of the other windows read false.
uint8_t MouseOverObject() {
  // The argument is an object number of its own; the current object plays no part here.
  const int32_t n = NumberToInt(EvaluateNumber());
  const WindowObject* o = ObjectAt(n);
  if (o == nullptr || !o->visible) return 0;
  WindowRect area;
  if (n == 0) {
    area = CurrentHost().GetClientRect(MainWindow.window);
    // The client rectangle is moved to start at 0, 0, to match the mouse position, which counts
    // from the client area's corner.
    area = WindowRect{0, 0, area.right - area.left, area.bottom - area.top};
  } else {
    if (IsWindowObjectWindow(o->type)) return 0;
    int32_t left = o->x;
    int32_t top = o->y;
    // Adds the offsets of the holders until the main window is reached. A holder that is missing,
    // or is a window other than object 0, ends the walk with false, since the cursor isn't known
    // in that window's pixels.
    for (int32_t p = o->parent; p != 0; p = ObjectAt(p)->parent) {
      const WindowObject* holder = ObjectAt(p);
      if (holder == nullptr || IsWindowObjectWindow(holder->type)) return 0;
      left += holder->x;
      top += holder->y;
    }
    area = WindowRect{left, top, left + o->width, top + o->height};
  }
  // The right and bottom edges lie outside: a control at x 10 with width 80 covers 10 to 89, so
  // two controls side by side are never both hit.
  return Mouse.client_x >= area.left && Mouse.client_x < area.right &&
                 Mouse.client_y >= area.top && Mouse.client_y < area.bottom
             ? 1
             : 0;
}

uint8_t Disabled() {
  const WindowObject* o = Current();
  return o != nullptr && !o->enabled ? 1 : 0;
}

// Object 0 is the host's main window and is asked through Host, the other windows through the
// control host. A control that is not a window gives 0.
uint8_t Maximised() {
  const WindowObject* o = Current();
  if (o == nullptr || !IsWindowObjectWindow(o->type)) return 0;
  if (Dialog.current == 0) return CurrentHost().IsZoomed(o->window) ? 1 : 0;
  return CurrentHost().Controls().IsZoomed(o->window) ? 1 : 0;
}

uint8_t Minimised() {
  const WindowObject* o = Current();
  if (o == nullptr || !IsWindowObjectWindow(o->type)) return 0;
  if (Dialog.current == 0) return CurrentHost().IsIconic(o->window) ? 1 : 0;
  return CurrentHost().Controls().IsIconic(o->window) ? 1 : 0;
}

// ---- setters ----

template <bool WindowObject::*kField>
void FrameFlag() {
  // The argument is evaluated before the object is fetched. Expressions can contain the creation
  // routines, which change the current object and may move the table, and the argument is thus
  // used up even when there is no object.
  const bool on = EvaluateLogic() != 0;
  WindowObject* o = Current();
  if (o == nullptr) return;
  o->*kField = on;
  // One flag alone does not decide a window style; the rule works out the styles from all three
  // frame flags and reads the new size back.
  ApplyFrameRule(Dialog.current);
}

void AlwaysOnTop() {
  const bool on = EvaluateLogic() != 0;
  WindowObject* o = Current();
  if (o == nullptr || !IsWindowObjectWindow(o->type)) return;
  o->always_on_top = on;
  if (Dialog.current == 0) {
    // The main window's state is held twice, in its record and in MainWindow, and both must agree.
    // SetWindowPos gets the present rectangle so that only the topmost state changes. In full
    // screen, or before the window exists, the choice is only stored.
    MainWindow.always_on_top = on;
    Host& host = CurrentHost();
    if (MainWindow.window != kNoWindow && !MainWindow.full_screen) {
      host.SetWindowPos(MainWindow.window, host.GetWindowRect(MainWindow.window), on, false);
    }
  } else {
    CurrentHost().Controls().SetTopmost(o->window, on);
  }
}

// Acts on the active window and not on the current object, as do WindowFlagState, MaximiseCommand
// and MinimiseCommand.
void WindowFlagCommand() {
  const bool on = EvaluateLogic() != 0;
  if (WindowObject* active = ObjectAt(Dialog.active)) active->window_flag = on;
}

uint8_t WindowFlagState() {
  EnsureWindowObjects();
  const WindowObject* active = ObjectAt(Dialog.active);
  return active != nullptr && active->window_flag ? 1 : 0;
}

// Maximises, minimises or restores the active window. Any `on` of false becomes SW_RESTORE,
// whichever of the two commands it came from.
void ShowActive(bool on, int command) {
  if (!MainWindow.shown) {
    // Before the first redraw the main window is shown in that state.
    if (!on || MainWindow.window == kNoWindow) return;
    // ShowMainWindow goes first so that the window counts as shown; the wanted state is applied on
    // top of it. Minimising uses SW_SHOWMINNOACTIVE here, which does not activate the window.
    ShowMainWindow();
    CurrentHost().ShowWindow(MainWindow.window,
                             command == SW_MAXIMIZE ? SW_MAXIMIZE : SW_SHOWMINNOACTIVE);
    return;
  }
  EnsureWindowObjects();
  const int32_t active = Dialog.active;
  const WindowObject* o = ObjectAt(active);
  if (o == nullptr) return;
  const int shown = on ? command : SW_RESTORE;
  if (active == 0) {
    CurrentHost().ShowWindow(o->window, shown);
  } else {
    CurrentHost().Controls().Show(o->window, shown);
  }
}

void MaximiseCommand() { ShowActive(EvaluateLogic() != 0, SW_MAXIMIZE); }
void MinimiseCommand() { ShowActive(EvaluateLogic() != 0, SW_MINIMIZE); }

void CheckedCommand() { SetObjectChecked(Dialog.current, EvaluateLogic() != 0); }
// The logic commands that have a second routine in the table use it to reverse the stored state
// without an argument.
void CheckedToggle() {
  if (const WindowObject* o = Current()) SetObjectChecked(Dialog.current, !o->checked);
}
void IndeterminateCommand() { SetObjectIndeterminate(Dialog.current, EvaluateLogic() != 0); }
void IndeterminateToggle() {
  if (const WindowObject* o = Current()) {
    SetObjectIndeterminate(Dialog.current, !o->indeterminate);
  }
}

void FocusCommand() { MoveFocusTo(NumberToInt(EvaluateNumber())); }

template <bool WindowObject::*kField>
void FontFlagCommand() {
  // Setting a font flag always makes a new font, even if the flag already had that value; the
  // number setters below return early when nothing changes.
  const bool on = EvaluateLogic() != 0;
  WindowObject* o = Current();
  if (o == nullptr) return;
  o->*kField = on;
  SelectObjectFont(Dialog.current);
}

template <bool WindowObject::*kField>
void FontFlagToggle() {
  WindowObject* o = Current();
  if (o == nullptr) return;
  o->*kField = !(o->*kField);
  SelectObjectFont(Dialog.current);
}

void FontHeightCommand() {
  const double n = EvaluateNumber();
  WindowObject* o = Current();
  if (o == nullptr) return;
  // Compared in pixels, after the conversion: 0.5 tiles become 16 pixels, and giving 0.5 again
  // leaves the font as it is.
  const int32_t pixels = NumberToInt(n * kTileSize);
  if (pixels == o->font_height) return;
  o->font_height = pixels;
  SelectObjectFont(Dialog.current);
}

void FontWidthCommand() {
  const double n = EvaluateNumber();
  WindowObject* o = Current();
  // NaN is never equal to anything, itself included, so it gets past this comparison and is
  // stored.
  if (o == nullptr || n == o->font_width_factor) return;
  o->font_width_factor = n;
  SelectObjectFont(Dialog.current);
}

void FontAngleCommand() {
  const double n = EvaluateNumber();
  WindowObject* o = Current();
  if (o == nullptr || n == o->font_angle) return;
  o->font_angle = n;
  SelectObjectFont(Dialog.current);
}

void TextColourCommand() { SetObjectTextColour(Dialog.current, NumberToBits(EvaluateNumber())); }
void BackgroundCommand() { SetObjectBackground(Dialog.current, NumberToBits(EvaluateNumber())); }

void AddItemCommand() {
  TextValue item;
  EvaluateText(item);
  AddObjectItem(Dialog.current, item);
}

void ClearItemsCommand() { ClearObjectItems(Dialog.current); }

void PositionCommand() { SetObjectPosition(Dialog.current, EvaluateNumber()); }
void ColumnCommand() { SetObjectColumn(Dialog.current, EvaluateNumber()); }

void ColumnWidthCommand() {
  const double n = EvaluateNumber();
  WindowObject* o = Current();
  if (o == nullptr || o->type != kListView) return;
  // fmax gives the other operand when one is NaN, so both a negative width and NaN become 0.
  const int32_t pixels = NumberToInt(std::fmax(n, 0.0) * kTileSize);
  CurrentHost().Controls().SetColumnWidth(o->window, o->current_column, pixels);
}

void ColumnAlignmentCommand() {
  const double n = EvaluateNumber();
  WindowObject* o = Current();
  if (o == nullptr || o->type != kListView || o->current_column < 0 ||
      o->current_column >= o->column_count) {
    return;
  }
  // Only the low two bits are kept, so the stored value is always 0 to 3; 5 becomes 1.
  o->column_alignments[o->current_column] = static_cast<uint8_t>(NumberToBits(n) & 3);
}

void IconCommand() {
  IconValue icon;
  EvaluateIcon(icon);
  SetObjectIcon(Dialog.current, icon);
}

void PictureCommand() {
  PictureValue picture;
  EvaluatePicture(picture);
  SetObjectPicture(Dialog.current, picture);
}

void SecondObjectCommand() {
  const int32_t n = NumberToInt(EvaluateNumber());
  // A number that is not in use clears the second object, whereas SelectObjectCommand leaves the
  // current object alone in that case.
  Dialog.second = WindowObjectInUse(n) ? n : kNoObject;
}

// ---- this runtime's own: select, move, size, set the text ----

void SelectObjectCommand() {
  const int32_t n = NumberToInt(EvaluateNumber());
  if (WindowObjectInUse(n)) Dialog.current = n;
}

// From tile units to pixels: 2.5 tiles give 80.
int32_t Pixels(double tiles) { return NumberToInt(tiles * kTileSize); }

void MoveX() {
  const double n = EvaluateNumber();
  const WindowObject* o = Current();
  if (o == nullptr) return;
  // The other three values are passed back unchanged. SetObjectRect ignores object 0, so the main
  // window can't be moved or sized by these routines.
  SetObjectRect(Dialog.current, Pixels(n), o->y, o->width, o->height);
}

void MoveY() {
  const double n = EvaluateNumber();
  const WindowObject* o = Current();
  if (o == nullptr) return;
  // From bottom-up tiles to the top-down pixel position: in a parent 320 high, an object 32 high
  // set to 2 gets y = 320 - 32 - 64 = 224.
  SetObjectRect(Dialog.current, o->x, ParentClientHeight(*o) - o->height - Pixels(n), o->width,
                o->height);
}

// A new width keeps the left edge; a new height keeps the bottom edge, where
// y is counted from.
void SetWidth() {
  const double n = EvaluateNumber();
  const WindowObject* o = Current();
  if (o == nullptr) return;
  SetObjectRect(Dialog.current, o->x, o->y, std::max(Pixels(n), 0), o->height);
}

void SetHeight() {
  const double n = EvaluateNumber();
  const WindowObject* o = Current();
  if (o == nullptr) return;
  const int32_t height = std::max(Pixels(n), 0);
  // The top edge takes up the difference. At y 100 with height 64, a new height of 1 tile gives y
  // = 100 + 64 - 32 = 132, and the bottom stays at 164.
  SetObjectRect(Dialog.current, o->x, o->y + o->height - height, o->width, height);
}

void TextCommand() {
  TextValue text;
  EvaluateText(text);
  SetObjectText(Dialog.current, text);
}

// A number can appear once per context: 596 reads x under kN and sets it under kC. The context
// must fit the routine's signature: kN routines return a double, kL ones a uint8_t, kC ones
// nothing, and kT, kI and kP ones fill a value. The fourth member is the toggle form, and an empty
// Routine() marks an entry without one. The order of the entries is only grouping for the reader.
constexpr RoutineBinding kBindings[] = {
    {593, kC, SelectObjectCommand, Routine()},
    {596, kC, MoveX, Routine()},
    {597, kC, MoveY, Routine()},
    {598, kC, SetWidth, Routine()},
    {599, kC, SetHeight, Routine()},
    {600, kC, TextCommand, Routine()},
    // creation
    {595, kN, CreateWindowRoutine<kWindowWithMenu>, Routine()},
    {629, kN, CreateWindowRoutine<kWindowNoMenu>, Routine()},
    {603, kN, CreateControlRoutine<kPushButton>, Routine()},
    {613, kN, CreateControlRoutine<kDefaultButton>, Routine()},
    {614, kN, CreateControlRoutine<kIconButton>, Routine()},
    {605, kN, CreateControlRoutine<kCheckBox>, Routine()},
    {942, kN, CreateControlRoutine<kToggleButton>, Routine()},
    {627, kN, CreateControlRoutine<kThreeStateBox>, Routine()},
    {607, kN, CreateControlRoutine<kRadioButton>, Routine()},
    {622, kN, CreateControlRoutine<kRadioGroupStart>, Routine()},
    {606, kN, CreateControlRoutine<kEdit>, Routine()},
    {609, kN, CreateControlRoutine<kMultiLineEdit>, Routine()},
    {615, kN, CreateControlRoutine<kGroupBox>, Routine()},
    {616, kN, CreateControlRoutine<kListBox>, Routine()},
    {626, kN, CreateControlRoutine<kComboList>, Routine()},
    {618, kN, CreateControlRoutine<kDropDownList>, Routine()},
    {619, kN, CreateControlRoutine<kDropDownCombo>, Routine()},
    {617, kN, CreateControlRoutine<kStaticText, 0x180>, Routine()},
    {685, kN, CreateControlRoutine<kStaticText, 0x181>, Routine()},
    {709, kN, CreateControlRoutine<kStaticText, 0x182>, Routine()},
    {631, kN, CreateControlRoutine<kStaticIcon>, Routine()},
    {699, kN, CreateControlRoutine<kStaticPicture>, Routine()},
    {701, kN, CreateControlRoutine<kRichEdit>, Routine()},
    {769, kN, CreateControlRoutine<kPlainRichEdit>, Routine()},
    {774, kN, CreateControlRoutine<kProgressBar>, Routine()},
    {775, kN, CreateControlRoutine<kTrackbarHorizontal>, Routine()},
    {776, kN, CreateControlRoutine<kTrackbarVertical>, Routine()},
    {943, kN, CreateListViewRoutine, Routine()},
    {947, kN, CreateControlRoutine<kScrollBarHorizontal>, Routine()},
    {948, kN, CreateControlRoutine<kScrollBarVertical>, Routine()},
    {1012, kN, CreateControlRoutine<kTabControl>, Routine()},
    // number getters
    {593, kN, CurrentIndex, Routine()},
    {686, kN, SecondObject, Routine()},
    {612, kN, FocusObject, Routine()},
    {596, kN, ObjectX, Routine()},
    {597, kN, ObjectY, Routine()},
    {598, kN, ObjectWidth, Routine()},
    {599, kN, ObjectHeight, Routine()},
    {741, kN, ClientWidth, Routine()},
    {742, kN, ClientHeight, Routine()},
    {702, kN, FontHeight, Routine()},
    {707, kN, FontWidth, Routine()},
    {708, kN, FontAngle, Routine()},
    {710, kN, TextColour, Routine()},
    {711, kN, BackgroundColour, Routine()},
    {777, kN, Position, Routine()},
    {941, kN, Column, Routine()},
    {944, kN, ColumnWidth, Routine()},
    {946, kN, ColumnAlignment, Routine()},
    // text, icon, picture
    {600, kT, ObjectTextRoutine, Routine()},
    {630, kI, ObjectIconRoutine, Routine()},
    {700, kP, ObjectPictureRoutine, Routine()},
    // logic getters
    {604, kL, EventFlag, Routine()},
    {601, kL, FlagOf<&WindowObject::visible>, Routine()},
    {602, kL, Disabled, Routine()},
    {740, kL, MouseOverObject, Routine()},
    {611, kL, FlagOf<&WindowObject::checked>, Routine()},
    {628, kL, FlagOf<&WindowObject::indeterminate>, Routine()},
    {620, kL, FlagOf<&WindowObject::bold>, Routine()},
    {621, kL, FlagOf<&WindowObject::fixed>, Routine()},
    {703, kL, FlagOf<&WindowObject::italic>, Routine()},
    {704, kL, FlagOf<&WindowObject::underline>, Routine()},
    {705, kL, FlagOf<&WindowObject::strike_out>, Routine()},
    {706, kL, FlagOf<&WindowObject::serif>, Routine()},
    {242, kL, FlagOf<&WindowObject::frame>, Routine()},
    {243, kL, FlagOf<&WindowObject::frame_3d>, Routine()},
    {770, kL, FlagOf<&WindowObject::frame_sizeable>, Routine()},
    {749, kL, FlagOf<&WindowObject::always_on_top>, Routine()},
    {771, kL, WindowFlagState, Routine()},
    {772, kL, Maximised, Routine()},
    {773, kL, Minimised, Routine()},
    // setters
    {242, kC, FrameFlag<&WindowObject::frame>, Routine()},
    {243, kC, FrameFlag<&WindowObject::frame_3d>, Routine()},
    {770, kC, FrameFlag<&WindowObject::frame_sizeable>, Routine()},
    {749, kC, AlwaysOnTop, Routine()},
    {771, kC, WindowFlagCommand, Routine()},
    {772, kC, MaximiseCommand, Routine()},
    {773, kC, MinimiseCommand, Routine()},
    {611, kC, CheckedCommand, CheckedToggle},
    {628, kC, IndeterminateCommand, IndeterminateToggle},
    {612, kC, FocusCommand, Routine()},
    {620, kC, FontFlagCommand<&WindowObject::bold>, FontFlagToggle<&WindowObject::bold>},
    {621, kC, FontFlagCommand<&WindowObject::fixed>, FontFlagToggle<&WindowObject::fixed>},
    {703, kC, FontFlagCommand<&WindowObject::italic>, FontFlagToggle<&WindowObject::italic>},
    {704, kC, FontFlagCommand<&WindowObject::underline>,
     FontFlagToggle<&WindowObject::underline>},
    {705, kC, FontFlagCommand<&WindowObject::strike_out>,
     FontFlagToggle<&WindowObject::strike_out>},
    {706, kC, FontFlagCommand<&WindowObject::serif>, FontFlagToggle<&WindowObject::serif>},
    {702, kC, FontHeightCommand, Routine()},
    {707, kC, FontWidthCommand, Routine()},
    {708, kC, FontAngleCommand, Routine()},
    {710, kC, TextColourCommand, Routine()},
    {711, kC, BackgroundCommand, Routine()},
    {624, kC, AddItemCommand, Routine()},
    {625, kC, ClearItemsCommand, Routine()},
    {777, kC, PositionCommand, Routine()},
    {941, kC, ColumnCommand, Routine()},
    {944, kC, ColumnWidthCommand, Routine()},
    {946, kC, ColumnAlignmentCommand, Routine()},
    {630, kC, IconCommand, Routine()},
    {700, kC, PictureCommand, Routine()},
    {686, kC, SecondObjectCommand, Routine()},
};

}  // namespace

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it.
std::span<const RoutineBinding> WindowObjectBindings() { return kBindings; }

}  // namespace kolvo
