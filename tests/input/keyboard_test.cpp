/*
 * Checks the path from key messages to the values a program reads. Down, Up and hand-made messages
 * go straight into PreprocessMessage, which updates the map of held keys, the lock keys and the
 * rings that NextKey and NextCharacter empty. The scripted tests take the longer way: a host reads
 * keys from a file and delivers them as virtual time passes, and element routines from
 * KeyboardBindings wait for them. Keyboard, StopFlags, PauseFlag, LoopHooks and Console outlive a
 * test, so the fixture resets them, and table tests that need a fresh keyboard reset it for each
 * case.
 */
#include "input/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "host/headless/headless_host.h"
#include "input/input_bindings.h"
#include "input/message_loop.h"
#include "system/console.h"
#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"
#include "values/empty_values.h"
#include "values/text_value.h"

namespace kolvo {
namespace {

using test::Code;
using test::Element;
using test::Num;

// The initializer registers the environment before main starts the tests. GoogleTest owns the
// object and deletes it, so nothing here may.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

constexpr uint32_t kA = 65;

// The physical keyboard as the tests set it; toggles are the headless host's.
class KeyHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  bool IsKeyDown(uint32_t virtual_key) override { return down.count(virtual_key) != 0; }
  std::set<uint32_t> down;
};

// Builds lParam as Windows does: the repeat count 1 in the low word and the scan code from bit 16.
// Scan 0x1E gives 0x1E0001.
intptr_t KeyData(uint32_t scan, bool extended) {
  return 1 | static_cast<intptr_t>(scan) << 16 | (extended ? kKeyDataExtended : 0);
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKeyboard();
    ResetMessageLoop();
    LoopHooks = MessageHooks();
    StopFlags = 0;
    Console.mode = false;
    host_ = std::make_unique<KeyHost>();
    SetCurrentHost(host_.get());
  }
  void TearDown() override {
    SetCurrentHost(nullptr);
    LoopHooks = MessageHooks();
    StopFlags = 0;
    PauseFlag = false;
    Console.mode = false;
  }

  // Returns whether the message was consumed. It bypasses the queue, so no virtual time passes.
  static bool Down(uint32_t vk, uint32_t scan = 0, bool extended = false) {
    return PreprocessMessage({kNoWindow, WM_KEYDOWN, vk, KeyData(scan, extended)});
  }
  // Bits 30 and 31 mark a key that was down and is now being released, as in a real WM_KEYUP.
  static bool Up(uint32_t vk, uint32_t scan = 0, bool extended = false) {
    return PreprocessMessage(
        {kNoWindow, WM_KEYUP, vk, KeyData(scan, extended) | intptr_t{3} << 30});
  }
  // Empties the ring. A 0 means that nothing is left, so it cannot stand for a key.
  static std::vector<uint32_t> DrainKeys() {
    std::vector<uint32_t> keys;
    while (uint32_t k = NextKey()) keys.push_back(k);
    return keys;
  }
  // Lists codes in rising order, not in the order pressed: AltGr and then E gives 69, 165.
  static std::vector<uint32_t> Held() {
    std::vector<uint32_t> held;
    for (uint32_t k = 0; k < 256; ++k) {
      if (Keyboard.key_map[k] != 0) held.push_back(k);
    }
    return held;
  }

  std::unique_ptr<KeyHost> host_;
};

// The extended flag separates right Ctrl and Alt from the left ones, and the cursor block from the
// keypad, whose keys without Num Lock get the codes they have with it (scan 0x48 gives 104). Shift
// is told apart by its scan code, 0x36 for the right one.
TEST(TranslateKeyTest, KeypadAndRightHandKeysAreToldApart) {
  struct Case {
    uint32_t vk;
    uint32_t scan;
    bool extended;
    uint32_t code;
  };
  const Case cases[] = {
      {13, 0x1C, false, 13},  {13, 0x1C, true, 173},  // Enter, keypad Enter
      {17, 0x1D, false, 17},  {17, 0x1D, true, 163},  // Ctrl, right Ctrl
      {18, 0x38, false, 18},  {18, 0x38, true, 165},  // Alt, right Alt
      {16, 0x2A, false, 16},  {16, 0x36, false, 161}, {16, 0x36, true, 161},
      {38, 0x48, true, 38},   {38, 0x48, false, 104},  // Up, keypad 8 with Num Lock off
      {12, 0x4C, false, 101}, {33, 0x49, false, 105}, {34, 0x51, false, 99},
      {35, 0x4F, false, 97},  {36, 0x47, false, 103}, {37, 0x4B, false, 100},
      {39, 0x4D, false, 102}, {40, 0x50, false, 98},  {45, 0x52, false, 96},
      {46, 0x53, false, 110}, {46, 0x53, true, 46},   {104, 0x48, false, 104},
      {65, 0x1E, false, 65},  {65, 0x1E, true, 65},   {112, 0x3B, false, 112},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateKey(c.vk, KeyData(c.scan, c.extended)), c.code)
        << c.vk << " scan " << c.scan << (c.extended ? " extended" : "");
  }
}

TEST(InputRingTest, KeepsTheLatestTwentyInOrder) {
  for (int count : {0, 1, 19, 20, 21, 45}) {
    InputRing ring;
    for (int k = 1; k <= count; ++k) ring.Put(static_cast<uint32_t>(k));
    std::vector<uint32_t> read;
    while (!ring.IsEmpty()) read.push_back(ring.Take());
    std::vector<uint32_t> expected;
    // With 21 written and room for 20, the first one kept is 21 - 20 + 1 = 2. Values start at 1
    // because an empty ring gives 0.
    for (int k = std::max(1, count - kInputRingCapacity + 1); k <= count; ++k) {
      expected.push_back(static_cast<uint32_t>(k));
    }
    EXPECT_EQ(read, expected) << count << " written";
    EXPECT_EQ(ring.Take(), 0u);
  }
}

TEST_F(KeyboardTest, TwentyOneKeysWithoutReadingLoseTheFirst) {
  for (uint32_t k = 0; k < 21; ++k) {
    Down(kA + k);
    Up(kA + k);
    PreprocessMessage({kNoWindow, WM_CHAR, 'a' + k, 1});
  }
  std::vector<uint32_t> expected;
  for (uint32_t k = 1; k < 21; ++k) expected.push_back(kA + k);
  EXPECT_EQ(DrainKeys(), expected);
  std::string characters;
  for (int32_t c; (c = NextCharacter()) >= 0;) characters += static_cast<char>(c);
  EXPECT_EQ(characters, "bcdefghijklmnopqrstu");
  // Only the low byte of a character message counts.
  PreprocessMessage({kNoWindow, WM_CHAR, 0x1E9, 1});
  EXPECT_EQ(NextCharacter(), 0xE9);
}

TEST_F(KeyboardTest, TheKeyMapFollowsPressesAndReleases) {
  // Key 0 asks whether no key is held.
  EXPECT_TRUE(KeyTest(0));
  Down(kA, 0x1E);
  Down(kA, 0x1E);  // auto-repeat: stored again, counted once
  Down(38, 0x48, true);
  EXPECT_EQ(Held(), (std::vector<uint32_t>{38, kA}));
  EXPECT_EQ(Keyboard.held_count, 2);
  EXPECT_TRUE(KeyTest(65.4));
  EXPECT_TRUE(KeyTest(38));
  EXPECT_FALSE(KeyTest(0));
  EXPECT_FALSE(KeyTest(104));
  EXPECT_FALSE(KeyTest(256));
  EXPECT_FALSE(KeyTest(-1));
  Up(kA, 0x1E);
  Up(kA, 0x1E);  // a second release changes nothing
  Up(38, 0x48, true);
  EXPECT_TRUE(KeyTest(0));
  EXPECT_EQ(Keyboard.held_count, 0);
  EXPECT_EQ(DrainKeys(), (std::vector<uint32_t>{kA, kA, 38}));
  // A code beyond the map is stored, never marked.
  Down(300);
  EXPECT_TRUE(KeyTest(0));
  EXPECT_EQ(DrainKeys(), (std::vector<uint32_t>{300}));
}

// Windows sends a left Ctrl press ahead of AltGr. When the right Alt arrives, that Ctrl is taken
// back from the ring, and from the map too unless Ctrl was already down. So Ctrl, Ctrl, AltGr, E
// leaves the keys 17, 165, 69 with 17 still held, while Ctrl, AltGr, E leaves no 17 at all.
TEST_F(KeyboardTest, AltGrLeavesNoCtrlUnlessCtrlWasReallyHeld) {
  struct Press {
    uint32_t vk;
    uint32_t scan;
    bool extended;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::vector<uint32_t> keys;
    std::vector<uint32_t> held;
  };
  const Press ctrl{17, 0x1D, false};
  const Press right_ctrl{17, 0x1D, true};
  const Press alt_gr{18, 0x38, true};
  const Press alt{18, 0x38, false};
  const Press e{69, 0x12, false};
  const Case cases[] = {
      {"AltGr+E", {ctrl, alt_gr, e}, {165, 69}, {69, 165}},
      {"Ctrl held, then AltGr+E", {ctrl, ctrl, alt_gr, e}, {17, 165, 69}, {17, 69, 165}},
      {"right Ctrl, then AltGr", {right_ctrl, alt_gr}, {163, 165}, {163, 165}},
      {"Ctrl, left Alt", {ctrl, alt}, {17, 18}, {17, 18}},
      {"AltGr alone", {alt_gr}, {165}, {165}},
  };
  for (const Case& c : cases) {
    ResetKeyboard();
    for (const Press& p : c.presses) Down(p.vk, p.scan, p.extended);
    EXPECT_EQ(DrainKeys(), c.keys) << c.name;
    EXPECT_EQ(Held(), c.held) << c.name;
    EXPECT_EQ(Keyboard.held_count, static_cast<int32_t>(c.held.size())) << c.name;
  }
}

TEST_F(KeyboardTest, BothShiftKeysReleasedInEitherOrderLeaveNeitherMarked) {
  struct Release {
    uint32_t scan;               // the key released
    std::set<uint32_t> still;    // what the system then reports as down
  };
  struct Case {
    const char* name;
    std::vector<Release> releases;
  };
  const Case cases[] = {
      {"left first", {{0x2A, {16, 161}}, {0x36, {}}}},
      {"right first", {{0x36, {16, 160}}, {0x2A, {}}}},
      // Some keyboards report one release for both keys.
      {"one release for both, left", {{0x2A, {}}}},
      {"one release for both, right", {{0x36, {}}}},
  };
  for (const Case& c : cases) {
    ResetKeyboard();
    Down(16, 0x2A);
    Down(16, 0x36);
    // Left Shift is marked as plain 16 and right Shift as 161, while the system's own code for the
    // left one is 160.
    ASSERT_EQ(Held(), (std::vector<uint32_t>{16, 161}));
    for (const Release& release : c.releases) {
      // Set before the release, whose handling depends on which Shift keys the host still reports.
      // In the first case the left release finds 161 down and leaves it marked; with an empty set
      // one release clears both marks.
      host_->down = release.still;
      Up(16, release.scan);
    }
    EXPECT_TRUE(Held().empty()) << c.name;
    EXPECT_EQ(Keyboard.held_count, 0) << c.name;
  }
  // While the other key is still down it stays marked.
  ResetKeyboard();
  Down(16, 0x2A);
  Down(16, 0x36);
  host_->down = {16, 161};
  Up(16, 0x2A);
  EXPECT_EQ(Held(), (std::vector<uint32_t>{161}));
}

TEST_F(KeyboardTest, PauseThenAnyKey) {
  // Pause is neither consumed, nor marked in the map, nor stored in the ring. It shows through
  // PauseFlag, which makes KeyTest(19) true, and its own release does not end the pause.
  EXPECT_FALSE(Down(19, 0x45));
  EXPECT_TRUE(PauseFlag);
  EXPECT_TRUE(KeyTest(19));
  EXPECT_FALSE(KeyTest(0));  // nothing held, but paused
  EXPECT_TRUE(Held().empty());
  Up(19, 0x45);
  Down(kA, 0x1E);  // ends the pause and is otherwise ignored
  EXPECT_FALSE(PauseFlag);
  EXPECT_FALSE(KeyTest(19));
  EXPECT_TRUE(Held().empty());
  Down(66, 0x30);
  EXPECT_EQ(DrainKeys(), (std::vector<uint32_t>{66}));
}

TEST_F(KeyboardTest, AltAndF10AreConsumed) {
  struct Case {
    uint32_t message;
    uint32_t vk;
    bool extended;
    bool consumed;
  };
  const Case cases[] = {
      {WM_SYSKEYDOWN, 18, false, true}, {WM_SYSKEYUP, 18, false, true},
      {WM_SYSKEYDOWN, 18, true, true},  {WM_SYSKEYDOWN, 121, false, true},
      {WM_KEYDOWN, 121, false, true},   {WM_KEYUP, 121, false, true},
      {WM_KEYDOWN, 65, false, false},   {WM_SYSKEYDOWN, 65, false, false},
      {WM_KEYDOWN, 120, false, false},  {WM_CHAR, 'a', false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreprocessMessage({kNoWindow, c.message, c.vk, KeyData(0, c.extended)}),
              c.consumed)
        << c.message << " " << c.vk;
  }
  // Consumed keys are stored all the same. Releases add nothing, the WM_CHAR row goes to the other
  // ring, and the keyboard is not reset between rows, so the presses of the whole table are
  // listed.
  EXPECT_EQ(DrainKeys(), (std::vector<uint32_t>{18, 165, 121, 121, 65, 65, 120}));
}

TEST_F(KeyboardTest, LockKeysFollowTheSystemUnlessTheProgramSetThem) {
  host_->SetKeyToggled(20, true);
  Down(20, 0x3A);
  EXPECT_TRUE(LockKeyOn(LockKey::kCapsLock));
  host_->SetKeyToggled(20, false);
  Down(20, 0x3A);
  EXPECT_FALSE(LockKeyOn(LockKey::kCapsLock));

  // Set by the program: the system's state does not override it until the
  // next pump has written it.
  SetLockKey(LockKey::kNumLock, true);
  Down(144, 0x45);
  EXPECT_TRUE(LockKeyOn(LockKey::kNumLock));
  EXPECT_FALSE(host_->IsKeyToggled(144));
  // SetUp emptied the hooks, and the pump writes a pending lock key through them, so they go in
  // first. After the write `pending` is off and the system's state counts again.
  InstallInputHooks();
  Pump(false);
  EXPECT_TRUE(host_->IsKeyToggled(144));
  EXPECT_FALSE(Keyboard.locks[static_cast<int>(LockKey::kNumLock)].pending);
  host_->SetKeyToggled(144, false);
  Down(144, 0x45);
  EXPECT_FALSE(LockKeyOn(LockKey::kNumLock));

  // Insert is the cursor block's key; the keypad's 0 is not Insert.
  host_->SetKeyToggled(45, true);
  Down(45, 0x52, false);
  EXPECT_FALSE(LockKeyOn(LockKey::kInsert));
  Down(45, 0x52, true);
  EXPECT_TRUE(LockKeyOn(LockKey::kInsert));

  // The focus re-reads them and forgets the keys held.
  host_->SetKeyToggled(145, true);
  SetLockKey(LockKey::kCapsLock, true);
  PreprocessMessage({kNoWindow, WM_SETFOCUS, 0, 0});
  EXPECT_TRUE(LockKeyOn(LockKey::kScrollLock));
  // The system has had Caps Lock off since the second press above, but the program's value is
  // still pending and wins over the re-read.
  EXPECT_TRUE(LockKeyOn(LockKey::kCapsLock));
  EXPECT_TRUE(Held().empty());
  EXPECT_EQ(Keyboard.held_count, 0);
}

// ---- the element routines, with keys from an input script -----------------------

const RoutineBinding& Binding(int code, CodeType context) {
  // Code and context are matched together, since one code can have a routine for several contexts:
  // 347 gives the key as a number, and as a command it just waits for one.
  for (const RoutineBinding& binding : KeyboardBindings()) {
    if (binding.code == code && binding.context == context) return binding;
  }
  ADD_FAILURE() << "no binding " << code;
  static const RoutineBinding none{};
  return none;
}

Element Bound(int code, CodeType context, std::vector<Element> operands = {}) {
  Element element(Binding(code, context).routine);
  element.operands = std::move(operands);
  return element;
}

std::string TextOf(const Element& element) {
  TextValue text;
  Code code(element);
  code.Run([&] {
    EvaluateText(text);
    return 0;
  });
  return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

class ScriptedKeyboardTest : public KeyboardTest {
 protected:
  void Script(const std::string& lines) {
    // Unique per process: ctest runs the cases of this file side by side.
    path_ = ::testing::TempDir() + "keyboard_script_" + std::to_string(getpid()) + ".txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // host is made.
    std::ofstream(path_) << lines;
    RunOptions options;
    options.input_path = path_;
    // A limit on the run: if a key never comes, the host closes after 1000 ticks and the wait ends
    // instead of hanging.
    options.ticks = 1000;
    host_ = std::make_unique<KeyHost>(options);
    // The assignment above destroyed the previous host, which was still the current one, so this
    // has to follow at once.
    SetCurrentHost(host_.get());
    host_->SetTimer(kProgramTimerId, 55);
    InstallInputHooks();
  }
  void TearDown() override {
    KeyboardTest::TearDown();
    std::remove(path_.c_str());
  }
  std::string path_;
};

TEST_F(ScriptedKeyboardTest, WaitingForAKeyReturnsWithTheScriptedKey) {
  Script("3 keydown 65\n3 keyup 65\n5 char 0x61\n7 keydown 66\n");
  // 125 and 126 look without waiting and give 0 or an empty text. 347 and 348 wait, and the tick
  // count after each shows that the wait ended at the scripted line's own tick.
  EXPECT_EQ(Code(Bound(125, CodeType::kNumber)).Number(), 0);
  EXPECT_EQ(Code(Bound(347, CodeType::kNumber)).Number(), 65);
  EXPECT_EQ(host_->virtual_ticks(), 3u);
  EXPECT_EQ(TextOf(Bound(126, CodeType::kText)), "");
  EXPECT_EQ(TextOf(Bound(348, CodeType::kText)), "a");
  EXPECT_EQ(host_->virtual_ticks(), 5u);
  Code(Bound(347, CodeType::kCommand)).Command();
  EXPECT_EQ(host_->virtual_ticks(), 7u);
  EXPECT_EQ(Code(Bound(124, CodeType::kLogic, {Num(66)})).Logic(), 1);
  EXPECT_EQ(Code(Bound(124, CodeType::kLogic, {Num(65)})).Logic(), 0);
}

TEST_F(ScriptedKeyboardTest, WaitsEndWithTheStopFlagsOrInConsoleMode) {
  Script("2 close\n");
  // Closing the window ends the program: the wait gives 0.
  EXPECT_EQ(Code(Bound(347, CodeType::kNumber)).Number(), 0);
  EXPECT_NE(StopFlags & kStopProgram, 0u);
  EXPECT_EQ(TextOf(Bound(348, CodeType::kText)), "");

  // Script does not clear the flags, and a stop left over from the first half would end the next
  // wait by itself.
  StopFlags = 0;
  Script("10 keydown 65\n");
  Console.mode = true;
  EXPECT_EQ(Code(Bound(347, CodeType::kNumber)).Number(), 0);
  EXPECT_EQ(host_->virtual_ticks(), 0u);
}

TEST_F(ScriptedKeyboardTest, ClearingEmptiesBothRingsAndLockKeysAreProgramState) {
  Script("0 keydown 65\n0 char 97\n1 keydown 20\n");
  // Takes in the lines of tick 0; without it the rings would be empty before the clear and the
  // checks would prove nothing.
  Pump(false);
  Code(Bound(639, CodeType::kCommand)).Command();
  EXPECT_EQ(NextKey(), 0u);
  EXPECT_EQ(NextCharacter(), -1);
  WaitTicks(1);
  EXPECT_EQ(Code(Bound(355, CodeType::kLogic)).Logic(), 1);  // Caps Lock pressed
  Code(Bound(355, CodeType::kCommand, {test::Bool(false)})).Command();
  Code(Bound(356, CodeType::kCommand, {test::Bool(true)})).Command();
  EXPECT_EQ(Code(Bound(355, CodeType::kLogic)).Logic(), 0);
  EXPECT_EQ(Code(Bound(356, CodeType::kLogic)).Logic(), 1);
  // The program's change has not reached the system yet, which keeps Caps Lock on until the next
  // pump.
  EXPECT_TRUE(host_->IsKeyToggled(20));
  Pump(false);  // written to the system
  EXPECT_FALSE(host_->IsKeyToggled(20));
  EXPECT_TRUE(host_->IsKeyToggled(145));
}

}  // namespace
}  // namespace kolvo
