#pragma once
// Scripted user input for the headless host (the launcher's --input FILE).
// One event a line, `#` starts a comment, blank lines are ignored:
//
//   TICK keydown VK [SCAN]       a key goes down (VK: virtual-key code)
//   TICK keyup VK [SCAN]         and up again
//   TICK char CODE               a typed character (0..255, code page byte)
//   TICK mousemove X Y           the cursor moves
//   TICK mousedown left|right X Y
//   TICK mouseup left|right X Y
//   TICK dblclick left|right X Y
//   TICK close                   the user closes the main window
//   TICK close OBJ               the user closes dialog window OBJ
//   TICK click OBJ               window object OBJ (its index) is clicked
//   TICK type OBJ TEXT           the rest of the line (UTF-8) replaces its text
//   TICK select OBJ N            item, tab or list-view row N is selected
//   TICK check OBJ 0|1|2         the check state is set by the user
//   TICK scroll OBJ lineup|linedown|pageup|pagedown|top|bottom|thumb POS
//   TICK focus OBJ               the object gets the keyboard focus
//
// The window-object lines act when their tick comes, on the object as it
// is then; one for an object that does not exist or does not take that
// action ends the run with exit code 2 and names the line.
//   TICK joystick N plug|unplug  joystick N (0..3) comes or goes
//   TICK joystick N axis x|y|z RAW   a raw axis position (0..65535)
//   TICK joystick N button B down|up (B: 1..4)
//
// Lines without a tick answer the dialogs the program opens, in order:
//
//   answer N                     a message box's answer (1 OK ... 7 No)
//   answer text TEXT             the input dialog's text (the rest of the line)
//   answer file PATH             an open or save dialog's file
//   answer print                 the print dialog's OK
//   answer cancel                cancels whatever dialog comes
//
// Numbers are decimal or 0x hexadecimal. TICK counts timer ticks from 0 and
// never decreases from one line to the next; the events of tick T reach the
// queue when the virtual clock reaches T (tick 0: at once), ahead of that
// tick's timer message, so the first pump of the tick delivers them. X and Y
// are client pixels from the top-left corner. SCAN is the key data's bits
// 16..24: the scan code, plus 0x100 for an extended key; without it the
// usual scan code of the key is taken (the cursor block and the right-hand
// Ctrl and Alt as extended keys need SCAN, except the arrows, Insert,
// Delete, Home, End, Page Up and Page Down, which default to the cursor
// block, not the keypad).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/headless/message_queue.h"
#include "host/host.h"

namespace kolvo {

enum class ScriptEventKind : uint8_t {
  kKeyDown,
  kKeyUp,
  kChar,
  kMouseMove,
  kMouseDown,
  kMouseUp,
  kDoubleClick,
  kClose,
  kControl,  // a user action on a window object
  kJoystickPlug,
  kJoystickUnplug,
  kJoystickAxis,
  kJoystickButton,
};

enum class ControlAction : uint8_t { kClick, kType, kSelect, kCheck, kScroll, kFocus, kClose };

struct ScriptEvent {
  uint64_t tick = 0;
  ScriptEventKind kind = ScriptEventKind::kClose;
  uint32_t code = 0;      // virtual key or character
  uint32_t key_data = 0;  // scan code and extended flag, bits 16..24 of lParam
  bool right = false;     // the right mouse button
  int32_t x = 0;   // joysticks: the axis (0..2) or the button (0..3)
  int32_t y = 0;   // joysticks: the raw position, or 1 for a button down
  // kControl: the action, the object's index, N, 0|1|2, the scroll code or
  // position, the typed text, and the script line for the message.
  ControlAction action = ControlAction::kClick;
  int32_t object = 0;
  int32_t number = 0;
  uint32_t scroll_code = 0;
  std::string text{};
  int line = 0;
};

// A scripted joystick: missing until plugged; a plugged one starts centred
// with its axes on 0..65535.
struct ScriptedJoystick {
  bool plugged = false;
  uint32_t axis[3] = {32768, 32768, 32768};
  uint32_t buttons = 0;
};

// What the user answers the next dialog.
enum class DialogAnswerKind : uint8_t { kButton, kText, kFile, kPrint, kCancel };
struct DialogAnswer {
  DialogAnswerKind kind = DialogAnswerKind::kCancel;
  int button = 0;
  std::string text;  // UTF-8
};

// The largest script read: far beyond any scripted run, small enough that
// a wrong path cannot fill the memory.
constexpr int64_t kMaxInputScriptBytes = int64_t{64} * 1024 * 1024;

// The words of an action line, for messages.
const char* ControlActionName(ControlAction action);

// Parses a whole script. On the first bad line: false, and `error` says
// "line N: what is wrong".
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>* events,
                      std::string* error);
// The same, keeping the dialog answers too.
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>* events,
                      std::vector<DialogAnswer>* answers, std::string* error);

// The usual key data of a virtual key without a SCAN (scan code set 1).
uint32_t DefaultKeyData(uint32_t virtual_key);

// Plays a script into a message queue as virtual time passes, and keeps the
// keyboard and cursor state the events leave behind.
class ScriptedInput {
 public:
  ScriptedInput() = default;
  explicit ScriptedInput(std::vector<ScriptEvent> events, std::vector<DialogAnswer> answers = {})
      : events_(std::move(events)), answers_(std::move(answers)) {}

  // Reads and parses the file (a regular file or a pipe, at most
  // kMaxInputScriptBytes); an empty path gives no events. A file that
  // cannot be read, a directory or device, a larger file or a bad line: the message on standard error, then the
  // process ends with exit code 2 (a usage error), before anything runs.
  static ScriptedInput FromFileOrExit(const std::string& path);

  // Posts every event of ticks up to `tick` not posted yet.
  void Deliver(uint64_t tick, MessageQueue& queue);
  bool Finished() const { return next_ >= events_.size(); }
  // The next unused dialog answer, if any is left.
  std::optional<DialogAnswer> NextAnswer();
  // The window-object actions delivered and not yet taken, in order.
  std::vector<ScriptEvent> TakeControlEvents() { return std::exchange(held_, {}); }

  bool IsKeyDown(uint32_t virtual_key) const;
  bool IsKeyToggled(uint32_t virtual_key) const;
  void SetKeyToggled(uint32_t virtual_key, bool on);
  ClientPoint CursorPosition() const { return cursor_; }
  void SetCursorPosition(ClientPoint position) { cursor_ = position; }
  const ScriptedJoystick& Joystick(int index) const { return joysticks_[index]; }

 private:
  void Post(const ScriptEvent& event, MessageQueue& queue);
  uintptr_t ButtonBits() const;

  std::vector<ScriptEvent> events_;
  std::vector<ScriptEvent> held_;
  size_t next_ = 0;
  std::vector<DialogAnswer> answers_;
  size_t next_answer_ = 0;
  bool down_[256] = {};
  bool toggled_[256] = {};
  bool left_button_ = false;
  bool right_button_ = false;
  ClientPoint cursor_;
  ScriptedJoystick joysticks_[4];
};

}  // namespace kolvo
