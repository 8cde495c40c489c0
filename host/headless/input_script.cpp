/*
 * Turns a line-based text script into input events and dialog answers, then plays the events as
 * window messages and polled device state. ParseInputScript cuts the text into lines and words,
 * hands each line to ParseAnswer or ParseEvent, and stops at the first bad one with its line
 * number. FromFileOrExit joins reading and parsing, and either returns a loaded player or ends the
 * process. Deliver walks the events in tick order through Post, which queues messages, updates
 * key, button, cursor and joystick state, or holds window-object actions for TakeControlEvents.
 * Key and mouse messages are built from the state earlier events left, so the order of events
 * decides their content.
 */
#include "host/headless/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kolvo {
namespace {

constexpr int kExitBadScript = 2;

// Key codes the script's keyboard state treats by side.
constexpr uint32_t kVkShift = 16, kVkControl = 17, kVkMenu = 18;
// Modifier state is kept under these one-sided codes; IsKeyDown works out the general codes 16, 17
// and 18 from them.
constexpr uint32_t kVkLeftShift = 160, kVkRightShift = 161;
constexpr uint32_t kVkLeftControl = 162, kVkRightControl = 163;
constexpr uint32_t kVkLeftMenu = 164, kVkRightMenu = 165;
constexpr uint32_t kVkF10 = 121;
// Shift is told apart by scan code, because neither Shift key carries the extended bit; for Ctrl
// and Alt that bit marks the right-hand key.
constexpr uint32_t kScanRightShift = 0x36;
constexpr uint32_t kExtendedBit = 0x100;  // in the 9-bit key data of the script

// The words are views into `line`, so the text behind it must outlive them, and RestAfter relies
// on their pointers lying inside the line. CR counts as a separator, which lets files with CRLF
// line ends parse like any other.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) ++k;
    const size_t start = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '\r') ++k;
    // Blanks at the end of the line leave start at line.size(), and no empty word may be added for
    // them.
    if (k > start) words.push_back(line.substr(start, k - start));
  }
  return words;
}

// Decimal or 0x hexadecimal, optionally negative, within [low, high].
std::optional<int64_t> ParseNumber(std::string_view word, int64_t low, int64_t high) {
  bool negative = false;
  // A lone "-" leaves an empty word, refused below; a second "-" fails as a non-digit.
  if (!word.empty() && word[0] == '-') {
    negative = true;
    word.remove_prefix(1);
  }
  int base = 10;
  // The length test needs a digit after the prefix: a bare "0x" stays decimal and is refused at
  // the x.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty()) return std::nullopt;
  // Checked before each digit: a number past the 64-bit range is refused,
  // never wrapped into a small one.
  constexpr uint64_t kLargest = static_cast<uint64_t>(INT64_MAX);
  uint64_t value = 0;
  for (char c : word) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    const auto d = static_cast<uint64_t>(digit);
    // Solved for value so that the test itself cannot overflow. In base 10 with value
    // 922337203685477580, the digit 7 still passes and gives INT64_MAX, while 8 lowers the limit
    // to 922337203685477579 and is refused.
    if (value > (kLargest - d) / static_cast<uint64_t>(base)) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + d;
  }
  // The value is at most INT64_MAX here, so negating it cannot overflow.
  const int64_t number = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  if (number < low || number > high) return std::nullopt;
  return number;
}

// The outcome of parsing one line. A default-made result is a success, which is why the parsers
// end with an empty brace return. A failure normally carries a message; only ParseControlEvent
// fails without one, to say that the name is not its own.
struct LineResult {
  bool ok = true;
  std::string message;
};

LineResult Fail(std::string message) { return {false, std::move(message)}; }

LineResult ParseButton(std::string_view word, ScriptEvent* event) {
  if (word == "left") {
    event->right = false;
  } else if (word == "right") {
    event->right = true;
  } else {
    return Fail("expected left or right, found \"" + std::string(word) + "\"");
  }
  return {};
}

LineResult ParsePoint(std::string_view x, std::string_view y, ScriptEvent* event) {
  // Client positions travel in signed 16-bit words.
  const std::optional<int64_t> px = ParseNumber(x, -32768, 32767);
  const std::optional<int64_t> py = ParseNumber(y, -32768, 32767);
  if (!px) return Fail("bad x position \"" + std::string(x) + "\"");
  if (!py) return Fail("bad y position \"" + std::string(y) + "\"");
  event->x = static_cast<int32_t>(*px);
  event->y = static_cast<int32_t>(*py);
  return {};
}

// Declared ahead because ParseEvent calls it before its definition.
LineResult ParseControlEvent(std::string_view name, const std::vector<std::string_view>& words,
                             ScriptEvent* event);

// Expects the tick in words[0] and "joystick" in words[1]. The joystick number goes into code,
// while x and y are reused for axis and position or for button and state, the form Post reads
// back.
LineResult ParseJoystick(const std::vector<std::string_view>& words, ScriptEvent* event) {
  constexpr const char* kUsage =
      "TICK joystick N plug|unplug, TICK joystick N axis x|y|z RAW or "
      "TICK joystick N button B down|up";
  // Four words are the shortest valid form, and the check must come before words[2] and words[3]
  // are read.
  if (words.size() < 4) return Fail(std::string("expected \"") + kUsage + "\"");
  const std::optional<int64_t> n = ParseNumber(words[2], 0, 3);
  if (!n) return Fail("bad joystick number \"" + std::string(words[2]) + "\" (0..3)");
  event->code = static_cast<uint32_t>(*n);
  const std::string_view what = words[3];
  if ((what == "plug" || what == "unplug") && words.size() == 4) {
    event->kind = what == "plug" ? ScriptEventKind::kJoystickPlug : ScriptEventKind::kJoystickUnplug;
    return {};
  }
  if (what == "axis" && words.size() == 6) {
    event->kind = ScriptEventKind::kJoystickAxis;
    const std::string_view axis = words[4];
    if (axis != "x" && axis != "y" && axis != "z") {
      return Fail("expected x, y or z, found \"" + std::string(axis) + "\"");
    }
    event->x = axis == "x" ? 0 : axis == "y" ? 1 : 2;
    const std::optional<int64_t> raw = ParseNumber(words[5], 0, 65535);
    if (!raw) return Fail("bad axis position \"" + std::string(words[5]) + "\" (0..65535)");
    event->y = static_cast<int32_t>(*raw);
    return {};
  }
  if (what == "button" && words.size() == 6) {
    event->kind = ScriptEventKind::kJoystickButton;
    const std::optional<int64_t> b = ParseNumber(words[4], 1, 4);
    if (!b) return Fail("bad joystick button \"" + std::string(words[4]) + "\" (1..4)");
    // The script counts buttons from 1, the event from 0, since Post uses the number as a bit
    // position: button 3 is stored as 2 and becomes the mask 4.
    event->x = static_cast<int32_t>(*b - 1);
    if (words[5] != "down" && words[5] != "up") {
      return Fail("expected down or up, found \"" + std::string(words[5]) + "\"");
    }
    event->y = words[5] == "down" ? 1 : 0;
    return {};
  }
  return Fail(std::string("expected \"") + kUsage + "\"");
}

// The rest of the line after `word`, without the spaces before it and the
// line end after it.
std::string RestAfter(std::string_view line, std::string_view word) {
  // The offset comes from pointer subtraction, so `word` must be a view into `line` itself, not a
  // copy. For "answer text  hi there" the word "text" starts at 7 and ends at 11, and the result
  // is "hi there" with its inner space kept.
  std::string_view rest = line.substr(static_cast<size_t>(word.data() + word.size() - line.data()));
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) {
    rest.remove_suffix(1);
  }
  return std::string(rest);
}

// Gets the line with its comment already cut off, so a # ends an answer's text, unlike the text of
// a type line. Taking the text from the line rather than from the words keeps the spacing inside
// it.
LineResult ParseAnswer(std::string_view line, const std::vector<std::string_view>& words,
                       DialogAnswer* answer) {
  constexpr const char* kUsage =
      "expected \"answer N\", \"answer text TEXT\", \"answer file PATH\", \"answer print\" "
      "or \"answer cancel\"";
  if (words.size() < 2) return Fail(kUsage);
  const std::string_view kind = words[1];
  if (kind == "text" || kind == "file") {
    answer->kind = kind == "text" ? DialogAnswerKind::kText : DialogAnswerKind::kFile;
    answer->text = RestAfter(line, words[1]);
    // An empty text is a valid answer, an empty path is not.
    if (kind == "file" && answer->text.empty()) return Fail("\"answer file\" needs a path");
    return {};
  }
  // The remaining forms are exactly two words long, so anything after them is an error rather than
  // ignored.
  if (words.size() != 2) return Fail(kUsage);
  if (kind == "print") {
    answer->kind = DialogAnswerKind::kPrint;
    return {};
  }
  if (kind == "cancel") {
    answer->kind = DialogAnswerKind::kCancel;
    return {};
  }
  const std::optional<int64_t> button = ParseNumber(kind, 1, 7);
  if (!button) return Fail("bad answer \"" + std::string(kind) + "\" (1..7, text, file, print, cancel)");
  answer->kind = DialogAnswerKind::kButton;
  answer->button = static_cast<int>(*button);
  return {};
}

// Needs at least one word, which ParseInputScript ensures by skipping blank lines. The event may
// be partly filled when this fails, and the caller then drops it.
LineResult ParseEvent(const std::vector<std::string_view>& words, ScriptEvent* event) {
  const std::optional<int64_t> tick = ParseNumber(words[0], 0, INT64_MAX / 2);
  if (!tick) return Fail("bad tick \"" + std::string(words[0]) + "\"");
  event->tick = static_cast<uint64_t>(*tick);
  if (words.size() < 2) return Fail("missing event after the tick");
  const std::string_view name = words[1];
  // Cannot wrap below zero, as a line with fewer than two words has already been refused.
  const size_t args = words.size() - 2;

  // Checks only the number of arguments. Each branch must call it before it indexes words[2] and
  // beyond.
  auto expect = [&](size_t low, size_t high, const char* usage) -> LineResult {
    if (args < low || args > high) return Fail(std::string("expected \"") + usage + "\"");
    return {};
  };

  if (name == "keydown" || name == "keyup") {
    event->kind = name == "keydown" ? ScriptEventKind::kKeyDown : ScriptEventKind::kKeyUp;
    if (LineResult r = expect(1, 2, "TICK keydown|keyup VK [SCAN]"); !r.ok) return r;
    const std::optional<int64_t> vk = ParseNumber(words[2], 1, 254);
    if (!vk) return Fail("bad virtual-key code \"" + std::string(words[2]) + "\" (1..254)");
    event->code = static_cast<uint32_t>(*vk);
    if (args == 2) {
      // Nine bits: the low eight are the scan code and 0x100 is the extended flag, so 0x14D means
      // scan code 0x4D on an extended key.
      const std::optional<int64_t> scan = ParseNumber(words[3], 0, 0x1FF);
      if (!scan) return Fail("bad scan code \"" + std::string(words[3]) + "\" (0..0x1FF)");
      event->key_data = static_cast<uint32_t>(*scan);
    } else {
      event->key_data = DefaultKeyData(event->code);
    }
    return {};
  }
  if (name == "char") {
    event->kind = ScriptEventKind::kChar;
    if (LineResult r = expect(1, 1, "TICK char CODE"); !r.ok) return r;
    const std::optional<int64_t> code = ParseNumber(words[2], 0, 255);
    if (!code) return Fail("bad character code \"" + std::string(words[2]) + "\" (0..255)");
    event->code = static_cast<uint32_t>(*code);
    return {};
  }
  if (name == "mousemove") {
    event->kind = ScriptEventKind::kMouseMove;
    if (LineResult r = expect(2, 2, "TICK mousemove X Y"); !r.ok) return r;
    return ParsePoint(words[2], words[3], event);
  }
  if (name == "mousedown" || name == "mouseup" || name == "dblclick") {
    event->kind = name == "mousedown" ? ScriptEventKind::kMouseDown
                  : name == "mouseup" ? ScriptEventKind::kMouseUp
                                      : ScriptEventKind::kDoubleClick;
    if (LineResult r = expect(3, 3, "TICK mousedown|mouseup|dblclick left|right X Y"); !r.ok) {
      return r;
    }
    if (LineResult r = ParseButton(words[2], event); !r.ok) return r;
    return ParsePoint(words[3], words[4], event);
  }
  // Only the bare form means the main window. "100 close 5" falls through to ParseControlEvent,
  // whose table also has "close", and becomes an action on object 5.
  if (name == "close" && args == 0) {
    event->kind = ScriptEventKind::kClose;
    return {};
  }
  // Three outcomes are told apart here: success, a window-object line with a mistake in it, which
  // is reported, and a name it doesn't know, marked by the empty message, which goes on to the
  // joystick test.
  if (LineResult r = ParseControlEvent(name, words, event); r.ok || !r.message.empty()) {
    return r;
  }
  if (name == "joystick") return ParseJoystick(words, event);
  return Fail("unknown event \"" + std::string(name) + "\"");
}

// Window-object lines; a message-free failure means the name is none of them.
LineResult ParseControlEvent(std::string_view name, const std::vector<std::string_view>& words,
                             ScriptEvent* event) {
  static constexpr struct {
    const char* name;
    ControlAction action;
  } kActions[] = {{"click", ControlAction::kClick},   {"type", ControlAction::kType},
                  {"select", ControlAction::kSelect}, {"check", ControlAction::kCheck},
                  {"scroll", ControlAction::kScroll}, {"focus", ControlAction::kFocus},
                  {"close", ControlAction::kClose}};
  const auto* found = std::find_if(std::begin(kActions), std::end(kActions),
                                   [&](const auto& a) { return name == a.name; });
  // Leaves the event untouched, so the caller can go on to try other kinds.
  if (found == std::end(kActions)) return LineResult{false, ""};
  event->kind = ScriptEventKind::kControl;
  event->action = found->action;
  const size_t args = words.size() - 2;
  if (args < 1) return Fail("expected the window object after \"" + std::string(name) + "\"");
  const std::optional<int64_t> object = ParseNumber(words[2], 0, INT32_MAX);
  // Tested before the general object check so that the message can name both valid forms of close.
  if (found->action == ControlAction::kClose && (!object || args != 1)) {
    return Fail("expected \"TICK close\" or \"TICK close OBJ\"");
  }
  if (!object) return Fail("bad window object \"" + std::string(words[2]) + "\"");
  event->object = static_cast<int32_t>(*object);
  switch (found->action) {
    case ControlAction::kClick:
    case ControlAction::kFocus:
    case ControlAction::kClose:
      if (args != 1) return Fail("expected \"TICK " + std::string(name) + " OBJ\"");
      return {};
    // Further words are not counted, and none at all is valid too: ParseInputScript fills in the
    // text later, and it may be empty.
    case ControlAction::kType:
      return {};  // the text is the rest of the raw line
    case ControlAction::kSelect: {
      if (args != 2) return Fail("expected \"TICK select OBJ N\"");
      const std::optional<int64_t> n = ParseNumber(words[3], 0, INT32_MAX);
      if (!n) return Fail("bad item number \"" + std::string(words[3]) + "\"");
      event->number = static_cast<int32_t>(*n);
      return {};
    }
    case ControlAction::kCheck: {
      if (args != 2) return Fail("expected \"TICK check OBJ 0|1|2\"");
      const std::optional<int64_t> n = ParseNumber(words[3], 0, 2);
      if (!n) return Fail("bad check state \"" + std::string(words[3]) + "\" (0, 1 or 2)");
      event->number = static_cast<int32_t>(*n);
      return {};
    }
    case ControlAction::kScroll: {
      // The numbers are sent on as they stand and have a gap: no word gives 5.
      static constexpr struct {
        const char* name;
        uint32_t code;
      } kCodes[] = {{"lineup", 0}, {"linedown", 1}, {"pageup", 2}, {"pagedown", 3},
                    {"thumb", 4},  {"top", 6},      {"bottom", 7}};
      const char* usage =
          "expected \"TICK scroll OBJ lineup|linedown|pageup|pagedown|top|bottom|thumb POS\"";
      if (args < 2) return Fail(usage);
      const auto* code = std::find_if(std::begin(kCodes), std::end(kCodes),
                                      [&](const auto& c) { return words[3] == c.name; });
      if (code == std::end(kCodes)) return Fail(usage);
      event->scroll_code = code->code;
      const bool thumb = code->code == 4;
      // Thumb must have a position and the other words must not. "5 scroll 3 thumb 40" has three
      // arguments after the name, "5 scroll 3 top" has two.
      if (args != (thumb ? 3u : 2u)) return Fail(usage);
      if (thumb) {
        const std::optional<int64_t> pos = ParseNumber(words[4], 0, 32767);
        if (!pos) return Fail("bad thumb position \"" + std::string(words[4]) + "\"");
        event->number = static_cast<int32_t>(*pos);
      }
      return {};
    }
  }
  return {};
}

// The text of a type line: everything after the object's word, one
// separating space or tab dropped, a CR at the end too.
std::string TypedText(std::string_view raw) {
  // Works on the raw line, because splitting into words would lose the user's spacing. The loop
  // steps over three words: the tick, "type" and the object.
  size_t k = 0;
  for (int word = 0; word < 3; ++word) {
    while (k < raw.size() && (raw[k] == ' ' || raw[k] == '\t')) ++k;
    while (k < raw.size() && raw[k] != ' ' && raw[k] != '\t') ++k;
  }
  // Drops just one separator, so further blanks belong to the text: "5 type 3", two spaces and
  // "a#b" gives " a#b" with one leading space.
  if (k < raw.size()) ++k;
  std::string_view text = raw.substr(std::min(k, raw.size()));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return std::string(text);
}

// Packs a position as mouse messages carry it, x in the low 16 bits and y in the next 16. Going
// through unsigned and masking keeps a negative x from spilling into y: (-1, 2) gives 0x0002FFFF.
intptr_t PointData(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                               ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

}  // namespace

// The words match those in ParseControlEvent's table, which is kept separately, so a new action
// has to be added in both places.
const char* ControlActionName(ControlAction action) {
  switch (action) {
    case ControlAction::kClick: return "click";
    case ControlAction::kType: return "type";
    case ControlAction::kSelect: return "select";
    case ControlAction::kCheck: return "check";
    case ControlAction::kScroll: return "scroll";
    case ControlAction::kFocus: return "focus";
    case ControlAction::kClose: return "close";
  }
  return "";
}

// Returns the same 9-bit form as a written SCAN. The general codes 16, 17 and 18 get the left-hand
// key's data, so "keydown 17" without a SCAN acts as the left Ctrl in Post.
uint32_t DefaultKeyData(uint32_t vk) {
  // Scan code set 1 of a standard keyboard; the cursor block is extended.
  static constexpr struct {
    uint8_t vk;
    uint16_t data;
  } kKeys[] = {
      {8, 0x0E},    {9, 0x0F},    {13, 0x1C},   {16, 0x2A},   {17, 0x1D},   {18, 0x38},
      {19, 0x45},   {20, 0x3A},   {27, 0x01},   {32, 0x39},   {33, 0x149},  {34, 0x151},
      {35, 0x14F},  {36, 0x147},  {37, 0x14B},  {38, 0x148},  {39, 0x14D},  {40, 0x150},
      {45, 0x152},  {46, 0x153},  {48, 0x0B},   {49, 0x02},   {50, 0x03},   {51, 0x04},
      {52, 0x05},   {53, 0x06},   {54, 0x07},   {55, 0x08},   {56, 0x09},   {57, 0x0A},
      {65, 0x1E},   {66, 0x30},   {67, 0x2E},   {68, 0x20},   {69, 0x12},   {70, 0x21},
      {71, 0x22},   {72, 0x23},   {73, 0x17},   {74, 0x24},   {75, 0x25},   {76, 0x26},
      {77, 0x32},   {78, 0x31},   {79, 0x18},   {80, 0x19},   {81, 0x10},   {82, 0x13},
      {83, 0x1F},   {84, 0x14},   {85, 0x16},   {86, 0x2F},   {87, 0x11},   {88, 0x2D},
      {89, 0x15},   {90, 0x2C},   {96, 0x52},   {97, 0x4F},   {98, 0x50},   {99, 0x51},
      {100, 0x4B},  {101, 0x4C},  {102, 0x4D},  {103, 0x47},  {104, 0x48},  {105, 0x49},
      {106, 0x37},  {107, 0x4E},  {109, 0x4A},  {110, 0x53},  {111, 0x135}, {112, 0x3B},
      {113, 0x3C},  {114, 0x3D},  {115, 0x3E},  {116, 0x3F},  {117, 0x40},  {118, 0x41},
      {119, 0x42},  {120, 0x43},  {121, 0x44},  {122, 0x57},  {123, 0x58},  {144, 0x45},
      {145, 0x46},  {160, 0x2A},  {161, 0x36},  {162, 0x1D},  {163, 0x11D}, {164, 0x38},
      {165, 0x138}, {186, 0x27},  {187, 0x0D},  {188, 0x33},  {189, 0x0C},  {190, 0x34},
      {191, 0x35},  {192, 0x29},  {219, 0x1A},  {220, 0x2B},  {221, 0x1B},  {222, 0x28},
  };
  for (const auto& key : kKeys) {
    if (key.vk == vk) return key.data;
  }
  // A key outside the table is still accepted; its message then carries scan code 0.
  return 0;
}

bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>* events,
                      std::string* error) {
  // Answer lines are still parsed and a bad one still fails the script; the good ones are just not
  // kept.
  return ParseInputScript(text, events, nullptr, error);
}

// On a bad line `events` is emptied, so a caller never gets the first half of a script. `error` is
// written only on failure.
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>* events,
                      std::vector<DialogAnswer>* answers, std::string* error) {
  events->clear();
  if (answers != nullptr) answers->clear();
  uint64_t last_tick = 0;
  int line_number = 0;
  size_t position = 0;
  // The test is <= so that an empty last line counts as a line too; it has no words and is
  // skipped. An empty text is therefore a valid script without events. After the last line,
  // position is text.size() + 1, which ends the loop.
  while (position <= text.size()) {
    size_t end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(position, end - position);
    // Kept from before the comment is cut, since the text of a type line may itself contain a #.
    const std::string_view raw_line = line;
    position = end + 1;
    // Counts blank and comment lines as well, so the number matches the one a text editor shows.
    ++line_number;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    // Answer lines have no tick, so they may stand anywhere and take no part in the check of the
    // tick order.
    if (words[0] == "answer") {
      DialogAnswer answer;
      const LineResult answered = ParseAnswer(line, words, &answer);
      if (!answered.ok) {
        *error = "line " + std::to_string(line_number) + ": " + answered.message;
        events->clear();
        return false;
      }
      if (answers != nullptr) answers->push_back(std::move(answer));
      continue;
    }
    ScriptEvent event;
    LineResult result = ParseEvent(words, &event);
    // Equal ticks are allowed and keep their order in the file. Deliver stops at the first event
    // that is still to come, so a smaller tick after a larger one would be delivered late.
    if (result.ok && event.tick < last_tick) {
      result = Fail("tick " + std::to_string(event.tick) + " comes after tick " +
                    std::to_string(last_tick));
    }
    if (!result.ok) {
      *error = "line " + std::to_string(line_number) + ": " + result.message;
      events->clear();
      return false;
    }
    last_tick = event.tick;
    event.line = line_number;
    if (event.kind == ScriptEventKind::kControl && event.action == ControlAction::kType) {
      event.text = TypedText(raw_line);
    }
    events->push_back(event);
  }
  return true;
}

namespace {

// Reads the whole script from a regular file or a pipe, at most
// kMaxInputScriptBytes; anything else (a directory, a device) is refused
// before a byte is read. On failure: false and the reason.
bool ReadScriptFile(const std::string& path, std::string* contents, std::string* reason) {
  // A named pipe is opened blocking, which waits for its writer; anything
  // else without blocking, so that a device cannot hold the open. (Opening
  // a pipe without blocking first would let a quick writer come and go
  // before a second, blocking open, which would then wait for ever.)
  struct stat named {};
  const bool fifo = stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (fifo ? 0 : O_NONBLOCK));
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  struct stat info {};
  // Type and size are asked of the open descriptor, so they describe the very file that is read,
  // whatever the path named at the earlier stat.
  bool ok = fstat(fd, &info) == 0;
  if (!ok) {
    *reason = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    *reason = "it is a directory";
    ok = false;
  } else if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    *reason = "not a regular file or a pipe";
    ok = false;
  } else if (S_ISREG(info.st_mode) && info.st_size > kMaxInputScriptBytes) {
    *reason = "larger than " + std::to_string(kMaxInputScriptBytes / (1024 * 1024)) + " MiB";
    ok = false;
  }
  if (ok) {
    // The flag was needed only for the open; the reads below are meant to wait for data.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      // A signal interrupted the read before any data came, which is no failure, so it is tried
      // again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        *reason = std::strerror(errno);
        ok = false;
        break;
      }
      // Zero means the end of the file, or for a pipe that its writers have closed it.
      if (got == 0) break;
      // Counted again while reading, because a pipe has no size to check beforehand and a file can
      // grow after fstat. The total includes whatever `contents` held, so it has to be passed in
      // empty.
      if (contents->size() + static_cast<size_t>(got) > static_cast<size_t>(kMaxInputScriptBytes)) {
        *reason = "larger than " + std::to_string(kMaxInputScriptBytes / (1024 * 1024)) + " MiB";
        ok = false;
        break;
      }
      contents->append(buffer, static_cast<size_t>(got));
    }
  }
  // Reached on success and on each failure after the open. The reason is already stored as text,
  // so it no longer matters if close changes errno.
  close(fd);
  return ok;
}

}  // namespace

ScriptedInput ScriptedInput::FromFileOrExit(const std::string& path) {
  if (path.empty()) return ScriptedInput();
  std::string contents;
  std::string reason;
  std::string message;
  std::vector<ScriptEvent> events;
  std::vector<DialogAnswer> answers;
  if (!ReadScriptFile(path, &contents, &reason)) {
    message = "cannot read the input script " + path + ": " + reason;
  } else if (!ParseInputScript(contents, &events, &answers, &message)) {
    message = "input script " + path + ", " + message;
  } else {
    return ScriptedInput(std::move(events), std::move(answers));
  }
  std::fprintf(stderr, "kolvo: %s\n", message.c_str());
  // _exit does not flush the standard streams, so output still buffered would be lost without
  // this.
  std::fflush(nullptr);
  _exit(kExitBadScript);
}

// Relies on events_ being sorted by tick. If the clock jumps from 3 to 10, the events of ticks 4
// to 10 are posted together in script order. Because next_ only moves forward, a second call with
// the same tick posts nothing.
void ScriptedInput::Deliver(uint64_t tick, MessageQueue& queue) {
  while (next_ < events_.size() && events_[next_].tick <= tick) Post(events_[next_++], queue);
}

// The general modifier codes are down when either side is. A code of 256 or more reads as not down
// instead of indexing past the array.
bool ScriptedInput::IsKeyDown(uint32_t vk) const {
  if (vk == kVkShift) return down_[kVkLeftShift] || down_[kVkRightShift];
  if (vk == kVkControl) return down_[kVkLeftControl] || down_[kVkRightControl];
  if (vk == kVkMenu) return down_[kVkLeftMenu] || down_[kVkRightMenu];
  return vk < 256 && down_[vk];
}

// Toggle state is kept for each key code, not only for lock keys; Post flips it on a fresh press.
bool ScriptedInput::IsKeyToggled(uint32_t vk) const { return vk < 256 && toggled_[vk]; }

void ScriptedInput::SetKeyToggled(uint32_t vk, bool on) {
  if (vk < 256) toggled_[vk] = on;
}

// Gives the state at the time of the call, so Post has to update the button flags first.
uintptr_t ScriptedInput::ButtonBits() const {
  return (left_button_ ? MK_LBUTTON : 0) | (right_button_ ? MK_RBUTTON : 0);
}

// Hands out each answer once, in script order, whatever kind of dialog asks.
std::optional<DialogAnswer> ScriptedInput::NextAnswer() {
  if (next_answer_ >= answers_.size()) return std::nullopt;
  return answers_[next_answer_++];
}

// Changes the state when the message is queued, not when it is taken out, so the key and cursor
// queries can run ahead of messages still waiting.
void ScriptedInput::Post(const ScriptEvent& event, MessageQueue& queue) {
  switch (event.kind) {
    case ScriptEventKind::kKeyDown:
    case ScriptEventKind::kKeyUp: {
      const bool press = event.kind == ScriptEventKind::kKeyDown;
      // The parser keeps key codes below 256; the mask lets the compiler see it.
      const uint32_t vk = event.code & 0xFF;
      const bool extended = (event.key_data & kExtendedBit) != 0;
      // The one-sided code of a modifier, which the state is kept by.
      uint32_t sided = vk;
      if (vk == kVkShift) {
        sided = (event.key_data & 0xFF) == kScanRightShift ? kVkRightShift : kVkLeftShift;
      } else if (vk == kVkControl) {
        sided = extended ? kVkRightControl : kVkLeftControl;
      } else if (vk == kVkMenu) {
        sided = extended ? kVkRightMenu : kVkLeftMenu;
      }
      // These three are read before down_ changes, so they describe the keyboard just before this
      // event. Read later, was_down would simply repeat `press`.
      const bool was_down = down_[sided];
      const bool alt_held = IsKeyDown(kVkMenu);
      const bool ctrl_held = IsKeyDown(kVkControl);
      // Flips only on the change from up to down, so a repeated keydown, which acts as
      // auto-repeat, does not flip the toggle back.
      if (press && !was_down) {
        toggled_[vk] = !toggled_[vk];
        if (sided != vk) toggled_[sided] = !toggled_[sided];
      }
      down_[sided] = press;
      // Must follow the write above, as IsKeyDown reads the one-sided entries. Letting go of the
      // left Shift while the right is held leaves the general entry down.
      if (sided != vk) down_[vk] = IsKeyDown(vk);
      // Alt, F10 and keys pressed with Alt alone are system keys.
      const bool system =
          vk == kVkMenu || vk == kVkF10 || (alt_held && !ctrl_held);
      // The lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
      // bit 30 for a key that was already down and bit 31 for a release. For the A key, scan code
      // 0x1E, a first press gives 0x001E0001, a repeat 0x401E0001 and a release 0xC01E0001.
      intptr_t data = 1 | (static_cast<intptr_t>(event.key_data & 0xFF) << 16);
      if (extended) data |= kKeyDataExtended;
      if (press) {
        if (was_down) data |= intptr_t{1} << 30;
      } else {
        data |= (intptr_t{1} << 30) | (intptr_t{1} << 31);
      }
      const uint32_t kind = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                  : (system ? WM_SYSKEYUP : WM_KEYUP);
      // Carries the code the script wrote, not the one-sided one: "keydown 16" arrives as 16
      // although its state is kept under 160 or 161.
      queue.Post(HostMessage{kNoWindow, kind, vk, data});
      break;
    }
    case ScriptEventKind::kChar:
      // Characters come only from char lines; the keydown case above posts none of its own.
      queue.Post(HostMessage{kNoWindow, WM_CHAR, event.code, 1});
      break;
    case ScriptEventKind::kMouseMove:
    case ScriptEventKind::kMouseDown:
    case ScriptEventKind::kMouseUp:
    case ScriptEventKind::kDoubleClick: {
      cursor_ = ClientPoint{event.x, event.y};
      uint32_t kind = WM_MOUSEMOVE;
      if (event.kind == ScriptEventKind::kMouseDown) {
        kind = event.right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
      } else if (event.kind == ScriptEventKind::kMouseUp) {
        kind = event.right ? WM_RBUTTONUP : WM_LBUTTONUP;
      } else if (event.kind == ScriptEventKind::kDoubleClick) {
        kind = event.right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
      }
      // A double click counts as a press, so the button stays held until a mouseup line lets it
      // go.
      const bool pressed = event.kind == ScriptEventKind::kMouseDown ||
                           event.kind == ScriptEventKind::kDoubleClick;
      // A move leaves both buttons as they are, so a move between mousedown and mouseup carries
      // the held button, as in a drag.
      if (event.kind != ScriptEventKind::kMouseMove) {
        (event.right ? right_button_ : left_button_) = pressed;
      }
      // The window is asked for its cursor before each mouse message.
      constexpr intptr_t kHitClient = 1;
      // The low word is the hit-test code and the high word the mouse message that follows: for
      // WM_LBUTTONDOWN, 0x0201, this gives 0x02010001.
      queue.Post(HostMessage{kNoWindow, WM_SETCURSOR, 0,
                             kHitClient | (static_cast<intptr_t>(kind) << 16)});
      // ButtonBits already includes this event, so a left press carries MK_LBUTTON and its release
      // does not.
      queue.Post(HostMessage{kNoWindow, kind, ButtonBits(), PointData(event.x, event.y)});
      break;
    }
    case ScriptEventKind::kClose:
      queue.Post(HostMessage{kNoWindow, WM_CLOSE, 0, 0});
      break;
    case ScriptEventKind::kControl:
      // Not a queue message: a copy waits here until TakeControlEvents hands over the whole list
      // and empties it.
      held_.push_back(event);
      break;
    // Joysticks are polled, not messages: the state changes at the tick.
    case ScriptEventKind::kJoystickPlug:
      joysticks_[event.code].plugged = true;
      break;
    case ScriptEventKind::kJoystickUnplug:
      // A fresh value clears the buttons and centres the axes as well as the plugged flag, so
      // nothing from before is left when the joystick is plugged in again.
      joysticks_[event.code] = ScriptedJoystick{};
      break;
    case ScriptEventKind::kJoystickAxis:
      // Indexes without a check, relying on the parser's ranges of 0..3 for the joystick and 0..2
      // for the axis.
      joysticks_[event.code].axis[event.x] = static_cast<uint32_t>(event.y);
      break;
    case ScriptEventKind::kJoystickButton: {
      const uint32_t bit = 1u << event.x;
      uint32_t& buttons = joysticks_[event.code].buttons;
      // Sets or clears just this button's bit, so the others keep their state and a repeated down
      // or up changes nothing.
      buttons = event.y != 0 ? (buttons | bit) : (buttons & ~bit);
      break;
    }
  }
}

}  // namespace kolvo
