/*
 * Evaluates elements of codes 35 to 38 through test::EvaluateLogicElement and compares the result
 * with 1 or 0. The first test varies the values and number of plain operands, the second uses
 * operands that record their own evaluation, so it also sees which of them ran. The probe counter
 * is shared by all cases and has to be zeroed before each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/functions/code_builder.h"

namespace kolvo {
namespace {

using test::Bool;
using test::L;
using test::LogicProbe;

// The cases for 37 expect true for an odd number of true operands: three trues fold to false after
// two, then back to true.
TEST(LogicRoutines, ConnectivesOverTablesOfOperands) {
  struct Case {
    int code;
    std::vector<bool> operands;
    bool expected;
  };
  const Case cases[] = {
      {35, {false}, false},
      {35, {true}, true},
      {35, {true, true, true}, true},
      {35, {true, true, false}, false},
      {36, {false}, false},
      {36, {false, false}, false},
      {36, {false, false, true}, true},
      {37, {true}, true},
      {37, {true, true}, false},
      {37, {true, true, true}, true},
      {37, {false, true, false, false}, true},
      {38, {true}, false},
      {38, {false}, true},
  };
  for (const Case& c : cases) {
    std::vector<test::Element> operands;
    for (bool b : c.operands) operands.push_back(Bool(b));
    EXPECT_EQ(test::EvaluateLogicElement(L(c.code, operands)), c.expected ? 1 : 0)
        << c.code << " with " << c.operands.size() << " operands";
  }
}

TEST(LogicRoutines, AndAndOrSkipTheOperandsAfterTheDecidingOne) {
  struct Case {
    int code;
    std::vector<test::Element> operands;
    bool expected;
    // Bool operands add nothing here. In the second case the first probe runs, Bool(false) settles
    // the result, and the two probes nested in the 36 are passed over, leaving 1.
    int evaluated_probes;
  };
  // Probes count their evaluations; an operand of several items (a nested
  // connective) checks that the skip lands after the whole list.
  const Case cases[] = {
      {35, {Bool(false), LogicProbe(true), LogicProbe(true)}, false, 0},
      {35, {LogicProbe(true), Bool(false), L(36, {LogicProbe(true), LogicProbe(true)})}, false, 1},
      {35, {LogicProbe(true), LogicProbe(true), LogicProbe(false)}, false, 3},
      {35, {L(36, {Bool(false), LogicProbe(false)}), LogicProbe(true)}, false, 1},
      {36, {Bool(true), LogicProbe(false), LogicProbe(false)}, true, 0},
      {36, {LogicProbe(false), L(35, {Bool(true), LogicProbe(true)}), LogicProbe(false)}, true, 2},
      {36, {LogicProbe(false), LogicProbe(false), LogicProbe(true)}, true, 3},
      {36, {LogicProbe(false), LogicProbe(false)}, false, 2},
      {37, {LogicProbe(true), LogicProbe(true), LogicProbe(true)}, true, 3},
      {38, {L(35, {LogicProbe(false), LogicProbe(true)})}, true, 1},
  };
  for (const Case& c : cases) {
    test::ProbeCalls() = 0;
    EXPECT_EQ(test::EvaluateLogicElement(L(c.code, c.operands)), c.expected ? 1 : 0) << c.code;
    EXPECT_EQ(test::ProbeCalls(), c.evaluated_probes) << c.code;
  }
}

}  // namespace
}  // namespace kolvo
