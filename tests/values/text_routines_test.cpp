#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/language.h"
#include "program/startup.h"
#include "base/calendar.h"
#include "host/file_names.h"
#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"
#include "values/value_bindings.h"

namespace kolvo {
namespace {

using test::Code;
using test::Element;
using test::Num;
using test::Text;

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// ---- building elements from the value groups ---------------------------

// The text element `code` with its operands in layout order; an operand
// list of one operand uses the one-operand form.
Element T(int code, std::vector<Element> operands) {
  return test::CallIn(ValueBindingGroups(), code, CodeType::kText, std::move(operands));
}

std::string Bytes(const TextValue& t) { return std::string(t.CStr(), t.Length()); }

// Runs the element into a handle that holds a stale text, so that a routine
// that forgets to assign its result is caught; the code builder checks that
// ExecPointer ends right after the code.
std::string RunText(const Element& element) {
  Code code(element);
  TextValue result = code.Run([] {
    TextValue value = TextValue::FromString("stale");
    EvaluateText(value);
    return value;
  });
  return Bytes(result);
}

// ---- parts of a text ----------------------------------------------------

struct PartCase {
  int code;
  std::vector<double> numbers;  // in evaluation order, before the text
  std::string text;
  std::string want;
};

TEST(TextRoutines, PartsOfATextClampTheirPositionsAndCounts) {
  const std::string lines = "a\r\nbb\r\nccc";
  const std::string block = "abc\r\ndefg\r\nhi";
  const PartCase cases[] = {
      {277, {0}, "Hello", ""},
      {277, {3}, "Hello", "Hel"},
      {277, {99}, "Hello", "Hello"},
      {277, {-2}, "Hello", ""},
      {277, {2.5}, "Hello", "He"},  // counts round half to even
      {277, {3.5}, "Hello", "Hell"},
      {279, {2}, "Hello", "llo"},
      {279, {0}, "Hello", "Hello"},
      {279, {99}, "Hello", ""},
      {279, {-3}, "Hello", "Hello"},
      {279, {1e300}, "Hello", "Hello"},  // out of range reads as the lowest integer
      {281, {1, 3}, "Hello", "ell"},
      {281, {-2, 2}, "Hello", "He"},
      {281, {4, 10}, "Hello", "o"},
      {281, {9, 1}, "Hello", ""},
      {281, {1, -1}, "Hello", ""},
      {381, {0}, lines, "a"},
      {381, {1}, lines, "bb"},
      {381, {2}, lines, "ccc"},
      {381, {3}, lines, ""},
      {381, {-1}, lines, "a"},
      {381, {0}, "a\rb\nc\r\nd", "a\rb\nc"},  // lone CR and LF are characters
      {936, {0, 0, 0, 0}, block, ""},
      {936, {0, 1, 1, 2}, block, "bc\r\nde"},
      {936, {1, 2, 0, 1}, block, "bc\r\nde"},
      {936, {0, 0, -1, -1}, block, block},
      {936, {1, 1, 1, 99}, block, "efg"},  // a column stops at the line end
      {936, {2, 0, 0, 3}, block, "\r\ndefg\r\n"},
      {936, {1, 0, 5, 0}, block, "defg\r\nhi"},
  };
  for (const PartCase& c : cases) {
    std::vector<Element> operands;
    for (double n : c.numbers) operands.push_back(Num(n));
    operands.push_back(Text(c.text));
    EXPECT_EQ(RunText(T(c.code, operands)), c.want) << c.code << " on \"" << c.text << "\"";
  }
}

TEST(TextRoutines, EditingResultsLeaveTheOperandTextAlone) {
  const TextValue source = TextValue::FromString("Hello");
  test::TextConstants().push_back(source);
  const Element operand(test::TextConstantRoutine,
                        static_cast<int32_t>(test::TextConstants().size() - 1));
  EXPECT_EQ(RunText(T(279, {Num(2), operand})), "llo");
  EXPECT_EQ(RunText(T(290, {operand})), "HELLO");
  EXPECT_EQ(RunText(T(289, {operand})), "hello");
  EXPECT_EQ(RunText(T(285, {operand, Text("!")})), "Hello!");
  EXPECT_EQ(Bytes(source), "Hello");
}

// ---- concatenation ------------------------------------------------------

TEST(TextRoutines, ConcatenationJoinsAllOperandsInOrder) {
  EXPECT_EQ(RunText(T(285, {Text("ab"), Text(""), Text("cd")})), "abcd");
  EXPECT_EQ(RunText(T(285, {Text("only")})), "only");
  EXPECT_EQ(RunText(T(285, {Text(""), Text("")})), "");
  EXPECT_EQ(RunText(T(285, {Text("1"), Text("2"), Text("3"), Text("4"), Text("5")})), "12345");
  // Embedded zero bytes are part of a text.
  EXPECT_EQ(RunText(T(285, {Text(std::string("a\0", 2)), Text("b")})), std::string("a\0b", 3));
}

// ---- texts from numbers -------------------------------------------------

struct NumberCase {
  int code;
  double number;
  std::string want;
};

TEST(TextRoutines, NumbersBecomeTexts) {
  const NumberCase cases[] = {
      {287, 123.45, "123.45"},
      {287, -2.5, "-2.5"},
      {287, 1e15, "1e15"},
      {287, 1.0 / 3, "0.333333333333333"},
      {287, 0.0001, "1e-4"},
      {512, 7, "07"},
      {512, 42, "42"},
      {512, 150, "99"},
      {512, 200, "99"},
      {512, -5, "00"},
      {512, 99.5, "99"},
      {512, 3.5, "04"},
      {513, 31, "0000001F"},
      {513, -1, "FFFFFFFF"},
      {513, 4294967296.0 + 255, "000000FF"},
      {513, 2.5, "00000002"},
      {297, 65, "A"},
      {297, 65.4, "A"},
      {297, 0x141, "A"},  // only the low byte counts
      {297, 0, ""},
      {297, 256, ""},
      {297, 233, "\xE9"},
      {297, -191, "A"},  // -191 is 0x...41 in two's complement
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(RunText(T(c.code, {Num(c.number)})), c.want) << c.code << " of " << c.number;
  }
}

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Language; }
  void TearDown() override { Language = saved_; }
  LanguageState saved_;
};

TEST_F(LanguageTest, NumberTextsUseTheLanguagesDecimalSeparator) {
  const int czech = FindLanguageIndex(0x05);
  ASSERT_GE(czech, 0);
  struct Case {
    int language;
    double number;
    std::string want;
  };
  const Case cases[] = {
      {kEnglishIndex, 123.45, "123.45"}, {czech, 123.45, "123,45"},
      {czech, 0.05, "0,05"},             {czech, 1.5e-7, "1,5e-7"},
      {czech, 1000, "1000"},             {czech, -2.25, "-2,25"},
  };
  for (const Case& c : cases) {
    SelectLanguage(c.language);
    EXPECT_EQ(RunText(T(287, {Num(c.number)})), c.want) << c.number;
  }
}

TEST_F(LanguageTest, CaseMappingFollowsTheCodePage) {
  SelectLanguage(kEnglishIndex);  // code page 1252
  EXPECT_EQ(RunText(T(290, {Text("abc\xE9 1z")})), "ABC\xC9 1Z");
  EXPECT_EQ(RunText(T(289, {Text("AbC\xC9 1Z")})), "abc\xE9 1z");
  SelectLanguage(FindLanguageIndex(0x05));  // code page 1250: s and S with caron
  EXPECT_EQ(RunText(T(290, {Text("\x9A\xE8")})), "\x8A\xC8");
  EXPECT_EQ(RunText(T(289, {Text("\x8A\xC8")})), "\x9A\xE8");
  // Mapping stops at a zero byte; the length never changes.
  EXPECT_EQ(RunText(T(290, {Text(std::string("ab\0cd", 5))})), std::string("AB\0cd", 5));
}

// ---- dates and times ----------------------------------------------------

double DateTime(int year, int month, int day, int hour, int minute, int second) {
  CalendarTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  int64_t file_time = 0;
  EXPECT_TRUE(CalendarToFileTime(time, file_time));
  // Whole seconds, exactly (a product with 1e-7 could land just below).
  return static_cast<double>(file_time / kFileTimeUnitsPerSecond);
}

TEST(TextRoutines, DatesAndTimesAreFormattedWithPaddedFields) {
  const double may = DateTime(2003, 5, 7, 9, 5, 3);
  const double christmas = DateTime(2012, 12, 25, 18, 45, 30);
  const NumberCase cases[] = {
      {503, may, " 7.05.2003"},
      {504, may, " 5/07/2003"},
      {505, may, "2003-05-07"},
      {506, may, " 9:05:03"},
      {507, may, " 9:05:03a"},
      {503, christmas, "25.12.2012"},
      {504, christmas, "12/25/2012"},
      {505, christmas, "2012-12-25"},
      {506, christmas, "18:45:30"},
      {507, christmas, " 6:45:30p"},
      {507, DateTime(2003, 5, 7, 0, 30, 0), "12:30:00a"},
      {507, DateTime(2003, 5, 7, 12, 5, 0), "12:05:00p"},
      {507, DateTime(2003, 5, 7, 23, 59, 59), "11:59:59p"},
      {507, DateTime(2003, 5, 7, 11, 0, 0), "11:00:00a"},
      // Negative date-times count as the first moment of 1601.
      {505, -1e9, "1601-01-01"},
      {506, -1e9, " 0:00:00"},
      // A fraction of a second never carries into the seconds.
      {506, DateTime(2003, 5, 7, 9, 5, 3) + 0.9999, " 9:05:03"},
      // Years beyond four digits are limited to 9999.
      {505, DateTime(12000, 1, 2, 0, 0, 0), "9999-01-02"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(RunText(T(c.code, {Num(c.number)})), c.want) << c.code << " of " << c.number;
  }
}

// ---- the command line ---------------------------------------------------

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_line_ = ProcessTexts.command_line;
    saved_path_ = ProcessTexts.executable_path;
  }
  void TearDown() override {
    ProcessTexts.command_line = saved_line_;
    ProcessTexts.executable_path = saved_path_;
  }
  void SetLine(const std::string& line) {
    ProcessTexts.command_line = TextValue::FromBytes(line.data(), static_cast<int32_t>(line.size()));
  }
  TextValue saved_line_;
  TextValue saved_path_;
};

TEST_F(CommandLineTest, ParametersAreSplitAtBlanksOutsideQuotes) {
  struct Case {
    std::string line;
    double index;
    std::string want;
  };
  const std::string quoted = "\"C:\\Program Files\\app.exe\" first  \"sec ond\" th\"\"ird";
  const Case cases[] = {
      {quoted, 0, "C:\\Program Files\\app.exe"},
      {quoted, 1, "first"},
      {quoted, 2, "sec ond"},
      {quoted, 3, "th\"ird"},  // a doubled quote leaves one
      {quoted, 4, ""},
      {quoted, -1, ""},
      {quoted, 2e9, ""},
      {"  app\t\tx\xE9y \x01z", 0, "app"},  // tabs and control codes separate
      {"  app\t\tx\xE9y \x01z", 1, "x\xE9y"},
      {"  app\t\tx\xE9y \x01z", 2, "z"},
      {"app \"\"\"\" \"\"", 1, "\"\""},
      {"app \"\"\"\" \"\"", 2, "\""},
      {"app a\"b c\"d e", 1, "ab cd"},
      {"app \"open ended", 1, "open ended"},
      {std::string("app one\0two", 11), 1, "one"},  // a zero byte ends the line
      {std::string("app one\0two", 11), 2, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SetLine(c.line);
    EXPECT_EQ(RunText(T(580, {Num(c.index)})), c.want) << "[" << c.line << "] #" << c.index;
  }
}

TEST_F(CommandLineTest, WholeLineAndExecutablePath) {
  SetLine("\"my app\" -x");
  ProcessTexts.executable_path = TextValue::FromString("/opt/kolvo/my app");
  EXPECT_EQ(RunText(T(244, {})), "\"my app\" -x");
  EXPECT_EQ(RunText(T(581, {})), "/opt/kolvo/my app");
}

// ---- fixed texts --------------------------------------------------------

TEST(TextRoutines, FixedTexts) {
  EXPECT_EQ(RunText(T(523, {})), "\r\n");
  EXPECT_EQ(RunText(T(717, {})), "");
  EXPECT_EQ(RunText(T(718, {})), "");
  // The current directory by its Windows name: the drive of the folder
  // holding it, then "\\" separators.
  char directory[4096];
  ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
  const std::string path = std::filesystem::canonical(directory).string();
  const std::string parent = std::filesystem::path(path).parent_path().string();
  setenv("KOLVO_DRIVES", ("Q=" + parent).c_str(), 1);
  ReloadDriveTable();
  EXPECT_EQ(RunText(T(443, {})), "Q:\\" + std::filesystem::path(path).filename().string());
  unsetenv("KOLVO_DRIVES");
  ReloadDriveTable();
}

}  // namespace
}  // namespace kolvo
