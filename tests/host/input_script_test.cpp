/*
 * Follows an input script from text to delivered messages: parsing and its errors, the order and
 * contents of what HeadlessHost hands out, key state inside ScriptedInput, and the launcher's exit
 * codes. The parser tests work on strings alone. The delivery test writes a script file, lets the
 * host load it and drains every message up to the quit. The key test skips both parser and host
 * and drives a ScriptedInput and a MessageQueue by hand, one tick at a time. The last test runs
 * the built launcher as a separate process.
 */
#include "host/headless/input_script.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"

namespace kolvo {
namespace {

std::string WriteFile(const std::string& name, const std::string& text) {
  // Unique per process: ctest runs the cases of this file side by side.
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
  // The unnamed stream closes at the end of this statement, so the text is on disk before a caller
  // gets the path. Binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(InputScriptTest, ReadsEveryKindOfEvent) {
  // Mixes in what the parser has to tolerate: leading blanks, a blank line, a comment after an
  // event, a carriage return, and a last line without a line end.
  const std::string text =
      "# a comment line\n"
      "0 keydown 65\n"
      "  3 keyup 0x41 0x11E   # with a scan code\r\n"
      "\n"
      "3 char 97\n"
      "5 mousemove 10 20\n"
      "5 mousedown left 10 20\n"
      "6 mouseup right -3 40\n"
      "7 dblclick left 0 0\n"
      "9 close";
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, &events, &error)) << error;
  struct Expected {
    uint64_t tick;
    ScriptEventKind kind;
    uint32_t code, key_data;
    bool right;
    int32_t x, y;
  };
  // A key line without a scan code gets the key's default, 0x1E for key 65; the keyup line gives
  // 0x11E itself and keeps it.
  const Expected expected[] = {
      {0, ScriptEventKind::kKeyDown, 65, 0x1E, false, 0, 0},
      {3, ScriptEventKind::kKeyUp, 65, 0x11E, false, 0, 0},
      {3, ScriptEventKind::kChar, 97, 0, false, 0, 0},
      {5, ScriptEventKind::kMouseMove, 0, 0, false, 10, 20},
      {5, ScriptEventKind::kMouseDown, 0, 0, false, 10, 20},
      {6, ScriptEventKind::kMouseUp, 0, 0, true, -3, 40},
      {7, ScriptEventKind::kDoubleClick, 0, 0, false, 0, 0},
      {9, ScriptEventKind::kClose, 0, 0, false, 0, 0},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t k = 0; k < events.size(); ++k) {
    EXPECT_EQ(events[k].tick, expected[k].tick) << k;
    EXPECT_EQ(events[k].kind, expected[k].kind) << k;
    EXPECT_EQ(events[k].code, expected[k].code) << k;
    EXPECT_EQ(events[k].key_data, expected[k].key_data) << k;
    EXPECT_EQ(events[k].right, expected[k].right) << k;
    EXPECT_EQ(events[k].x, expected[k].x) << k;
    EXPECT_EQ(events[k].y, expected[k].y) << k;
  }
}

TEST(InputScriptTest, ABadLineIsNamedByItsNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1 keydown", "line 1: expected \"TICK keydown|keyup VK [SCAN]\""},
      {"0 keydown 65\nx keydown 65", "line 2: bad tick \"x\""},
      {"5 keydown 65\n3 keyup 65", "line 2: tick 3 comes after tick 5"},
      {"1 jump", "line 1: unknown event \"jump\""},
      {"1", "line 1: missing event"},
      {"1 keydown 300", "line 1: bad virtual-key code \"300\""},
      {"1 keydown 0", "line 1: bad virtual-key code \"0\""},
      {"1 keydown 65 0x200", "line 1: bad scan code \"0x200\""},
      {"1 keydown 65 1 2", "line 1: expected"},
      {"1 char 256", "line 1: bad character code \"256\""},
      {"1 char a", "line 1: bad character code \"a\""},
      {"1 mousedown middle 1 2", "line 1: expected left or right, found \"middle\""},
      {"1 mousemove 1", "line 1: expected \"TICK mousemove X Y\""},
      {"1 mousemove 1 40000", "line 1: bad y position \"40000\""},
      {"1 mouseup left 1.5 2", "line 1: bad x position \"1.5\""},
      {"1 close now", "line 1: expected \"TICK close\""},
      {"\n\n# only a comment\n  2 keydown 0xZZ", "line 4: bad virtual-key code \"0xZZ\""},
      {"-1 close", "line 1: bad tick \"-1\""},
      {"0x10 close\n2 Close", "line 2: unknown event \"Close\""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &events, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << "\ngave: " << error;
    EXPECT_TRUE(events.empty());
  }
}

// One message as it left the host, with the virtual tick at which it came out.
struct Delivered {
  uint64_t tick;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// Everything the host hands out until the quit message.
std::vector<Delivered> Drain(HeadlessHost& host) {
  std::vector<Delivered> delivered;
  // WM_QUIT is the only way out of this loop, so the host passed in must come to an end; the test
  // below sets options.ticks for that.
  for (;;) {
    const HostMessage m = host.GetMessage();
    if (m.message == WM_QUIT) return delivered;
    // The tick is read after GetMessage because that call is what advances the virtual clock.
    delivered.push_back({host.virtual_ticks(), m.message, m.wParam, m.lParam});
  }
}

TEST(ScriptedInputTest, EventsOfATickComeBeforeItsTimerMessage) {
  RunOptions options;
  options.input_path = WriteFile("delivery.txt",
                                 "0 keydown 65\n"
                                 "2 char 97\n"
                                 "2 mousedown left 5 6\n"
                                 "3 keyup 65\n"
                                 "3 keydown 18\n"
                                 "3 keydown 115\n"
                                 "3 keyup 18\n"
                                 "4 mouseup left 7 8\n");
  options.ticks = 4;
  HeadlessHost host(options);
  EXPECT_EQ(host.queued_messages(), 1u);  // tick 0, before any clock advance
  // With this period the timer fires once in each of the ticks 1 to 4, which gives every tick a
  // timer message to compare the input order against.
  host.SetTimer(543, 55);
  // Bits 30 and 31 of a key message's lParam: the key was down before, and it is now being
  // released.
  constexpr intptr_t kUp = (intptr_t{1} << 30) | (intptr_t{1} << 31);
  // WM_SETCURSOR carries the hit-test code in the low word, 1 for the client area, and the mouse
  // message that caused it in the high word.
  constexpr intptr_t kSetCursorDown = 1 | (intptr_t{WM_LBUTTONDOWN} << 16);
  constexpr intptr_t kSetCursorUp = 1 | (intptr_t{WM_LBUTTONUP} << 16);
  // Shifts bind tighter than "|", so 1 | 0x1E << 16 is 0x1E0001: repeat count 1 and scan code
  // 0x1E. Mouse positions pack x low and y high, so 5, 6 gives 0x60005. A button message follows
  // its WM_SETCURSOR, and wParam is 0 on release because the button no longer counts as held.
  const std::vector<Delivered> expected = {
      {0, WM_KEYDOWN, 65, 1 | 0x1E << 16},
      {1, WM_TIMER, 543, 0},
      {2, WM_CHAR, 97, 1},
      {2, WM_SETCURSOR, 0, kSetCursorDown},
      {2, WM_LBUTTONDOWN, MK_LBUTTON, 5 | 6 << 16},
      {2, WM_TIMER, 543, 0},
      {3, WM_KEYUP, 65, 1 | 0x1E << 16 | kUp},
      {3, WM_SYSKEYDOWN, 18, 1 | 0x38 << 16},
      {3, WM_SYSKEYDOWN, 115, 1 | 0x3E << 16},  // with Alt held: a system key
      {3, WM_SYSKEYUP, 18, 1 | 0x38 << 16 | kUp},
      {3, WM_TIMER, 543, 0},
      {4, WM_SETCURSOR, 0, kSetCursorUp},
      {4, WM_LBUTTONUP, 0, 7 | 8 << 16},
      {4, WM_TIMER, 543, 0},
  };
  const std::vector<Delivered> got = Drain(host);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].tick, expected[k].tick) << k;
    EXPECT_EQ(got[k].message, expected[k].message) << k;
    EXPECT_EQ(got[k].wParam, expected[k].wParam) << k;
    EXPECT_EQ(got[k].lParam, expected[k].lParam) << k;
  }
  // The script has no mousemove; the cursor stands where the last button event put it.
  EXPECT_EQ(host.CursorPosition().x, 7);
  EXPECT_EQ(host.CursorPosition().y, 8);
  // Key 115 is pressed but not released in the script, unlike 65 and 18.
  EXPECT_TRUE(host.IsKeyDown(115));
  EXPECT_FALSE(host.IsKeyDown(65));
  EXPECT_FALSE(host.IsKeyDown(18));
}

TEST(ScriptedInputTest, KeyStateAndKeyDataByKey) {
  // The scan code tells left from right: 0x36 makes key 16 the right Shift, and 0x11D makes key 17
  // the right Ctrl. The state is kept under the general code and under the sided one, 161 or 163.
  // Key 37 comes twice without a release, first as the arrow and then from the keypad.
  ScriptedInput input({{0, ScriptEventKind::kKeyDown, 16, 0x36},
                       {0, ScriptEventKind::kKeyDown, 37, DefaultKeyData(37)},
                       {0, ScriptEventKind::kKeyDown, 37, 0x4B},
                       {0, ScriptEventKind::kKeyDown, 20, DefaultKeyData(20)},
                       {1, ScriptEventKind::kKeyUp, 20, DefaultKeyData(20)},
                       {1, ScriptEventKind::kKeyDown, 20, DefaultKeyData(20)},
                       {2, ScriptEventKind::kKeyDown, 17, 0x11D}});
  MessageQueue queue;
  input.Deliver(0, queue);
  EXPECT_TRUE(input.IsKeyDown(16));
  EXPECT_TRUE(input.IsKeyDown(161));
  EXPECT_FALSE(input.IsKeyDown(160));
  EXPECT_TRUE(input.IsKeyToggled(20));
  HostMessage m;
  ASSERT_TRUE(queue.Peek(m, 0, 0, true));
  // Bits 16 to 23 of lParam hold the scan code. Each Peek here removes its message, so the calls
  // must follow the order of the events above.
  EXPECT_EQ((m.lParam >> 16) & 0xFF, 0x36);
  ASSERT_TRUE(queue.Peek(m, 0, 0, true));  // Left of the cursor block: extended
  EXPECT_NE(m.lParam & kKeyDataExtended, 0);
  ASSERT_TRUE(queue.Peek(m, 0, 0, true));  // the keypad's 4
  EXPECT_EQ(m.lParam & kKeyDataExtended, 0);
  EXPECT_NE(m.lParam & (intptr_t{1} << 30), 0);  // the key was down already
  input.Deliver(1, queue);
  // Tick 1 releases key 20 before pressing it again, so this is a new press and not a repeat of
  // the held key.
  EXPECT_FALSE(input.IsKeyToggled(20));  // the second press toggles back
  input.Deliver(2, queue);
  EXPECT_TRUE(input.IsKeyDown(163));
  EXPECT_TRUE(input.IsKeyDown(17));
  EXPECT_TRUE(input.Finished());
}

// The launcher refuses a bad script before it even looks for the program.
TEST(InputScriptLauncherTest, ABadScriptEndsTheLauncherWithExitCode2) {
  const std::string kolvo = std::string(KOLVO_BINARY_DIR) + "/kolvo";
  ASSERT_EQ(access(kolvo.c_str(), X_OK), 0) << "the launcher is not built: " << kolvo;
  const std::string good = WriteFile("good.txt", "0 keydown 65\n");
  const std::string bad = WriteFile("bad.txt", "0 keydown 65\n# fine\n7 mousedown middle 1 2\n");
  const std::string err = ::testing::TempDir() + std::to_string(getpid()) + "_launcher_stderr.txt";
  // Runs the launcher with its error output sent to a file and returns the exit code with that
  // text. Every run overwrites the same file, so it is read before the next one starts.
  const auto run = [&](const std::string& script) {
    const std::string command = "'" + kolvo + "' --headless --input '" + script +
                                "' /nonexistent/program.klv 2>'" + err + "' >/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream file(err);
    std::stringstream text;
    text << file.rdbuf();
    // std::system gives a wait status, not an exit code; -1 stands for a launcher that did not
    // exit normally.
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str());
  };
  // The program path does not exist either, so code 2 instead of 251 shows that the script was
  // checked first. The comment line counts, which makes the bad line number 3.
  const auto [bad_code, bad_text] = run(bad);
  EXPECT_EQ(bad_code, 2);
  EXPECT_NE(bad_text.find("line 3: expected left or right"), std::string::npos) << bad_text;
  const auto [missing_code, missing_text] = run(::testing::TempDir() + "no_such_script.txt");
  EXPECT_EQ(missing_code, 2);
  EXPECT_NE(missing_text.find("cannot read the input script"), std::string::npos)
      << missing_text;
  // A good script gets as far as the program, which is not there.
  const auto [good_code, good_text] = run(good);
  // A code other than 2 shows that the script was accepted and the run failed later, at the
  // program.
  EXPECT_EQ(good_code, 251) << good_text;
}

}  // namespace
}  // namespace kolvo
