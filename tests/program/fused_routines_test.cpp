// Which routine the compiler chooses for the common operand shapes, that
// the items stay those of the general form, and that the chosen routine
// gives the general one's result and leaves the cursor at the same place.
// (fused_differential_test runs whole generated programs both ways.)
#include "program/fused_routines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/executor.h"
#include "program/compiler_internal.h"
#include "program/constant_routines.h"
#include "program/control_flow.h"
#include "program/routine_table.h"
#include "program/variable_access.h"
#include "tests/program/program_tree_builder.h"

namespace kolvo::test {
namespace {

constexpr int kReal = 43;
constexpr int kFunction = 47;
constexpr int kPlus = 39;
constexpr int kMinus = 40;
constexpr int kTimes = 41;
constexpr int kDivide = 42;
constexpr int kLess = 34;
constexpr int kEqual = 29;
constexpr int kIf = 2;
constexpr int kWhile = 6;

class FusedRoutinesTest : public CompilerTest {
 protected:
  // Globals g0 = 6, g1 = 4; one function whose LOCAL root holds l0 = 5.
  void LoadWith(const std::vector<Node>& program) {
    ResetCompiler();
    ClearProgramStacks();
    for (double v : {6.0, 4.0, 5.0}) Stacks.numbers.PushValue(v);
    Load({Def(kReal, 0), Def(kReal, 1)}, {E(kFunction, {Def(kReal, 2)})}, program);
    // The frame of the function: its one local on top.
    Stacks.numbers.PushCopy(2);
  }

  // Compiles item 0 with `compile`, fused and plain; both must have the
  // same items apart from the first routine, and evaluate alike.
  struct Both {
    std::vector<CodeItem> fused;
    std::vector<CodeItem> plain;
  };
  Both CompileBoth(const std::vector<Node>& program, bool (*compile)(int32_t)) {
    Both both;
    for (bool fuse : {true, false}) {
      LoadWith(program);
      compiler_detail::fuse_routines = fuse;
      EXPECT_TRUE(compile(0));
      std::vector<CodeItem>& code = fuse ? both.fused : both.plain;
      code.assign(ProgramCode.data(), ProgramCode.data() + ProgramCode.length());
    }
    compiler_detail::fuse_routines = true;
    EXPECT_EQ(both.fused.size(), both.plain.size());
    // Same items, same parameters and skip distances; only routines differ
    // (nested elements may have chosen theirs too).
    for (size_t k = 0; k < both.fused.size() && k < both.plain.size(); ++k) {
      EXPECT_EQ(both.fused[k].p1, both.plain[k].p1) << k;
      EXPECT_EQ(both.fused[k].p2, both.plain[k].p2) << k;
      EXPECT_EQ(both.fused[k].p3, both.plain[k].p3) << k;
    }
    return both;
  }

  void TearDown() override {
    compiler_detail::fuse_routines = true;
    CompilerTest::TearDown();
  }
};

TEST_F(FusedRoutinesTest, TwoOperandArithmeticTakesTheRoutineOfItsShapes) {
  const Node g0 = G(kReal, 0);
  const Node l0 = L(kReal, 1);
  struct Case {
    std::string name;
    Node element;
    bool fused;
    NumberStep step;
    OperandShape a, b;
    double value;
  };
  const std::vector<Case> cases = {
      {"global + constant", E(kPlus, {g0, Digits("2")}), true, NumberStep::kAdd,
       OperandShape::kGlobal, OperandShape::kConstant, 8},
      {"local - global", E(kMinus, {l0, g0}), true, NumberStep::kSubtract, OperandShape::kLocal,
       OperandShape::kGlobal, -1},
      {"constant * expression", E(kTimes, {Digits("3"), E(kPlus, {g0, l0})}), true,
       NumberStep::kMultiply, OperandShape::kConstant, OperandShape::kExpression, 33},
      {"expression / local", E(kDivide, {E(kPlus, {g0, g0}), l0}), true, NumberStep::kDivide,
       OperandShape::kExpression, OperandShape::kLocal, 2.4},
      {"equal operands divide to one", E(kDivide, {l0, l0}), true, NumberStep::kDivide,
       OperandShape::kLocal, OperandShape::kLocal, 1},
      {"two expressions stay general", E(kPlus, {E(kMinus, {g0}), E(kMinus, {l0})}), false,
       NumberStep::kAdd, OperandShape::kExpression, OperandShape::kExpression, -11},
      {"three operands stay general", E(kPlus, {g0, l0, Digits("1")}), false, NumberStep::kAdd,
       OperandShape::kGlobal, OperandShape::kLocal, 12},
      {"one operand stays general", E(kMinus, {g0}), false, NumberStep::kSubtract,
       OperandShape::kGlobal, OperandShape::kGlobal, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Both both = CompileBoth({c.element}, CompileNumber);
    if (c.fused) {
      EXPECT_EQ(both.fused[0].routine.Address(), Routine(FusedArithmetic(c.step, c.a, c.b)).Address());
    } else {
      EXPECT_EQ(both.fused[0].routine.Address(), both.plain[0].routine.Address());
    }
    ExecPointer = both.fused.data() + 1;
    const double fused = both.fused[0].routine.number();
    EXPECT_EQ(ExecPointer, both.fused.data() + both.fused.size());
    ExecPointer = both.plain.data() + 1;
    const double plain = both.plain[0].routine.number();
    EXPECT_EQ(ExecPointer, both.plain.data() + both.plain.size());
    EXPECT_DOUBLE_EQ(plain, c.value);
    EXPECT_EQ(fused, plain);
  }
}

TEST_F(FusedRoutinesTest, ComparisonsAssignmentsAndConditionsChooseTheirRoutines) {
  const Node g0 = G(kReal, 0);
  const Node l0 = L(kReal, 1);
  // Compared as logic values.
  for (const Node& element : {E(kLess, {l0, Digits("6")}), E(kEqual, {g0, Digits("6")}),
                              E(kLess, {g0, l0})}) {
    Both both = CompileBoth({element}, CompileLogic);
    NumberComparison comparison;
    OperandShape a, b;
    EXPECT_TRUE(DescribeFusedComparison(both.fused[0].routine, &comparison, &a, &b));
    ExecPointer = both.fused.data() + 1;
    const uint8_t fused = both.fused[0].routine.logic();
    ExecPointer = both.plain.data() + 1;
    EXPECT_EQ(fused, both.plain[0].routine.logic());
  }
  // A local assigned from a step, from a general sum of two expressions, and
  // from a constant; the global g1 from the local.
  struct Assignment {
    std::string name;
    Node command;
    int32_t entry;  // the stack entry written
    double value;
  };
  const std::vector<Assignment> assignments = {
      {"local from step", L(kReal, 1, {E(kTimes, {l0, Digits("2")})}), 3, 10},
      {"local from two expressions", L(kReal, 1, {E(kPlus, {E(kMinus, {g0}), E(kMinus, {g0})})}),
       3, -12},
      {"local from constant", L(kReal, 1, {Digits("7")}), 3, 7},
      {"global from local", G(kReal, 1, {l0}), 1, 5},
  };
  for (const Assignment& c : assignments) {
    SCOPED_TRACE(c.name);
    Both both = CompileBoth({c.command}, CompileCommand);
    EXPECT_NE(both.fused[0].routine.Address(), both.plain[0].routine.Address());
    for (std::vector<CodeItem>* code : {&both.fused, &both.plain}) {
      Stacks.numbers.Set(0, 6);
      Stacks.numbers.Set(1, 4);
      Stacks.numbers.Set(3, 5);
      ExecPointer = code->data() + 1;
      (*code)[0].routine.command();
      EXPECT_EQ(ExecPointer, code->data() + code->size());
      EXPECT_EQ(Stacks.numbers.Get(c.entry), c.value);
    }
  }
  // A conditional and a loop over a comparison read it in place.
  const Node counter_step = G(kReal, 1, {E(kPlus, {G(kReal, 1), Digits("1")})});
  const Node loop = E(kWhile, {E(7, {E(kLess, {G(kReal, 1), Digits("9")})}), E(8, {counter_step})});
  const Node branch = E(kIf, {E(3, {E(kLess, {g0, l0})}), E(4, {G(kReal, 1, {Digits("1")})}),
                              E(5, {G(kReal, 1, {Digits("2")})})});
  for (const Node& command : {loop, branch}) {
    Both both = CompileBoth({command}, CompileCommand);
    EXPECT_NE(both.fused[0].routine.Address(), both.plain[0].routine.Address());
    double results[2];
    int k = 0;
    for (std::vector<CodeItem>* code : {&both.fused, &both.plain}) {
      Stacks.numbers.Set(1, 4);
      ExecPointer = code->data() + 1;
      (*code)[0].routine.command();
      EXPECT_EQ(ExecPointer, code->data() + code->size());
      results[k++] = Stacks.numbers.Get(1);
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

// A list of two operands that was cut back must not make a later list at
// the same position look like a pair.
TEST_F(FusedRoutinesTest, ACutBackPairLeavesNoTraceForTheNextList) {
  LoadWith({E(kPlus, {G(kReal, 0), Digits("2")}), E(kPlus, {G(kReal, 0), L(kReal, 1), Digits("1")})});
  ASSERT_TRUE(CompileNumber(0));
  ProgramCode.CutBack(0);
  const int32_t second = 1 + CountItems(E(kPlus, {G(kReal, 0), Digits("2")})) - 1;
  ASSERT_TRUE(CompileNumber(second));
  EXPECT_EQ(ProgramCode[0].routine.Address(), FindRoutineBinding(kPlus, CodeType::kNumber)->routine.Address());
  ExecPointer = &ProgramCode[1];
  EXPECT_EQ(ProgramCode[0].routine.number(), 12.0);
  EXPECT_EQ(ExecPointer, ProgramCode.data() + ProgramCode.length());
}

}  // namespace
}  // namespace kolvo::test
