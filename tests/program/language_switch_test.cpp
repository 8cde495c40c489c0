/*
 * Switches the language of a loaded program and checks which entries of the text stack follow it.
 * The fixture loads a small container with an English and a Czech text block; a test then changes
 * some stack entries, calls SwitchLanguage or runs its bound routines, and reads the texts and the
 * Language global back. The stacks, the compiler state and the language are global, so the fixture
 * empties or resets them before each load and after each test.
 */
#include "program/language_switch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/code.h"
#include "program/compiler.h"
#include "base/container.h"
#include "base/language.h"
#include "program/loader.h"
#include "program/loader_bindings.h"
#include "base/memory_manager.h"
#include "tests/program/test_container_writer.h"
#include "values/empty_values.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

using test::TestContainer;

// Positions in the language table, not the ids that SwitchLanguage takes: Czech is index 1 with id
// 5, German index 3 with id 7.
constexpr int kCzechIndex = 1;
constexpr int kGermanIndex = 3;

std::string Text(int32_t i) {
  const TextValue& t = Stacks.texts.Get(i);
  return std::string(t.CStr(), size_t(t.Length()));
}

std::vector<std::string> AllTexts() {
  std::vector<std::string> all;
  for (int32_t i = 0; i < Stacks.texts.length(); ++i) all.push_back(Text(i));
  return all;
}

// Three texts in English and Czech; GLOBAL defines text variables on the
// first two and a global list of two texts on the third.
TestContainer ProgramWithTexts() {
  TestContainer c;
  c.AddTextBlock(9, {"hello", "world", "list"});
  c.AddTextBlock(5, {"ahoj", "svet", "seznam"});
  test::TestSection& global = c[kSectionGlobal];
  global.Item(0, 0, 0, kSectionText, 0, -1, -1, 51);
  global.Item(0, 0, 0, kSectionText, 1, -1, -1, 51);
  global.Item(0x01, 0, 0, -1, -1, -1, -1, 56);    // list group
  global.Item(0x03, 0, 0, -1, -1, -1, -1, 255);   // its size ...
  global.Item(0x00, 0, 0, -1, -1, -1, -1, 19);    // ... the digit 2
  global.Item(0x00, 0, 0, kSectionText, 2, -1, -1, 51);
  return c;
}

class LanguageSwitchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(memory::Initialise());
    CreateSharedEmptyValues();
  }
  void TearDown() override {
    ClearProgramStacks();
    ResetCompiler();
    SelectLanguage(kEnglishIndex);
  }

  void Load(int language_index) {
    // The stacks are emptied while bytes_ still holds the previous container, because bodies on
    // them may point into it. The language has to be selected before LoadProgram, which chooses
    // the texts by it.
    ClearProgramStacks();
    ResetCompiler();
    SelectLanguage(language_index);
    bytes_ = ProgramWithTexts().Build();
    ASSERT_EQ(CheckContainer(bytes_.data(), bytes_.size(), &view_), ContainerStatus::kValid);
    LoadProgram(view_);
  }

  std::vector<uint8_t> bytes_;
  ContainerView view_;
};

TEST_F(LanguageSwitchTest, TheLoaderRecordsTheGlobalTextListsAroundTheListPass) {
  Load(kEnglishIndex);
  // The section's own three texts take entries 0 to 2, so the two list elements are entries 3 and
  // 4 and the end is exclusive.
  EXPECT_EQ(Loader.global_list_texts_begin, 3);
  EXPECT_EQ(Loader.global_list_texts_end, 5);
  EXPECT_EQ(AllTexts(), (std::vector<std::string>{"hello", "world", "list", "list", "list"}));
}

TEST_F(LanguageSwitchTest, ReplacesTheTextsStillFromTextButNotAssignedOnesNorGlobalLists) {
  Load(kEnglishIndex);
  // What the compiler and the calls add above the globals: the copies of
  // two text constants (of texts 0 and 1) and a local copy of text 2.
  Stacks.texts.PushCopy(0);
  Stacks.texts.PushCopy(1);
  Stacks.texts.PushCopy(2);
  // The program has assigned variable 1.
  Stacks.texts.Set(1, TextValue::FromString("mine"));

  // Entries 0 and 2 turn Czech and the assigned entry 1 stays. Entries 3 and 4 came from text 2
  // too, but lie in the recorded list range and keep "list". Entry 6 becomes "svet" because it was
  // copied from variable 1 before the assignment.
  SwitchLanguage(5);
  EXPECT_EQ(Language.current_index, kCzechIndex);
  EXPECT_EQ(Language.language_id, 5u);
  EXPECT_EQ(Language.fallback_index, 19);
  EXPECT_EQ(Language.decimal_separator, ',');
  EXPECT_EQ(AllTexts(), (std::vector<std::string>{"ahoj", "mine", "seznam", "list", "list",
                                                  "ahoj", "svet", "seznam"}));

  // The replaced texts carry their serials again, so a second switch finds them.
  SwitchLanguage(9);
  EXPECT_EQ(Language.current_index, kEnglishIndex);
  EXPECT_EQ(AllTexts(), (std::vector<std::string>{"hello", "mine", "list", "list", "list",
                                                  "hello", "world", "list"}));
}

TEST_F(LanguageSwitchTest, TheCurrentLanguageIdChangesNothing) {
  Load(kEnglishIndex);
  TextValue marked = TextValue::FromString("marked");
  marked.body()->cache = 0;  // looks like TEXT entry 0
  Stacks.texts.Set(0, marked);
  // Id 9 is already current, so the marked body stays although its cache word names text 0. The
  // switch to 5 then replaces the same entry, which shows that the mark itself was good.
  SwitchLanguage(9);
  EXPECT_EQ(Text(0), "marked");
  SwitchLanguage(5);
  EXPECT_EQ(Text(0), "ahoj");
}

TEST_F(LanguageSwitchTest, AnUnknownLanguageIdSelectsTheStartupLanguage) {
  // Started in German, which has no block: its texts fall back to English.
  Load(kGermanIndex);
  EXPECT_EQ(Text(0), "hello");
  for (int32_t unknown : {0x99, 0, -1}) {
    SCOPED_TRACE(unknown);
    // Going to Czech first makes the return to German visible; otherwise "hello" could be left
    // over from the load or the previous round.
    SwitchLanguage(5);
    ASSERT_EQ(Text(0), "ahoj");
    SwitchLanguage(unknown);
    EXPECT_EQ(Language.current_index, kGermanIndex);
    EXPECT_EQ(Language.language_id, 7u);
    EXPECT_EQ(Text(0), "hello");
  }
}

// A fraction on purpose: the command has to bring 5.2 to the whole id 5.
double CzechLanguageNumber() { return 5.2; }

TEST_F(LanguageSwitchTest, TheCommandAndTheNumberFormRunFromTheirBindings) {
  Load(kEnglishIndex);
  Routine command, number;
  for (const RoutineBinding& b : LanguageSwitchBindings()) {
    ASSERT_EQ(b.code, 397);
    if (b.context == CodeType::kCommand) command = b.routine;
    if (b.context == CodeType::kNumber) number = b.routine;
  }
  ASSERT_NE(command.command, nullptr);
  ASSERT_NE(number.number, nullptr);

  // The command uses up two items, itself and its argument, so the cursor must stop at the empty
  // third. The number form has no argument and moves on by one.
  CodeItem items[3] = {{command, 0, -1, 0}, {Routine(&CzechLanguageNumber), 0, -1, 0}, {}};
  ExecPointer = items;
  EvaluateCommand();
  EXPECT_EQ(ExecPointer, items + 2);
  EXPECT_EQ(Language.current_index, kCzechIndex);
  EXPECT_EQ(Text(0), "ahoj");

  items[0] = {number, 0, -1, 0};
  ExecPointer = items;
  EXPECT_EQ(EvaluateNumber(), 5.0);
  EXPECT_EQ(ExecPointer, items + 1);
}

}  // namespace
}  // namespace kolvo
