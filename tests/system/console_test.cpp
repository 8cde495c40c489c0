/*
 * Drives the console routines through their bindings, with pipes in place of the standard streams
 * and counters in place of the window hooks. Each test fills a global operand, lays a routine and
 * its operand out as code items, points ExecPointer at them and evaluates, then looks at the
 * pipes, the counters or the return code. The fixture sets the language, host, console state and
 * return code before each test and resets them afterwards, because all of these are global.
 */
#include "system/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "base/code.h"
#include "base/language.h"
#include "program/startup.h"
#include "host/headless/headless_host.h"
#include "system/file_error.h"
#include "system/system_bindings.h"

namespace kolvo {
namespace {

// "Příliš žluťoučký kůň úpěl ďábelské ódy" in code page 1250, and in UTF-8.
constexpr char kCzech1250[] =
    "P\xf8\xed" "li\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2 \xfap\xecl \xef\xe1" "belsk\xe9 \xf3" "dy";
// Must stay the same sentence as the bytes above. Those literals are split after some escapes
// because a hex escape swallows hex digits that follow it, such as the "be" after \xe1.
constexpr char kCzechUtf8[] = "Příliš žluťoučký kůň úpěl ďábelské ódy";

// One end of a pipe the test reads or writes, the other handed to the host.
struct Pipe {
  // -1 marks an end that was never opened; the destructor skips it.
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    // Close-on-exec keeps the shells started by the program tests from inheriting the pipe ends.
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  // A copy would close the same descriptors twice, so a Pipe is held in place and not copied.
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
  // Everything written so far (the host writes complete texts).
  std::string Drain() const {
    // The write end is still open, so a blocking read on an empty pipe would hang. Non-blocking
    // mode makes that read return -1 and ends the loop; the old flags are then restored for later
    // blocking reads.
    std::string bytes;
    const int flags = fcntl(read_end, F_GETFL);
    fcntl(read_end, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    ssize_t count;
    while ((count = read(read_end, buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
    fcntl(read_end, F_SETFL, flags);
    return bytes;
  }
  // Nothing reads while this writes, so the text has to fit in the pipe's buffer or the call
  // blocks.
  void Put(std::string_view bytes) const {
    ASSERT_EQ(write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// Takes the length from the value, so a zero byte inside the text would not cut the comparison
// short.
std::string Bytes(const TextValue& text) {
  return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// Number and text operands for hand-built code.
double operand_number = 0;
// Code items hold plain functions without captured state, so the operand's value travels through a
// global set before the run.
double NumberOperand() { return operand_number; }
TextValue operand_text;
void TextOperand(TextValue& result) { result = operand_text; }

int hides = 0;
int shows = 0;
void HideWindow() { ++hides; }
void ShowWindow() { ++shows; }

class ConsoleTest : public ::testing::Test {
 protected:
  // The streams are given to the host before it becomes current and the console is reset, so the
  // console code starts from the pipes.
  void SetUp() override {
    saved_language_ = Language;
    SelectLanguage(1);  // Czech: code page 1250
    ASSERT_EQ(Language.code_page, 1250u);
    host_.SetStandardStreams(input_.read_end, output_.write_end, error_.write_end);
    SetCurrentHost(&host_);
    ResetConsole();
    ConsoleWindow = ConsoleWindowHooks{HideWindow, ShowWindow, nullptr};
    hides = shows = 0;
    Startup.return_code = 0;
    ClearFileError();
  }
  void TearDown() override {
    ResetConsole();
    ConsoleWindow = ConsoleWindowHooks();
    Language = saved_language_;
    Startup.return_code = 0;
    // The host is a member of the fixture and dies with it, so the global pointer must be cleared
    // first.
    SetCurrentHost(nullptr);
  }

  // Runs the routine bound to (code, context) on one operand item.
  static const RoutineBinding& Bound(int code, CodeType context) {
    for (const RoutineBinding& binding : ConsoleBindings()) {
      if (binding.code == code && binding.context == context) return binding;
    }
    // Records the failure without stopping, so a reference still has to be returned; the static
    // empty binding gives it something that outlives the call.
    ADD_FAILURE() << "nothing bound to " << code;
    static const RoutineBinding none{};
    return none;
  }
  static void RunCommandWith(int code, Routine operand) {
    CodeItem code_items[] = {{Bound(code, CodeType::kCommand).routine, 0, 0, 0}, {operand, 0, 0, 0}};
    ExecPointer = code_items;
    EvaluateCommand();
    // The routine must consume its own item and the operand, no more and no less, or the code
    // after it would be run from the wrong place.
    EXPECT_EQ(ExecPointer, code_items + 2);
  }
  // An empty Routine() stands for an element without an operand; then only the routine's own item
  // may be consumed.
  static double NumberWith(int code, Routine operand) {
    CodeItem code_items[] = {{Bound(code, CodeType::kNumber).routine, 0, 0, 0}, {operand, 0, 0, 0}};
    ExecPointer = code_items;
    const double value = EvaluateNumber();
    EXPECT_EQ(ExecPointer, code_items + (operand.command == nullptr ? 1 : 2));
    return value;
  }
  static void WriteWith(int code, const std::string& bytes) {
    operand_text = TextValue::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    RunCommandWith(code, Routine(&TextOperand));
  }
  // Calls the routine directly and not through EvaluateCommand, so ExecPointer is moved past the
  // item by hand first.
  static void Toggle() {
    CodeItem item{Bound(576, CodeType::kCommand).routine, 0, 0, 0};
    ExecPointer = &item + 1;
    item.routine.command();
  }
  static bool ModeIsOn() { return Bound(576, CodeType::kLogic).routine.logic() != 0; }
  static TextValue Read() {
    // Starts from a filled value, so a routine that leaves its result untouched is noticed when ""
    // is expected.
    TextValue text = TextValue::FromString("stale");
    Bound(578, CodeType::kText).routine.text(text);
    return text;
  }

  LanguageState saved_language_;
  // Declared before the host, so the host is destroyed first, while the descriptors it was given
  // are still open.
  Pipe input_, output_, error_;
  HeadlessHost host_;
};

TEST_F(ConsoleTest, ModeTogglesAndSwapsTheWindow) {
  EXPECT_FALSE(ModeIsOn());
  Toggle();
  EXPECT_TRUE(ModeIsOn());
  EXPECT_EQ(hides, 1);
  // The streams exist: no console of our own to free later.
  EXPECT_FALSE(Console.allocated);
  Toggle();
  EXPECT_FALSE(ModeIsOn());
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(hides, 1);
}

// Text written while the mode is off is dropped, not kept back: the output after switching on
// holds only the later writes.
TEST_F(ConsoleTest, WritesGoOutInUtf8OnlyWhileTheModeIsOn) {
  WriteWith(577, kCzech1250);
  WriteWith(579, kCzech1250);
  EXPECT_EQ(output_.Drain(), "");
  EXPECT_EQ(error_.Drain(), "");

  Toggle();
  WriteWith(577, kCzech1250);
  WriteWith(577, "\r\n");
  WriteWith(579, std::string("chyba: ") + kCzech1250);
  EXPECT_EQ(output_.Drain(), std::string(kCzechUtf8) + "\r\n");
  EXPECT_EQ(error_.Drain(), std::string("chyba: ") + kCzechUtf8);

  Toggle();
  WriteWith(577, "later");
  EXPECT_EQ(output_.Drain(), "");
}

TEST_F(ConsoleTest, ReadTakesOneLineBackIntoTheCodePageWithoutItsEnd) {
  struct Case {
    std::string typed;
    std::string text;
  };
  const Case cases[] = {
      {std::string(kCzechUtf8) + "\r\n", kCzech1250},
      {"no line end", "no line end"},
      {"a\r\nb\n\r\n\n", "a\r\nb"},  // only the ends go
      {"\r\n", ""},
  };
  // Console mode off: nothing is read, whatever waits.
  input_.Put("waiting");
  // The bytes stay in the pipe, and the first read after switching on gets them.
  EXPECT_EQ(Bytes(Read()), "");
  Toggle();
  EXPECT_EQ(Bytes(Read()), "waiting");
  for (const Case& c : cases) {
    input_.Put(c.typed);
    // One read takes all that waits, inner line breaks included, and strips the whole run of CR
    // and LF at the end. This leaves the pipe empty for the next case.
    EXPECT_EQ(Bytes(Read()), c.text) << c.typed;
  }
}

TEST_F(ConsoleTest, ReadStopsAtItsLimit) {
  Toggle();
  const std::string line(kConsoleReadLimit + 100, 'x');
  input_.Put(line);
  EXPECT_EQ(Read().Length(), static_cast<int32_t>(kConsoleReadLimit));
  // What exceeds the limit is not lost; the next read returns the remaining 100 bytes.
  EXPECT_EQ(Read().Length(), 100);
}

// The results match floor(n + 0.5) held to the range 0 to 4294967295: 2.5 gives 3, -0.5 gives 0,
// and -0.7 gives -1, which becomes 0. NaN gives 0.
TEST_F(ConsoleTest, ReturnCodeRoundsHalfUpAndClamps) {
  struct Case {
    double number;
    uint32_t code;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2.5, 3},          {2.49, 2},           {-1.0, 0},
      {-0.5, 0},         {-0.7, 0},           {7.0, 7},
      {5000000000.0, 4294967295u},            {4294967294.4, 4294967294u},
      {4294967294.5, 4294967295u},            {251.0, 251},
      {inf, 4294967295u}, {-inf, 0},          {std::nan(""), 0},
  };
  for (const Case& c : cases) {
    // Sets a code that no case expects, so a case expecting 0 cannot pass just because nothing was
    // stored.
    operand_number = 12345;  // what the previous code was does not matter
    RunCommandWith(245, Routine(&NumberOperand));
    operand_number = c.number;
    RunCommandWith(245, Routine(&NumberOperand));
    EXPECT_EQ(ReturnCode(), c.code) << c.number;
    // The same code 245 in number context reads the return code back and takes no operand.
    EXPECT_EQ(NumberWith(245, Routine()), static_cast<double>(c.code)) << c.number;
    EXPECT_EQ(static_cast<uint32_t>(Startup.return_code), c.code) << c.number;
  }
}

TEST_F(ConsoleTest, ProgramStartsGiveTheExitCodeWhenWaiting) {
  struct Case {
    const char* command;  // in code page 1250
    double waited;
    bool file_error;
  };
  // Octal 305 276 is the UTF-8 form of the letter that is \x9e in code page 1250, so that test
  // succeeds with 0. The letter at \x9d differs and gives 1. "C:" cannot be started, which gives 1
  // and sets the file error.
  const Case cases[] = {
      {"exit 7", 7, false},
      {"sh -c \"exit 3\"", 3, false},
      // The Czech text reaches the shell as UTF-8.
      {"x=$(printf '\\305\\276'); test \"$x\" = \"\x9e\"", 0, false},
      {"x=$(printf '\\305\\276'); test \"$x\" = \"\x9d\"", 1, false},
      {"C:", 1, true},
  };
  for (const Case& c : cases) {
    // Cleared before each start, so an error left by an earlier one is not taken for this one's.
    ClearFileError();
    operand_text = TextValue::FromString(c.command);
    EXPECT_EQ(NumberWith(583, Routine(&TextOperand)), c.waited) << c.command;
    EXPECT_EQ(TestFileError(), c.file_error) << c.command;
    // Not waiting: 0 whatever it will exit with, unless it failed to start.
    ClearFileError();
    // Each command is started a second time here, without waiting, and only the file error is
    // checked.
    RunCommandWith(582, Routine(&TextOperand));
    EXPECT_EQ(TestFileError(), c.file_error) << c.command;
  }
}

}  // namespace
}  // namespace kolvo
