// The compile functions: the common prologue, lists and operands, named
// parameters and their defaults, constants and variable references. Each
// test builds program trees, compiles them, checks the CodeArray's layout
// and, where the routines exist, runs the code.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "program/compiler_internal.h"
#include "base/code_array.h"
#include "program/compiler.h"
#include "program/constant_routines.h"
#include "base/executor.h"
#include "base/language.h"
#include "program/pending_elements.h"
#include "program/routine_table.h"
#include "program/variable_access.h"
#include "values/palette.h"
#include "tests/program/program_tree_builder.h"
#include "values/map_value.h"
#include "values/program_stacks.h"

namespace kolvo::test {
namespace {

// Element codes for the trees built below. Three matter by what fails or disappears: kGroup adds
// nothing itself and its members join the surrounding list, kUnknown compiles in no context used
// here, and kLoopExit does not compile as a number.
constexpr int kFunction = 47;
constexpr int kGroup = 1;
constexpr int kReal = 43;
constexpr int kText = 51;
constexpr int kPlus = 39;
constexpr int kMinus = 40;
constexpr int kNot = 38;
constexpr int kTrue = 65;
constexpr int kFalse = 66;
constexpr int kNumber = 16;
constexpr int kTextConstant = 64;
constexpr int kColor = 301;
constexpr int kList = 56;
constexpr int kSize = 255;
constexpr int kIndex = 256;
constexpr int kStep = 257;
constexpr int kUnknown = 9999;
constexpr int kLoopExit = 9;

// Wrapping the plain function in a Routine gives its address in the same form that
// CodeItem::routine.Address() returns, so the two can be compared directly.
template <class F>
const void* Address(F* f) {
  return Routine(f).Address();
}

// The routines the compiler is expected to pick for an element: the
// binding's when there is one, else the pending stand-in.
struct ElementRoutines {
  const void* routine;
  const void* alternate;
};
// With a pending routine both fields hold the same address, so a comparison can then no longer
// tell the main form from the alternate one.
ElementRoutines RoutinesOf(int code, CodeType context) {
  if (const RoutineBinding* binding = FindRoutineBinding(code, context)) {
    return {binding->routine.Address(), binding->alternate.Address()};
  }
  const void* stand_in = PendingRoutineFor(context).Address();
  return {stand_in, stand_in};
}

// The read table holds Routine objects and is asked for the address directly, while the assign
// table's entries go through Address() first. Both are indexed by the numeric value of the form,
// so the order of VariableForm must match the order of the tables.
const void* ReadOf(CodeType type, VariableForm form) {
  return VariableRoutinesFor(type).read[static_cast<int>(form)].Address();
}
const void* AssignOf(CodeType type, VariableForm form) {
  return Address(VariableRoutinesFor(type).assign[static_cast<int>(form)]);
}

// The double is split over p1 and p2 and joined again here. The check on the routine is not fatal:
// for an item of another kind the test is marked as failed, but a meaningless number is still
// returned.
double ConstantOf(const CodeItem& item) {
  EXPECT_EQ(item.routine.Address(), Address(&NumberConstantRoutine));
  return JoinNumberConstant(item.p1, item.p2);
}

class CompileFunctionsTest : public CompilerTest {
 protected:
  // These cases check the general routines item by item; the routines the
  // compiler chooses for common shapes are checked in fused_routines_test.
  void SetUp() override {
    // The flag is global, so it is cleared for every test of this fixture and set again in
    // TearDown. Otherwise tests that run later in the same process would also compile without
    // fused routines.
    CompilerTest::SetUp();
    compiler_detail::fuse_routines = false;
  }
  void TearDown() override {
    compiler_detail::fuse_routines = true;
    CompilerTest::TearDown();
  }
  // Evaluates the code from `start` and checks that it ends at the array's end.
  double RunNumber(int32_t start) {
    // Evaluation moves the global ExecPointer past the items it consumes. The end check therefore
    // shows that the layout and the routines agree on the length of the code, but it holds only if
    // the code at `start` is the last in the array. That is why tests cut the array back before
    // they compile the next item to run.
    ExecPointer = &ProgramCode[start];
    const double value = EvaluateNumber();
    EXPECT_EQ(ExecPointer, ProgramCode.data() + ProgramCode.length());
    return value;
  }
  uint8_t RunLogic(int32_t start) {
    ExecPointer = &ProgramCode[start];
    const uint8_t value = EvaluateLogic();
    EXPECT_EQ(ExecPointer, ProgramCode.data() + ProgramCode.length());
    return value;
  }
  void RunCommand(int32_t start) {
    ExecPointer = &ProgramCode[start];
    EvaluateCommand();
    EXPECT_EQ(ExecPointer, ProgramCode.data() + ProgramCode.length());
  }
  TextValue RunText(int32_t start) {
    ExecPointer = &ProgramCode[start];
    TextValue value;
    EvaluateText(value);
    EXPECT_EQ(ExecPointer, ProgramCode.data() + ProgramCode.length());
    return value;
  }

  // A body of commands as PROGRAM root 0, numbers x and y as GLOBAL 0, 1.
  void LoadBody(std::vector<Node> commands) {
    // The definitions refer to slots 0 and 1, so the number stack must be empty on entry, and a
    // test that loads twice clears the stacks in between. The function takes program index 0,
    // which makes the first command index 1.
    Stacks.numbers.PushValue(0.0);
    Stacks.numbers.PushValue(0.0);
    Load({Def(kReal, 0), Def(kReal, 1)}, {}, {E(kFunction, std::move(commands))});
  }
  // An assignment is a variable reference with the value as its child. The same reference without
  // a child is a read, and as a command it fails to compile.
  static Node SetX(Node value) { return G(kReal, 0, {std::move(value)}); }
  static Node SetY(Node value) { return G(kReal, 1, {std::move(value)}); }
};

// ---- prologue and command lists ---------------------------------------------

TEST_F(CompileFunctionsTest, AnUnknownCommandDropsOutOfItsSequence) {
  LoadBody({SetX(Digits("1")), E(kUnknown), SetY(Digits("2"))});
  Compile();
  // Items: 0 the sequence head, 1 and 2 the assignment to x with its constant, 3 and 4 the same
  // for y. The unknown command leaves no item behind.
  ASSERT_EQ(ProgramCode.length(), 5);
  EXPECT_EQ(Compiler.program.info[0].code_position, 0);
  const CodeItem& head = ProgramCode[0];
  EXPECT_EQ(head.routine.Address(), Address(&SequenceRoutine));
  // The head holds the number of members less one, counted after failed commands have dropped out:
  // two assignments give 1.
  EXPECT_EQ(head.p1, 1);
  // Each member's first item holds its distance to the end of the list.
  EXPECT_EQ(ProgramCode[1].routine.Address(), AssignOf(CodeType::kNumber, VariableForm::kGlobal));
  // The list ends at 5, so the member at item 1 holds 5 - 1 = 4 and the one at item 3 holds 5 - 3
  // = 2.
  EXPECT_EQ(ProgramCode[1].p3, 4);
  EXPECT_EQ(ProgramCode[3].p1, 1);
  EXPECT_EQ(ProgramCode[3].p3, 2);
  RunCommand(0);
  EXPECT_EQ(Stacks.numbers.Get(0), 1.0);
  EXPECT_EQ(Stacks.numbers.Get(1), 2.0);
}

TEST_F(CompileFunctionsTest, BodiesWithOneOrNoCommand) {
  Stacks.numbers.PushValue(0.0);
  Load({Def(kReal, 0)}, {},
       {E(kFunction, {E(kUnknown), G(kReal, 0, {Digits("3")})}), E(kFunction), E(kFunction, {E(kUnknown)})});
  Compile();
  // The first body takes three items: the single head, the assignment and its constant. The empty
  // body and the one whose only command fails take one NoOperation each, so every body still has
  // code to run.
  ASSERT_EQ(ProgramCode.length(), 5);
  EXPECT_EQ(ProgramCode[0].routine.Address(), Address(&SingleRoutine));
  EXPECT_EQ(ProgramCode[1].p3, 2);
  EXPECT_EQ(ProgramCode[3].routine.Address(), Address(&NoOperation));
  EXPECT_EQ(ProgramCode[4].routine.Address(), Address(&NoOperation));
  // Tree indices count every node: function 0, the unknown command 1, the assignment 2, the number
  // 3 and its digit 4. The second function is therefore item 5 and the third item 6.
  EXPECT_EQ(Compiler.program.info[5].code_position, 3);
  EXPECT_EQ(Compiler.program.info[6].code_position, 4);
  // RunCommand cannot be used here, because it expects to stop at the end of the array. The first
  // body stops at item 3, where the second one begins.
  ExecPointer = &ProgramCode[0];
  EvaluateCommand();
  EXPECT_EQ(ExecPointer, &ProgramCode[3]);
  EXPECT_EQ(Stacks.numbers.Get(0), 3.0);
  EXPECT_EQ(EntryPosition(), 0);
}

TEST_F(CompileFunctionsTest, OnlyTheItemsOwnSwitchOffBitsCount) {
  struct Case {
    uint32_t flags;
    bool compiled;
  };
  // Either of the bits 0x10 and 0x80 is enough to drop a command. 0x6C is 0x04, 0x08, 0x20 and
  // 0x40 together and holds neither, so that command is compiled.
  const std::vector<Case> cases = {
      {0x10, false}, {0x80, false}, {0x90, false}, {0x04, true},
      {0x08, true},  {0x20, true},  {0x40, true},  {0x6C, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    ResetCompiler();
    ClearProgramStacks();
    // The command itself, and one inside a switched-off group.
    LoadBody({SetX(Digits("1")).Flags(c.flags), E(kGroup, {SetY(Digits("2")).Flags(c.flags)}).Flags(0x90)});
    Compile();
    // When both commands are dropped the body is a lone NoOperation, so the run still reaches the
    // end and leaves x and y at 0.
    RunCommand(0);
    EXPECT_EQ(Stacks.numbers.Get(0), c.compiled ? 1.0 : 0.0);
    EXPECT_EQ(Stacks.numbers.Get(1), c.compiled ? 2.0 : 0.0);
  }
  // A switched-off operand is missing like any other.
  ResetCompiler();
  ClearProgramStacks();
  // With 6 switched off the sum has one operand left and gives 5. The assignment around it
  // compiles as usual.
  LoadBody({SetX(E(kPlus, {Digits("5"), Digits("6").Flags(0x10)}))});
  Compile();
  RunCommand(0);
  EXPECT_EQ(Stacks.numbers.Get(0), 5.0);
}

TEST_F(CompileFunctionsTest, CompileFunctionsRefuseIndicesOutsideProgram) {
  Load({}, {}, {E(kTrue)});
  // The program holds one item, so 1 is the first index past its end. A refused index returns
  // false and emits nothing.
  for (int32_t index : {-1, 1, 1000}) {
    EXPECT_FALSE(CompileLogic(index));
  }
  EXPECT_EQ(ProgramCode.length(), 0);
  EXPECT_TRUE(CompileLogic(0));
  EXPECT_EQ(ProgramCode.length(), 1);
}

TEST_F(CompileFunctionsTest, NestingTooDeepIsDroppedNotOverflowed) {
  struct Case {
    int depth;
    bool compiled;
  };
  for (const Case& c : {Case{1000, true}, Case{200000, false}}) {
    SCOPED_TRACE(c.depth);
    ResetCompiler();
    // not (not (... (true))), written record by record.
    std::vector<uint8_t> records;
    for (int k = 0; k <= c.depth; ++k) {
      const bool last = k == c.depth;
      // Each record is eight 32-bit values. The first is the number of children, 1 for each "not"
      // and 0 for the innermost "true", and the last is the element code.
      for (int32_t v : {last ? 0 : 1, 0, 0, -1, -1, -1, -1, last ? kTrue : kNot}) {
        PutI32(records, static_cast<uint32_t>(v));
      }
    }
    ProgramTrees trees;
    // The tree refers to the vector's buffer. The pointer is taken after the last record is
    // written, since growth can move the buffer, and the vector outlives compiling and running.
    trees.program = records.data();
    // A depth of 1000 means 1000 "not" records and one "true", hence the extra one.
    trees.program_count = c.depth + 1;
    RunDefinitionPasses(trees);
    EXPECT_EQ(CompileLogic(0), c.compiled);
    if (c.compiled) {
      // An even number of negations leaves "true" as it was, so depth 1000 gives 1. At depth
      // 200000 compiling returns false and the array is empty again, with no partly built chain
      // left in it.
      EXPECT_EQ(RunLogic(0), c.depth % 2 == 0 ? 1 : 0);
    } else {
      EXPECT_EQ(ProgramCode.length(), 0);
    }
  }
}

// ---- operand lists and operands --------------------------------------------------

TEST_F(CompileFunctionsTest, OperandListsTakeTheirFormFromTheMemberCount) {
  const ElementRoutines plus = RoutinesOf(kPlus, CodeType::kNumber);
  const ElementRoutines minus = RoutinesOf(kMinus, CodeType::kNumber);
  struct Case {
    std::string name;
    Node element;
    const void* head;
    int32_t p1;
    double value;
  };
  // The form follows from the operands that compile, not from the children in the tree. Two or
  // more take the main routine with p1 one less than their number; a single one takes the
  // alternate with p1 0. Nested groups count by their members, so 1, 2 and 3 give p1 = 2 and the
  // sum 6.
  const std::vector<Case> cases = {
      {"sum of two", E(kPlus, {Digits("2"), Digits("3")}), plus.routine, 1, 5},
      {"sum of one", E(kPlus, {Digits("4")}), plus.alternate, 0, 4},
      {"negation", E(kMinus, {Digits("5")}), minus.alternate, 0, -5},
      {"difference of three", E(kMinus, {Digits("10"), Digits("3"), Digits("2")}), minus.routine, 2, 5},
      {"loop exit is no number", E(kPlus, {E(kLoopExit), Digits("3")}), plus.alternate, 0, 3},
      {"groups are opened", E(kPlus, {E(kGroup, {Digits("1"), E(kGroup, {Digits("2")})}), Digits("3")}),
       plus.routine, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCompiler();
    ClearProgramStacks();
    Load({}, {}, {c.element});
    ASSERT_TRUE(CompileNumber(0));
    EXPECT_EQ(ProgramCode[0].routine.Address(), c.head);
    EXPECT_EQ(ProgramCode[0].p1, c.p1);
    EXPECT_EQ(RunNumber(0), c.value);
  }
}

TEST_F(CompileFunctionsTest, ListMembersHoldTheirDistanceToTheEnd) {
  // 10 - (1 + 2) - 3: the second member is three items long.
  Load({}, {}, {E(kMinus, {Digits("10"), E(kPlus, {Digits("1"), Digits("2")}), Digits("3")})});
  ASSERT_TRUE(CompileNumber(0));
  ASSERT_EQ(ProgramCode.length(), 6);
  // The outer list ends at 6, so its members at items 1, 2 and 5 hold 5, 4 and 1. The inner list
  // ends at 5, so items 3 and 4 hold 2 and 1. Item 2 is both a member of the outer list and the
  // head of the inner one: its p3 belongs to the outer list.
  EXPECT_EQ(ProgramCode[1].p3, 5);
  EXPECT_EQ(ProgramCode[2].p3, 4);
  EXPECT_EQ(ProgramCode[3].p3, 2);  // inside the inner list: to its own end
  EXPECT_EQ(ProgramCode[4].p3, 1);
  EXPECT_EQ(ProgramCode[5].p3, 1);
  EXPECT_EQ(RunNumber(0), 4.0);
}

TEST_F(CompileFunctionsTest, AMissingOperandFailsTheEnclosingElementAndCutsBack) {
  struct Case {
    std::string name;
    Node command;
  };
  // A failure climbs until something can do without the failed part. In "negation of an empty sum"
  // the sum has no operand, so the negation has none either, and the assignment then lacks its
  // value.
  const std::vector<Case> cases = {
      {"empty sum", SetX(E(kPlus))},
      {"sum of nothing that compiles", SetX(E(kPlus, {E(kLoopExit), E(kUnknown)}))},
      {"negation of an empty sum", SetX(E(kMinus, {E(kPlus)}))},
      {"assignment whose value fails", SetX(E(kUnknown))},
      {"assignment without child", G(kReal, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCompiler();
    ClearProgramStacks();
    LoadBody({c.command});
    // The item in front marks where the command's code would start. A failed compile must cut back
    // to length 1: a higher length would mean leftover items, and 0 would mean that earlier code
    // was lost.
    EmitItem(Routine(&NoOperation));
    EXPECT_FALSE(CompileCommand(1));
    EXPECT_EQ(ProgramCode.length(), 1);
  }
  // In a body the failed command simply is not there, and "-" with only its
  // second operand failing still negates the first.
  ResetCompiler();
  ClearProgramStacks();
  // The assignment to x drops out, leaving one command under a single head. In the difference only
  // 7 compiles, so the one-operand form is chosen and y becomes -7.
  LoadBody({SetX(E(kPlus)), SetY(E(kMinus, {Digits("7"), E(kPlus)}))});
  Compile();
  EXPECT_EQ(ProgramCode[0].routine.Address(), Address(&SingleRoutine));
  RunCommand(0);
  EXPECT_EQ(Stacks.numbers.Get(1), -7.0);
}

TEST_F(CompileFunctionsTest, AnOperandIsTheFirstChildWhateverItIs) {
  struct Case {
    std::string name;
    std::vector<Node> children;
    bool compiled;
    uint8_t value;
  };
  // Later children are neither checked nor used to replace the first: an unknown second child does
  // no harm, and a valid second child does not rescue an unknown first one. The compiled cases
  // give 1 because they negate "false".
  const std::vector<Case> cases = {
      {"constant", {E(kFalse)}, true, 1},
      {"only the first child counts", {E(kFalse), E(kUnknown)}, true, 1},
      {"a first child that fails", {E(kUnknown), E(kFalse)}, false, 0},
      {"a parameter item is not an operand", {E(3, {E(kTrue)})}, false, 0},
      {"no child", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCompiler();
    ClearProgramStacks();
    Load({}, {}, {E(kNot, c.children)});
    EXPECT_EQ(CompileLogic(0), c.compiled);
    if (c.compiled) {
      EXPECT_EQ(RunLogic(0), c.value);
    } else {
      EXPECT_EQ(ProgramCode.length(), 0);
    }
  }
}

TEST_F(CompileFunctionsTest, OptionalOperandsChooseTheRoutine) {
  // random: with an operand a number up to it, without one below 1.
  const ElementRoutines random = RoutinesOf(104, CodeType::kNumber);
  struct Case {
    std::string name;
    std::vector<Node> children;
    const void* routine;
    int32_t length;
  };
  // An operand that fails is treated like one that is absent: the element still compiles, in its
  // shorter form. The 6 after the unknown child is not tried in its place.
  const std::vector<Case> cases = {
      {"with operand", {Digits("6")}, random.routine, 2},
      {"without", {}, random.alternate, 1},
      {"operand that fails", {E(kUnknown), Digits("6")}, random.alternate, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCompiler();
    ClearProgramStacks();
    Load({}, {}, {E(104, c.children)});
    ASSERT_TRUE(CompileNumber(0));
    EXPECT_EQ(ProgramCode[0].routine.Address(), c.routine);
    EXPECT_EQ(ProgramCode.length(), c.length);
  }
}

// ---- parameters ------------------------------------------------------------------------

TEST_F(CompileFunctionsTest, ParametersAreFoundByCodeAndEmittedInLayoutOrder) {
  // "point": [303 colour = white, 304 size = 1, 306 x = 0, 307 y = 0].
  Load({}, {},
       {E(305, {E(306, {Digits("5")}),
                E(303),                                   // no value: not the parameter
                E(303, {Digits("4").Flags(0x10)}),        // value does not compile: go on
                E(303, {Digits("7")}).Flags(0x90),        // the parameter item's bits do not matter
                E(303, {Digits("8")}),                    // never reached
                E(304, {E(kUnknown), Digits("9")})})});   // only the first child is the value
  ASSERT_TRUE(CompileCommand(0));
  // One head and four parameters, emitted as 303, 304, 306, 307 although 306 comes first in the
  // tree. Item 1 is 7 because the search for 303 passes over two unusable entries and stops at the
  // first value that compiles. For 304 the first child fails and the 9 behind it is not tried, so
  // the default 1 is used.
  ASSERT_EQ(ProgramCode.length(), 5);
  EXPECT_EQ(ProgramCode[0].routine.Address(), RoutinesOf(305, CodeType::kCommand).routine);
  EXPECT_EQ(ConstantOf(ProgramCode[1]), 7.0);
  EXPECT_EQ(ConstantOf(ProgramCode[2]), 1.0);  // default of 304
  EXPECT_EQ(ConstantOf(ProgramCode[3]), 5.0);
  EXPECT_EQ(ConstantOf(ProgramCode[4]), 0.0);  // default of 307
}

TEST_F(CompileFunctionsTest, MissingParametersGetTheDefaultsOfTheirTypes) {
  // picture scale: [693:P, 694 = 2000000, 695 = 2000000, 696 = false, 697 = true].
  Load({}, {}, {E(692), E(554), E(517)});
  // None of the three elements has children, so every item after the head is a default. The
  // routine reads its parameters by position, so each must have an item even when the tree gives
  // no value.
  ASSERT_TRUE(CompilePicture(0));
  ASSERT_EQ(ProgramCode.length(), 6);
  EXPECT_EQ(ProgramCode[1].routine.Address(), Address(&EmptyPictureRoutine));
  EXPECT_EQ(ConstantOf(ProgramCode[2]), 2000000.0);
  EXPECT_EQ(ConstantOf(ProgramCode[3]), 2000000.0);
  EXPECT_EQ(ProgramCode[4].routine.Address(), Address(&FalseRoutine));
  EXPECT_EQ(ProgramCode[5].routine.Address(), Address(&TrueRoutine));

  // map cell icon: [553:M, 551 = 0, 552 = 0]; the map is a copy of map 0.
  ProgramCode.CutBack(0);
  ASSERT_TRUE(CompileIcon(1));
  ASSERT_EQ(ProgramCode.length(), 4);
  // Pictures and texts have a routine for their empty value, but the default map is read from a
  // global map slot, here slot 0.
  EXPECT_EQ(ProgramCode[1].routine.Address(), ReadOf(CodeType::kMap, VariableForm::kGlobal));
  EXPECT_EQ(ProgramCode[1].p1, 0);

  // message box: [519:T, 518:T, 520 = 0, 521 = 0, 522 = 1].
  ProgramCode.CutBack(0);
  ASSERT_TRUE(CompileCommand(2));
  ASSERT_EQ(ProgramCode.length(), 6);
  EXPECT_EQ(ProgramCode[1].routine.Address(), Address(&EmptyTextRoutine));
  EXPECT_EQ(ProgramCode[2].routine.Address(), Address(&EmptyTextRoutine));
  EXPECT_EQ(ConstantOf(ProgramCode[5]), 1.0);
}

TEST_F(CompileFunctionsTest, BlocksHoldTheirSize) {
  Stacks.numbers.PushValue(0.0);
  Load({Def(kReal, 0)}, {},
       {E(2, {E(4, {G(kReal, 0, {Digits("1")}), E(kUnknown), G(kReal, 0, {Digits("2")})}),
              E(5), E(8, {G(kReal, 0, {Digits("3")})})})});
  struct Case {
    int key;
    const void* head;
    int32_t size;
  };
  // The last digits of a key match the code of the child whose commands form the block, so 20004
  // finds child 4. The sizes count the head: 1 + 2 + 2 = 5 for two assignments, as the unknown
  // command adds nothing, and 1 + 2 = 3 for one.
  const std::vector<Case> cases = {
      {20004, Address(&SequenceRoutine), 5},  // two commands
      {20005, Address(&NoOperation), 1},      // a parameter item without children
      {20007, Address(&NoOperation), 1},      // no such child
      {20008, Address(&SingleRoutine), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ProgramCode.CutBack(0);
    // CompileBlock has no result to check, because a block without commands, or one whose child is
    // absent, still emits a NoOperation of size 1. The enclosing element can thus rely on a head
    // with a valid p3.
    CompileBlock(0, c.key);
    ASSERT_EQ(ProgramCode.length(), c.size);
    EXPECT_EQ(ProgramCode[0].routine.Address(), c.head);
    EXPECT_EQ(ProgramCode[0].p3, c.size);
  }
}

TEST_F(CompileFunctionsTest, ConditionalLaysOutConditionThenElseWhateverTheChildOrder) {
  struct Case {
    std::string name;
    std::vector<Node> children;
    double x;
  };
  const Node then_block = E(4, {SetX(Digits("1"))});
  const Node else_block = E(5, {SetX(Digits("2")), SetY(Digits("5"))});
  // Without a condition the then block runs, so x becomes 1. Without blocks both places hold a
  // NoOperation and x stays 0.
  const std::vector<Case> cases = {
      {"true", {E(3, {E(kTrue)}), then_block, else_block}, 1},
      {"false", {E(3, {E(kFalse)}), then_block, else_block}, 2},
      {"else first", {else_block, E(3, {E(kFalse)}), then_block}, 2},
      {"no condition", {else_block, then_block}, 1},
      {"no blocks", {E(3, {E(kFalse)})}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCompiler();
    ClearProgramStacks();
    LoadBody({E(2, c.children)});
    Compile();
    // single, if, condition, then block, else block
    ASSERT_EQ(ProgramCode[1].routine.Address(), RoutinesOf(2, CodeType::kCommand).routine);
    // The then block starts at 3 because each condition here is one item long. Its p3 leads to the
    // else block: in the first case 3 + 3 = 6, and the else block's five items end at 11, the
    // length of the code.
    const CodeItem& then_head = ProgramCode[3];
    const CodeItem& else_head = ProgramCode[3 + then_head.p3];
    EXPECT_EQ(3 + then_head.p3 + else_head.p3, ProgramCode.length());
    // This also checks the jumps: after the then block the run has to pass over the else block, or
    // ExecPointer would not stop at the end of the array.
    RunCommand(0);
    EXPECT_EQ(Stacks.numbers.Get(0), c.x);
  }
}

// ---- constants -------------------------------------------------------------------------

TEST_F(CompileFunctionsTest, NumberConstantsFromDigitsOrTheNameText) {
  struct Case {
    std::string name_text;
    std::string digits;
    double value;
  };
  // Digits win when there are both: name "9" with digits "4" gives 4. The name text is read only
  // when there are no digits. A lone minus sign counts as -1, nothing at all as 0, and "$1F" is
  // hexadecimal, 16 + 15 = 31.
  const std::vector<Case> cases = {
      {"0,5", "", 0.5},  {"0.5", "", 0.5},   {"", "-", -1.0},     {"-", "", -1.0},
      {"", "12.5", 12.5}, {"", "-3", -3.0},  {"", "1E3", 1000.0}, {"9", "4", 4.0},
      {"", "", 0.0},     {"$1F", "", 31.0}, {"-2,25", "", -2.25},
  };
  const char saved = Language.decimal_separator;
  // Each case must give the same value under both separators, so "0,5" and "0.5" are both one half
  // whatever the language setting is. The setting is global and is put back after the loop.
  for (const char separator : {'.', ','}) {
    Language.decimal_separator = separator;
    for (const Case& c : cases) {
      SCOPED_TRACE("separator " + std::string(1, separator) + " name '" + c.name_text +
                   "' digits '" + c.digits + "'");
      ResetCompiler();
      ClearProgramStacks();
      Stacks.texts.PushValue(TextValue::FromString(c.name_text.c_str()));
      Node constant = c.digits.empty() ? E(kNumber) : Digits(c.digits);
      Load({}, {}, {constant.Name(0)});
      ASSERT_TRUE(CompileNumber(0));
      ASSERT_EQ(ProgramCode.length(), 1);
      EXPECT_EQ(ConstantOf(ProgramCode[0]), c.value);
      EXPECT_EQ(RunNumber(0), c.value);
    }
  }
  Language.decimal_separator = saved;

  // Switched-off digits are skipped.
  ResetCompiler();
  ClearProgramStacks();
  // Digit elements have the codes 17 to 26 for 0 to 9, so the children are 1, 2 and 3. Dropping
  // the middle one closes the gap: the result is 13, not 103.
  Load({}, {}, {E(kNumber, {E(18), E(19).Flags(0x80), E(20)})});
  ASSERT_TRUE(CompileNumber(0));
  EXPECT_EQ(ConstantOf(ProgramCode[0]), 13.0);
}

TEST_F(CompileFunctionsTest, FixedConstants) {
  struct Case {
    int code;
    double value;
  };
  const std::vector<Case> cases = {
      {17, 0.0},  {26, 9.0},          {98, std::numbers::pi}, {120, 7 * std::numbers::pi / 4},
      {134, 112}, {210, 27},          {635, -1},              {634, 0.03125},
      {737, 4294967295.0}, {633, 2 * std::numbers::pi}, {105, std::numbers::e},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ResetCompiler();
    ClearProgramStacks();
    Load({}, {}, {E(c.code)});
    // Each constant becomes one number item that holds its value. The digits 17 and 26 can
    // therefore also stand alone, outside a number element, and give 0 and 9.
    ASSERT_TRUE(CompileNumber(0));
    EXPECT_DOUBLE_EQ(ConstantOf(ProgramCode[0]), c.value);
    EXPECT_DOUBLE_EQ(RunNumber(0), c.value);
    // The same element is refused in a logical context. The check comes last, after the number
    // code has been read and run.
    EXPECT_FALSE(CompileLogic(0));
  }
}

TEST_F(CompileFunctionsTest, LogicalConstants) {
  Load({}, {}, {E(kTrue), E(kFalse)});
  ASSERT_TRUE(CompileLogic(0));
  EXPECT_EQ(RunLogic(0), 1);
  // RunLogic expects its code to end the array, so the first constant is removed before the second
  // is compiled.
  ProgramCode.CutBack(0);
  ASSERT_TRUE(CompileLogic(1));
  EXPECT_EQ(RunLogic(0), 0);
  EXPECT_FALSE(CompileNumber(0));
}

TEST_F(CompileFunctionsTest, EveryTextConstantOwnsASlot) {
  Stacks.texts.PushValue(TextValue::FromString("hello"));
  Load({}, {}, {E(kTextConstant).Name(0), E(kTextConstant).Name(0), E(kTextConstant).Name(7)});
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ProgramCode.CutBack(0);
    ASSERT_TRUE(CompileText(k));
    ASSERT_EQ(ProgramCode.length(), 1);
    EXPECT_EQ(ProgramCode[0].routine.Address(), ReadOf(CodeType::kText, VariableForm::kGlobal));
    // Slot 0 holds the loaded text and each compile adds a slot, so the three constants read slots
    // 1, 2 and 3. Cutting back the code does not remove the slots. Name index 7 lies past the
    // stack and gives an empty text.
    EXPECT_EQ(ProgramCode[0].p1, k + 1);
    EXPECT_EQ(Stacks.texts.length(), k + 2);
    EXPECT_TRUE(RunText(0).EqualsString(k < 2 ? "hello" : ""));
  }
  // The slots are copies: assigning one leaves the other and the original.
  Stacks.texts.Set(1, TextValue::FromString("changed"));
  EXPECT_TRUE(Stacks.texts.Get(0).EqualsString("hello"));
  EXPECT_TRUE(Stacks.texts.Get(2).EqualsString("hello"));
}

TEST_F(CompileFunctionsTest, ColourConstantsTakeTheIconsCentrePixel) {
  Stacks.icons.PushNew();
  uint8_t* pixels = Stacks.icons.At(0)->MutablePixels();
  // The pixel that counts is at 16 * 32 + 16 = 528. Two neighbours, 527 and 496, get other palette
  // entries so that an index off by one column or row does not read the expected entry.
  pixels[16 * 32 + 15] = 30;
  pixels[15 * 32 + 16] = 31;
  pixels[16 * 32 + 16] = 2;
  Stacks.icons.PushNew();
  Stacks.icons.At(1)->MutablePixels()[16 * 32 + 16] = 212;
  struct Case {
    int32_t icon_index;
    double value;
  };
  // Entry 2 of the palette gives 255 and entry 212 gives 16777215. The indices -1, 2 and 1000 name
  // no icon and give 16777215 as well.
  const std::vector<Case> cases = {
      {0, 255.0}, {1, 16777215.0}, {-1, 16777215.0}, {2, 16777215.0}, {1000, 16777215.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon_index);
    // The program stacks are not cleared here, because the two icons pushed above have to last
    // through all cases.
    ResetCompiler();
    Load({}, {}, {E(kColor).Icon(c.icon_index)});
    ASSERT_TRUE(CompileNumber(0));
    EXPECT_EQ(ConstantOf(ProgramCode[0]), c.value);
  }
}

// ---- variables -----------------------------------------------------------------------------

// GLOBAL: 0 scalar, 1 list group of 3 {2 size, 3 list, 4 index, 5 step}.
// LOCAL: 0 function {1 local, 2 list group of 2 {3 size, 4 local list,
// 5 local step}, 6 last}.
class VariableReferenceTest : public CompileFunctionsTest {
 protected:
  static constexpr int32_t kScalar = 0;
  static constexpr int32_t kGroupSize = 2;
  static constexpr int32_t kGlobalList = 3;
  static constexpr int32_t kGlobalIndex = 4;
  static constexpr int32_t kGlobalStep = 5;
  static constexpr int32_t kLocalRoot = 0;
  static constexpr int32_t kLocal = 1;
  static constexpr int32_t kLocalList = 4;
  static constexpr int32_t kLocalStep = 5;

  void LoadWith(const std::vector<Node>& program) {
    ResetCompiler();
    ClearProgramStacks();
    // The definitions refer to these slots: 0 is the scalar, 1 the initial list value, 2 the list
    // index (1) and 3 the step (2). The list sizes are texts, "3" for the global list and "2" for
    // the local one. Changing the order here changes every expected value below.
    for (double v : {4.0, 0.0, 1.0, 2.0}) Stacks.numbers.PushValue(v);
    Stacks.texts.PushValue(TextValue::FromString("3"));
    Stacks.texts.PushValue(TextValue::FromString("2"));
    Load({Def(kReal, 0),
          E(kList, {E(kSize).Name(0), Def(kReal, 1), Def(kIndex, 2), Def(kStep, 3)})},
         {E(kFunction,
            {Def(kReal, 0), E(kList, {E(kSize).Name(1), Def(kReal, 0), Def(kStep, 3)}),
             Def(kReal, 1)})
              .Data(4, 0)},
         program);
  }
};

TEST_F(VariableReferenceTest, TheDefinitionsHaveTheirPlaces) {
  LoadWith({});
  // The global list starts behind the four pushed numbers, so its three elements are slots 4, 5
  // and 6.
  EXPECT_EQ(Compiler.global.info[kGlobalList].value_index, 4);  // copies after the globals
  EXPECT_EQ(Compiler.global.info[kGlobalList].list_index, 0);
  // Local offsets count back from the top of the stack. The frame holds four numbers: the local,
  // two list elements and the last one. The first therefore lies 4 back and the list starts 3
  // back.
  EXPECT_EQ(Compiler.local.info[kLocal].local_offset, 4);
  EXPECT_EQ(Compiler.local.info[kLocalList].local_offset, 3);
  EXPECT_EQ(Compiler.local.info[kLocalList].list_offset, 1);
  // List indices run on from the global section, where the one list has index 0.
  EXPECT_EQ(Compiler.local.info[kLocalList].list_index, 1);
}

TEST_F(VariableReferenceTest, FourFormsOfReadingAndAssigning) {
  struct Case {
    std::string name;
    Node use;
    int32_t pending_numbers, pending_lists;
    VariableForm form;
    int32_t p1, p2;
  };
  // Values pushed since the frame was set up move locals further from the top, so their offsets
  // grow: 4 + 3 = 7 for the number, 3 + 2 = 5 and 1 + 5 = 6 for the list. Globals have fixed
  // places and ignore the pending counts. A p2 of -1 means that no list is involved.
  const std::vector<Case> cases = {
      {"global", G(kReal, kScalar), 3, 2, VariableForm::kGlobal, 0, -1},
      {"global list", G(kReal, kGlobalList), 3, 2, VariableForm::kGlobalListElement, 4, 0},
      {"local", L(kReal, kLocal), 0, 0, VariableForm::kLocal, 4, -1},
      {"local, past pushes", L(kReal, kLocal), 3, 2, VariableForm::kLocal, 7, -1},
      {"local list", L(kReal, kLocalList), 0, 0, VariableForm::kLocalListElement, 3, 1},
      {"local list, past pushes", L(kReal, kLocalList), 2, 5, VariableForm::kLocalListElement, 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node assign = c.use;
    // Giving the same reference a child turns it from a read into an assignment. The read is one
    // item long, so the assignment is program item 1.
    assign.children = {Digits("1")};
    LoadWith({c.use, assign});
    Compiler.pending_pushes[kPendingNumbers] = c.pending_numbers;
    Compiler.pending_pushes[kPendingLists] = c.pending_lists;
    ASSERT_TRUE(CompileNumber(0));
    ASSERT_EQ(ProgramCode.length(), 1);
    EXPECT_EQ(ProgramCode[0].routine.Address(), ReadOf(CodeType::kNumber, c.form));
    EXPECT_EQ(ProgramCode[0].p1, c.p1);
    EXPECT_EQ(ProgramCode[0].p2, c.p2);
    // A number variable is refused where a logical value is wanted.
    EXPECT_FALSE(CompileLogic(0));

    ProgramCode.CutBack(0);
    ASSERT_TRUE(CompileCommand(1));
    ASSERT_EQ(ProgramCode.length(), 2);
    EXPECT_EQ(ProgramCode[0].routine.Address(), AssignOf(CodeType::kNumber, c.form));
    EXPECT_EQ(ProgramCode[0].p1, c.p1);
    EXPECT_EQ(ProgramCode[0].p2, c.p2);
    EXPECT_EQ(ConstantOf(ProgramCode[1]), 1.0);
  }
}

TEST_F(VariableReferenceTest, GlobalReadsAndAssignmentsRun) {
  // x = list element (index 1, step 2 of 3: elements 1, 0, 2 ...) + scalar.
  LoadWith({G(kReal, kScalar, {E(kPlus, {G(kReal, kGlobalList), G(kReal, kScalar)})}),
            G(kReal, kGlobalList, {Digits("9")}).Tag("store")});
  ASSERT_TRUE(CompileCommand(0));
  RunCommand(0);
  // The read takes element 1, which holds the initial 0, so x becomes 0 + 4 = 4. It also moves the
  // index on by the step: (1 + 2) mod 3 = 0.
  EXPECT_EQ(Stacks.numbers.Get(0), 4.0);  // element 1 holds 0
  ProgramCode.CutBack(0);
  ASSERT_TRUE(CompileCommand(P("store")));
  RunCommand(0);
  // Element 0 of the list is slot 4. The assignment uses the index that the read in the first
  // command left behind, so the two commands must run in this order on the same loaded program.
  EXPECT_EQ(Stacks.numbers.Get(4), 9.0);  // the read moved the index on to 0
}

TEST_F(VariableReferenceTest, InvalidReferencesAreDropped) {
  struct Case {
    std::string name;
    Node use;
  };
  const std::vector<Case> cases = {
      {"index past GLOBAL", G(kReal, 50)},
      {"negative index", G(kReal, -1)},
      {"index past LOCAL", L(kReal, 50)},
      {"a built-in", E(kReal)},
      {"section 4", Use(kReal, 4, 0)},
      {"local item without a place in the frame", L(kReal, kLocalRoot)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node assign = c.use;
    assign.children = {Digits("1")};
    LoadWith({c.use, assign});
    // Reading and assigning look up the definition separately, so each invalid reference is tried
    // both ways. Neither may leave an item behind, not even the assignment, whose value would
    // compile by itself.
    EXPECT_FALSE(CompileNumber(0));
    EXPECT_FALSE(CompileCommand(1));
    EXPECT_EQ(ProgramCode.length(), 0);
  }
  // A definition whose initial value lies past its stack.
  ResetCompiler();
  ClearProgramStacks();
  Stacks.numbers.PushValue(0.0);
  // One number is on the stack, so slot 1 is the first index past its end. The reference to the
  // definition is valid, but the definition has no value to refer to.
  Load({Def(kReal, 1)}, {}, {G(kReal, 0), G(kReal, 0, {Digits("1")})});
  EXPECT_FALSE(CompileNumber(0));
  EXPECT_FALSE(CompileCommand(1));
  // The right definition with a value that does not compile.
  LoadWith({G(kReal, kScalar, {E(kUnknown)}), G(kReal, kScalar, {E(kTrue)})});
  EXPECT_FALSE(CompileCommand(0));
  EXPECT_FALSE(CompileCommand(1));
  EXPECT_EQ(ProgramCode.length(), 0);
}

TEST_F(VariableReferenceTest, ListIndexStepAndSize) {
  LoadWith({G(kIndex, kGlobalIndex).Tag("0"), G(kStep, kGlobalStep).Tag("1"),
            L(kStep, kLocalStep).Tag("2"), G(kIndex, kGlobalIndex, {Digits("7")}).Tag("3"),
            L(kStep, kLocalStep, {Digits("1")}).Tag("4"), G(kSize, kGroupSize).Tag("5"),
            L(kSize, kLocalStep).Tag("6"), E(kSize).Tag("7")});
  // Index and step come from the pushed numbers 1 and 2 when the definitions are processed, before
  // any code runs.
  EXPECT_EQ(Stacks.lists.Get(0).index, 1);
  EXPECT_EQ(Stacks.lists.Get(0).step, 2);
  struct Case {
    int32_t item;
    CodeType context;
    const void* routine;
    int32_t p2;
  };
  // Two pending lists shift the local list from offset 1 to 1 + 2 = 3, which the local cases
  // expect in p2. The global cases keep list index 0.
  Compiler.pending_pushes[kPendingLists] = 2;
  const std::vector<Case> cases = {
      {0, CodeType::kNumber, Address(&ReadGlobalListIndexRoutine), 0},
      {1, CodeType::kNumber, Address(&ReadGlobalListStepRoutine), 0},
      {2, CodeType::kNumber, Address(&ReadLocalListStepRoutine), 3},
      {3, CodeType::kCommand, Address(&AssignGlobalListIndexRoutine), 0},
      {4, CodeType::kCommand, Address(&AssignLocalListStepRoutine), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ProgramCode.CutBack(0);
    ASSERT_TRUE(CompileFunctionFor(c.context)(P(std::to_string(c.item))));
    EXPECT_EQ(ProgramCode[0].routine.Address(), c.routine);
    EXPECT_EQ(ProgramCode[0].p2, c.p2);
    // An assignment is its own item plus one constant; a read is a single item.
    EXPECT_EQ(ProgramCode.length(), c.context == CodeType::kCommand ? 2 : 1);
  }
  Compiler.pending_pushes[kPendingLists] = 0;
  // The size is a constant of the referenced list.
  ProgramCode.CutBack(0);
  ASSERT_TRUE(CompileNumber(P("5")));
  EXPECT_EQ(ConstantOf(ProgramCode[0]), 3.0);
  ProgramCode.CutBack(0);
  // Item 6 refers to the local list's step, not to its size element. Any of these members leads to
  // the list it belongs to, so the size is still 2. Item 7 refers to no list and fails.
  ASSERT_TRUE(CompileNumber(P("6")));
  EXPECT_EQ(ConstantOf(ProgramCode[0]), 2.0);
  EXPECT_FALSE(CompileNumber(P("7")));
}

TEST_F(VariableReferenceTest, TextVariablesReadAndAssignTheTextStack) {
  ResetCompiler();
  ClearProgramStacks();
  Stacks.texts.PushValue(TextValue::FromString("before"));
  Stacks.texts.PushValue(TextValue::FromString("after"));
  // The constant names slot 1, so the assignment copies "after" into slot 0, the variable's place.
  // A text variable is refused as a number, just as a number variable is refused as a logical
  // value.
  Load({Def(kText, 0)}, {}, {G(kText, 0), G(kText, 0, {E(kTextConstant).Name(1)})});
  ASSERT_TRUE(CompileText(0));
  EXPECT_TRUE(RunText(0).EqualsString("before"));
  EXPECT_FALSE(CompileNumber(0));
  ProgramCode.CutBack(0);
  ASSERT_TRUE(CompileCommand(1));
  RunCommand(0);
  EXPECT_TRUE(Stacks.texts.Get(0).EqualsString("after"));
}

}  // namespace
}  // namespace kolvo::test
