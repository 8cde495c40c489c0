/*
 * Parses input-script lines that act on window objects and checks how the resulting events are
 * handed out. The first two tests give ParseInputScript one script per table row and compare
 * either the single event it yields or the start of its error text. The last one passes parsed
 * events to a ScriptedInput, where Deliver moves the tick forward and TakeControlEvents collects
 * what has come due, so Deliver has to run first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/input_script.h"

namespace kolvo {
namespace {

TEST(ControlScriptTest, WindowObjectLinesParse) {
  struct Case {
    const char* line;
    ControlAction action;
    int32_t object;
    int32_t number;
    uint32_t scroll_code;
    const char* text;
  };
  // The text of a type line is kept raw: a "#" and a trailing space stay in it, while the blanks
  // before it and a final carriage return are dropped. Scroll words turn into codes, here pagedown
  // 3, thumb 4 and bottom 7, and the thumb position 9000 lands in number.
  const Case cases[] = {
      {"3 click 7", ControlAction::kClick, 7, 0, 0, ""},
      {"3 type 2 Ada # not a comment ", ControlAction::kType, 2, 0, 0, "Ada # not a comment "},
      {"3 type 2", ControlAction::kType, 2, 0, 0, ""},
      {"3 type  0x2\tx\r", ControlAction::kType, 2, 0, 0, "x"},
      {"3 select 4 0", ControlAction::kSelect, 4, 0, 0, ""},
      {"3 check 5 2", ControlAction::kCheck, 5, 2, 0, ""},
      {"3 scroll 6 pagedown", ControlAction::kScroll, 6, 0, 3, ""},
      {"3 scroll 6 thumb 9000", ControlAction::kScroll, 6, 9000, 4, ""},
      {"3 scroll 6 bottom", ControlAction::kScroll, 6, 0, 7, ""},
      {"3 focus 9", ControlAction::kFocus, 9, 0, 0, ""},
      {"3 close 1", ControlAction::kClose, 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.line, &events, &error)) << error;
    ASSERT_EQ(events.size(), 1u);
    const ScriptEvent& e = events[0];
    EXPECT_EQ(e.kind, ScriptEventKind::kControl);
    EXPECT_EQ(e.action, c.action);
    EXPECT_EQ(e.object, c.object);
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(e.scroll_code, c.scroll_code);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.line, 1);
  }
}

TEST(ControlScriptTest, BadWindowObjectLinesAreNamed) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"1 click", "line 1: expected the window object after \"click\""},
      {"1 click x", "line 1: bad window object \"x\""},
      {"1 click 2 3", "line 1: expected \"TICK click OBJ\""},
      {"1 select 2", "line 1: expected \"TICK select OBJ N\""},
      {"1 check 2 3", "line 1: bad check state \"3\""},
      {"\n1 scroll 2 sideways", "line 2: expected \"TICK scroll OBJ"},
      {"1 scroll 2 thumb", "line 1: expected \"TICK scroll OBJ"},
      {"1 scroll 2 top 5", "line 1: expected \"TICK scroll OBJ"},
      {"1 close x", "line 1: expected \"TICK close\" or \"TICK close OBJ\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.script, &events, &error));
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

TEST(ControlScriptTest, ActionsWaitForTheirTickAndComeOutOnce) {
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("0 click 1\n2 focus 3\n", &events, &error));
  ScriptedInput input(events);
  MessageQueue queue;
  // Tick 1 releases the click of tick 0, which is already past, and holds back the focus of tick
  // 2.
  input.Deliver(1, queue);
  std::vector<ScriptEvent> due = input.TakeControlEvents();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].action, ControlAction::kClick);
  // Taking the events empties the list, so an action cannot be carried out twice.
  EXPECT_TRUE(input.TakeControlEvents().empty());
  input.Deliver(2, queue);
  due = input.TakeControlEvents();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].object, 3);
  EXPECT_EQ(queue.size(), 0u);  // nothing goes to the queue by itself
}

}  // namespace
}  // namespace kolvo
