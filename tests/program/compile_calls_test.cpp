// Calls of program functions, the main call and call resolution, the case
// statement, and the stand-ins of pending elements: compiled from program
// trees, checked item by item, and run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/code_array.h"
#include "program/compiler.h"
#include "program/constant_routines.h"
#include "program/control_flow.h"
#include "base/executor.h"
#include "program/function_calls.h"
#include "program/pending_elements.h"
#include "program/variable_access.h"
#include "tests/program/program_tree_builder.h"
#include "values/program_stacks.h"

namespace kolvo::test {
namespace {

constexpr int kFunction = 47;
constexpr int kInputs = 53;
constexpr int kOutputs = 54;
constexpr int kReal = 43;
constexpr int kBool = 63;
constexpr int kText = 51;
constexpr int kIcon = 44;
constexpr int kPicture = 246;
constexpr int kMap = 48;
constexpr int kSprite = 49;
constexpr int kSound = 45;
constexpr int kMusic = 46;
constexpr int kList = 56;
constexpr int kSize = 255;
constexpr int kPlus = 39;
constexpr int kMinus = 40;
constexpr int kUnknown = 9999;

template <class F>
const void* Address(F* f) {
  return Routine(f).Address();
}
const void* Remove(CodeType type) { return Address(VariableRoutinesFor(type).remove); }
const void* PushCopy(CodeType type) { return Address(VariableRoutinesFor(type).push_copy); }
const void* PushFromOperand(CodeType type) {
  return Address(VariableRoutinesFor(type).push_from_operand);
}

class CallsTest : public CompilerTest {
 protected:
  // The code of the whole program, then the run from the entry position.
  void CompileAndRun() {
    Compile();
    RunProgram(EntryPosition());
  }
  const CodeItem& At(int32_t position) { return ProgramCode[position]; }
};

// GLOBAL 0: number x; GLOBAL 1: function f, whose LOCAL root is `f_root`.
std::vector<Node> Globals(int32_t f_root) {
  return {Def(kReal, 0).Tag("x"), E(kFunction).Data(3, f_root).Tag("f")};
}
// f (a, b) -> r with its body at PROGRAM `body`.
Node FunctionF(int32_t body) {
  return E(kFunction, {E(kInputs, {Def(kReal, 0).Tag("a"), Def(kReal, 0).Tag("b")}),
                       E(kOutputs, {Def(kReal, 0).Tag("r")})})
      .Data(4, body);
}

TEST_F(CallsTest, ArgumentsFollowTheCalleesDefinitionsNotTheCall) {
  Stacks.numbers.PushValue(0.0);
  // LOCAL: 0 main, 1 f, 2 inputs, 3 a, 4 b, 5 outputs, 6 r.
  // x = f(b = 2, a = 10); f's body: r = a - b.
  const Node main_body = E(kFunction, {G(kReal, 0, {G(kFunction, 1, {L(kReal, 4, {Digits("2")}),
                                                                     L(kReal, 3, {Digits("10")})})})});
  Load(Globals(1), {E(kFunction).Data(4, 0), FunctionF(CountItems(main_body))},
       {main_body, E(kFunction, {L(kReal, 6, {E(kMinus, {L(kReal, 3), L(kReal, 4)})})})});
  ASSERT_EQ(LocalInfo("a").local_offset, 3);
  ASSERT_EQ(LocalInfo("r").local_offset, 1);
  Compile();

  ASSERT_EQ(ProgramCode.length(), 19);
  EXPECT_EQ(At(2).routine.Address(), Address(&NumberCallRoutine));
  EXPECT_EQ(At(2).p1, 11);  // resolved to f's body
  EXPECT_EQ(At(2).p2, 1);   // r is on top of f's frame
  // Push sequence: a (the second child), b, then r's initial value.
  EXPECT_EQ(At(3).routine.Address(), Address(&SequenceRoutine));
  EXPECT_EQ(At(3).p1, 2);
  EXPECT_EQ(At(4).routine.Address(), PushFromOperand(CodeType::kNumber));
  EXPECT_EQ(At(4).p3, 5);
  EXPECT_EQ(JoinNumberConstant(At(5).p1, At(5).p2), 10.0);
  EXPECT_EQ(At(6).routine.Address(), PushFromOperand(CodeType::kNumber));
  EXPECT_EQ(At(6).p3, 3);
  EXPECT_EQ(JoinNumberConstant(At(7).p1, At(7).p2), 2.0);
  EXPECT_EQ(At(8).routine.Address(), PushCopy(CodeType::kNumber));
  EXPECT_EQ(At(8).p1, 0);
  EXPECT_EQ(At(8).p3, 1);
  // Pop sequence: the three numbers.
  EXPECT_EQ(At(9).routine.Address(), Address(&SequenceRoutine));
  EXPECT_EQ(At(9).p1, 0);
  EXPECT_EQ(At(10).routine.Address(), Remove(CodeType::kNumber));
  EXPECT_EQ(At(10).p1, 3);
  // f's body reads its locals from the top of its frame.
  EXPECT_EQ(Compiler.program.info[CountItems(main_body)].code_position, 11);
  EXPECT_EQ(At(14).p1, 3);
  EXPECT_EQ(At(15).p1, 2);
  // The main call, without arguments or frame.
  EXPECT_EQ(EntryPosition(), 16);
  EXPECT_EQ(At(16).routine.Address(), Address(&CommandCallRoutine));
  EXPECT_EQ(At(16).p1, 0);
  EXPECT_EQ(At(17).p1, -1);
  EXPECT_EQ(At(18).p1, -1);

  RunProgram(EntryPosition());
  EXPECT_EQ(Stacks.numbers.Get(0), 8.0);
  EXPECT_EQ(Stacks.numbers.length(), 1);
}

TEST_F(CallsTest, ArgumentsReadTheCallersLocalsPastTheEntriesAlreadyPushed) {
  Stacks.numbers.PushValue(0.0);
  Stacks.numbers.PushValue(3.0);
  // main has a local y = 3: x = f(a = 10, b = y) = 7. Without the pending
  // push of a, b would read a itself.
  // LOCAL: 0 main, 1 y, 2 f, 3 inputs, 4 a, 5 b, 6 outputs, 7 r.
  const Node main_body =
      E(kFunction, {G(kReal, 0, {G(kFunction, 1, {L(kReal, 4, {Digits("10")}),
                                                 L(kReal, 5, {L(kReal, 1)})})})});
  Load(Globals(2), {E(kFunction, {Def(kReal, 1).Tag("y")}).Data(4, 0), FunctionF(CountItems(main_body))},
       {main_body, E(kFunction, {L(kReal, 7, {E(kMinus, {L(kReal, 4), L(kReal, 5)})})})});
  ASSERT_EQ(LocalInfo("y").local_offset, 1);
  CompileAndRun();
  EXPECT_EQ(At(7).routine.Address(), VariableRoutinesFor(CodeType::kNumber).read[2].Address());
  EXPECT_EQ(At(7).p1, 2);
  EXPECT_EQ(Stacks.numbers.Get(0), 7.0);
  EXPECT_EQ(Stacks.numbers.length(), 2);
  for (int kind = 0; kind < kPendingKindCount; ++kind) EXPECT_EQ(Compiler.pending_pushes[kind], 0);
}

TEST_F(CallsTest, TheFramePopsStackByStackInAFixedOrder) {
  Stacks.numbers.PushValue(0.0);
  Stacks.texts.PushValue(TextValue::FromString("2"));
  Stacks.bools.PushValue(1);
  Stacks.icons.PushNew();
  Stacks.maps.PushNew(2, 2);
  Stacks.pictures.PushValue(PictureValue());
  Stacks.sprites.PushNew();
  Stacks.sounds.PushValue(SoundValue());
  Stacks.musics.PushValue(MusicValue());
  // g's definitions in a scrambled order; the list holds two numbers.
  Load({E(kFunction).Data(3, 1)},
       {E(kFunction).Data(4, 0),
        E(kFunction, {Def(kMusic, 0), E(kList, {E(kSize).Name(0), Def(kReal, 0)}),
                      Def(kSprite, 0), Def(kText, 0), Def(kReal, 0), Def(kBool, 0),
                      Def(kIcon, 0), Def(kPicture, 0), Def(kMap, 0), Def(kSound, 0)})
            .Data(4, 2)},
       {E(kFunction, {G(kFunction, 0)}), E(kFunction)});
  Compile();

  // Body 0: single, call, push head, 11 pushes, pop head, 10 deletes.
  EXPECT_EQ(At(2).p1, 10);
  EXPECT_EQ(At(4).routine.Address(), Address(&PushListDescriptorRoutine));
  EXPECT_EQ(At(5).routine.Address(), Address(VariableRoutinesFor(CodeType::kNumber).push_copies));
  EXPECT_EQ(At(5).p2, 2);
  const int32_t pop = 14;
  EXPECT_EQ(At(pop).routine.Address(), Address(&SequenceRoutine));
  EXPECT_EQ(At(pop).p1, 9);
  struct Expected {
    const void* routine;
    int32_t count;
  };
  const std::vector<Expected> expected = {
      {Remove(CodeType::kNumber), 3},  {Remove(CodeType::kText), 1},
      {Remove(CodeType::kLogic), 1},   {Remove(CodeType::kIcon), 1},
      {Remove(CodeType::kMap), 1},     {Remove(CodeType::kPicture), 1},
      {Remove(CodeType::kSprite), 1},  {Remove(CodeType::kSound), 1},
      {Remove(CodeType::kMusic), 1},   {Address(&DeleteListDescriptorsRoutine), 1},
  };
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    const CodeItem& item = At(pop + 1 + static_cast<int32_t>(k));
    EXPECT_EQ(item.routine.Address(), expected[k].routine);
    EXPECT_EQ(item.p1, expected[k].count);
    EXPECT_EQ(item.p3, static_cast<int32_t>(expected.size() - k));
  }

  RunProgram(EntryPosition());
  EXPECT_EQ(Stacks.numbers.length(), 1);
  EXPECT_EQ(Stacks.texts.length(), 1);
  EXPECT_EQ(Stacks.sprites.length(), 1);
  EXPECT_EQ(Stacks.lists.length(), 1);
}

TEST_F(CallsTest, AValueCallNeedsAnOutputVariableOfItsType) {
  Stacks.numbers.PushValue(0.0);
  Stacks.texts.PushValue(TextValue());
  Stacks.bools.PushValue(0);
  // LOCAL roots: main, f (number output), no outputs, an output without a
  // value, a logic output after a number output.
  const std::vector<Node> locals = {
      E(kFunction).Data(4, 0), FunctionF(0), E(kFunction, {Def(kReal, 0)}).Data(4, 0),
      E(kFunction, {E(kOutputs, {E(kReal)})}).Data(4, 0),
      E(kFunction, {E(kOutputs, {Def(kReal, 0), Def(kBool, 0)})}).Data(4, 0)};
  std::vector<int32_t> roots;
  int32_t next = 0;
  for (const Node& root : locals) {
    roots.push_back(next);
    next += CountItems(root);
  }
  // GLOBAL: 0 x, 1 text t, then one function per LOCAL root 1 .. 4.
  Load({Def(kReal, 0), Def(kText, 0), E(kFunction).Data(3, roots[1]), E(kFunction).Data(3, roots[2]),
        E(kFunction).Data(3, roots[3]), E(kFunction).Data(3, roots[4])},
       locals,
       {E(kFunction), G(kFunction, 2).Tag("f"), G(kFunction, 3).Tag("none"),
        G(kFunction, 4).Tag("no value"), G(kReal, 0, {G(kFunction, 2)}).Tag("x = f"),
        G(kText, 1, {G(kFunction, 2)}).Tag("t = f"), G(kFunction, 5).Tag("both")});
  struct Case {
    std::string item;
    CodeType context;
    bool compiled;
  };
  const std::vector<Case> cases = {
      {"f", CodeType::kNumber, true},        {"f", CodeType::kLogic, false},
      {"f", CodeType::kText, false},         {"f", CodeType::kCommand, true},
      {"none", CodeType::kNumber, false},    {"none", CodeType::kCommand, true},
      {"no value", CodeType::kNumber, false}, {"x = f", CodeType::kCommand, true},
      {"t = f", CodeType::kCommand, false},  {"both", CodeType::kLogic, true},
      {"both", CodeType::kNumber, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item + " as " + std::string(CodeTypeName(c.context)));
    ProgramCode.CutBack(0);
    EXPECT_EQ(CompileFunctionFor(c.context)(P(c.item)), c.compiled);
    if (!c.compiled) {
      EXPECT_EQ(ProgramCode.length(), 0);
    }
  }
  // Each output is the only entry of its type in the frame: distance 1.
  ProgramCode.CutBack(0);
  ASSERT_TRUE(CompileLogic(P("both")));
  EXPECT_EQ(At(0).routine.Address(), Address(&LogicCallRoutine));
  EXPECT_EQ(At(0).p1, 0);
  EXPECT_EQ(At(0).p2, 1);
  ProgramCode.CutBack(0);
  ASSERT_TRUE(CompileNumber(P("f")));
  EXPECT_EQ(At(0).routine.Address(), Address(&NumberCallRoutine));
  EXPECT_EQ(At(0).p2, 1);
}

TEST_F(CallsTest, BrokenCallReferencesAreDropped) {
  Stacks.numbers.PushValue(0.0);
  // GLOBAL: 0 function data not in LOCAL, 1 callee whose root is not a
  // function body, 2 callee whose body index lies past PROGRAM, 3 past LOCAL.
  Load({E(kFunction).Data(4, 0), E(kFunction).Data(3, 1), E(kFunction).Data(3, 2),
        E(kFunction).Data(3, 50)},
       {E(kFunction).Data(4, 0), E(kFunction).Data(6, 0), E(kFunction).Data(4, 99)},
       {E(kFunction), G(kFunction, 0), G(kFunction, 1), G(kFunction, 2), G(kFunction, 3),
        G(kFunction, 9), E(kFunction), L(kFunction, 1), L(kFunction, 2), L(kFunction, 77)});
  for (int32_t item = 1; item < 10; ++item) {
    SCOPED_TRACE(item);
    EXPECT_FALSE(CompileCommand(item));
    EXPECT_EQ(ProgramCode.length(), 0);
  }
}

TEST_F(CallsTest, NestedFunctionsRunOnTheirParentsFrame) {
  Stacks.numbers.PushValue(0.0);
  Stacks.numbers.PushValue(5.0);
  // main { local v = 5; nested h } and h's body sets x = v.
  Load({Def(kReal, 0)},
       {E(kFunction, {Def(kReal, 1), E(kFunction).Data(4, 2).Tag("h")}).Data(4, 0)},
       {E(kFunction, {L(kFunction, 2).Tag("call h")}), E(kFunction, {G(kReal, 0, {L(kReal, 1)})})});
  EXPECT_FALSE(CompileNumber(P("call h")));
  Compile();
  EXPECT_EQ(At(1).routine.Address(), Address(&NestedCallRoutine));
  EXPECT_EQ(At(1).p1, Compiler.program.info[2].code_position);
  EXPECT_EQ(At(1).p1, 2);
  RunProgram(EntryPosition());
  EXPECT_EQ(Stacks.numbers.Get(0), 5.0);
}

TEST_F(CallsTest, WithoutAMainFunctionTheEntryIsTheFirstBody) {
  struct Case {
    std::string name;
    std::vector<Node> local;
  };
  const std::vector<Case> cases = {
      {"no LOCAL", {}},
      {"main not a body", {E(kFunction).Data(6, 0)}},
      {"main body past PROGRAM", {E(kFunction).Data(4, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCompiler();
    ClearProgramStacks();
    Load({}, c.local, {E(kFunction), E(kFunction)});
    Compile();
    EXPECT_EQ(EntryPosition(), 0);
    EXPECT_EQ(ProgramCode.length(), 2);
  }
}

// ---- the case statement -----------------------------------------------------------

constexpr int kCase = 11;
constexpr int kSelector = 12;
constexpr int kBranch = 13;
constexpr int kValue = 14;
constexpr int kDefault = 15;

Node SetY(const std::string& digits) { return G(kReal, 1, {Digits(digits)}); }

TEST_F(CallsTest, CaseLayoutAndRun) {
  Stacks.numbers.PushValue(0.0);
  Stacks.numbers.PushValue(0.0);
  Load({Def(kReal, 0), Def(kReal, 1)}, {},
       {E(kFunction,
          {E(kCase, {E(kSelector, {G(kReal, 0)}),
                     E(kBranch, {E(kValue, {Digits("1")}), SetY("1")}),
                     E(kBranch, {E(kValue, {Digits("2")}), E(kValue, {Digits("2")}), SetY("2"),
                                 SetY("22")}),
                     E(kDefault, {SetY("9")}),
                     E(kBranch, {E(kValue, {E(kUnknown)}), E(kValue), SetY("3")}),
                     E(kBranch, {E(kValue, {Digits("4")})})})})});
  Compile();
  // 0 single, 1 head, 2 selector, 3-6 values, 7 default, 10 branch 1,
  // 13 branch 2, 18 branch 3, 21 branch 4 (no commands).
  const CodeItem& head = At(1);
  EXPECT_EQ(head.routine.Address(), Address(&CaseNumberRoutine));
  EXPECT_EQ(head.p1, 4);  // 1, 2, 2, 4
  const int32_t values = 3;
  const int32_t default_branch = 7;
  const int32_t branch1 = 10;
  const int32_t branch2 = 13;
  const int32_t branch3 = 18;
  const int32_t branch4 = 21;
  const int32_t end = 22;
  ASSERT_EQ(ProgramCode.length(), end);
  EXPECT_EQ(At(values + 0).p3, branch1 - (values + 0));
  EXPECT_EQ(At(values + 1).p3, branch2 - (values + 1));
  EXPECT_EQ(At(values + 2).p3, branch2 - (values + 2));
  EXPECT_EQ(At(values + 3).p3, branch4 - (values + 3));
  for (int32_t start : {default_branch, branch1, branch2, branch3, branch4}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(At(start).p3, end - start);
  }
  EXPECT_EQ(At(branch2).routine.Address(), Address(&SequenceRoutine));
  EXPECT_EQ(At(branch4).routine.Address(), Address(&NoOperation));

  struct Run {
    double selector, y;
  };
  for (const Run& r : std::vector<Run>{{1, 1}, {2, 22}, {4, 0}, {5, 9}, {3, 9}}) {
    SCOPED_TRACE(r.selector);
    Stacks.numbers.Set(0, r.selector);
    Stacks.numbers.Set(1, 0);
    ExecPointer = &ProgramCode[0];
    EvaluateCommand();
    EXPECT_EQ(ExecPointer, ProgramCode.data() + end);
    EXPECT_EQ(Stacks.numbers.Get(1), r.y);
  }
}

TEST_F(CallsTest, TheSelectorsTypeIsTheFirstThatCompiles) {
  Stacks.texts.PushValue(TextValue::FromString("a"));
  Stacks.icons.PushNew();
  struct Case {
    std::string name;
    Node selection;
    const void* routine;
  };
  const std::vector<Case> cases = {
      {"number", E(kCase, {E(kSelector, {Digits("1")})}), Address(&CaseNumberRoutine)},
      {"logic", E(kCase, {E(kSelector, {E(65)})}), Address(&CaseLogicRoutine)},
      {"text", E(kCase, {E(kSelector, {E(64).Name(0)})}), Address(&CaseTextRoutine)},
      {"icon before the others", E(kCase, {E(kSelector, {E(249)})}), Address(&CaseIconRoutine)},
      {"an empty selector is skipped",
       E(kCase, {E(kSelector), E(kSelector, {E(kUnknown)}), E(kSelector, {E(66)})}),
       Address(&CaseLogicRoutine)},
      {"no selector", E(kCase, {E(kBranch, {E(kValue, {Digits("1")})})}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCompiler();
    Load({}, {}, {c.selection});
    const bool compiled = CompileCommand(0);
    EXPECT_EQ(compiled, c.routine != nullptr);
    if (compiled) {
      EXPECT_EQ(At(0).routine.Address(), c.routine);
      EXPECT_EQ(At(0).p1, 0);
      // head, selector, default
      EXPECT_EQ(ProgramCode.length(), 3);
    } else {
      EXPECT_EQ(ProgramCode.length(), 0);
    }
  }
}

// ---- pending elements ----------------------------------------------------------------

TEST_F(CallsTest, StandInsEvaluateTheirOperandsInLayoutOrder) {
  Stacks.numbers.PushValue(0.0);
  // bump(d) -> r: x = x * 10 + d; r = x. Its body is PROGRAM root 0.
  const Node bump_body =
      E(kFunction, {G(kReal, 0, {E(kPlus, {E(41, {G(kReal, 0), Digits("10")}), L(kReal, 3)})}),
                    L(kReal, 5, {G(kReal, 0)})});
  // "point" [303 colour, 304 size, 306 x, 307 y]: y calls bump(2), the size
  // bump(1); the layout order makes x = 12.
  const Node point =
      E(305, {E(307, {G(kFunction, 1, {L(kReal, 3, {Digits("2")})})}),
              E(304, {E(kPlus, {G(kFunction, 1, {L(kReal, 3, {Digits("1")})}), Digits("1")})})});
  Load({Def(kReal, 0), E(kFunction).Data(3, 1)},
       {E(kFunction).Data(4, CountItems(bump_body)),
        E(kFunction, {E(kInputs, {Def(kReal, 0)}), E(kOutputs, {Def(kReal, 0)})}).Data(4, 0)},
       {bump_body, E(kFunction, {point}), E(77).Tag("angle")});
  Compile();
  const int32_t start = Compiler.program.info[CountItems(bump_body)].code_position + 1;
  if (FindRoutineBinding(305, CodeType::kCommand) == nullptr) {
    EXPECT_EQ(At(start).routine.Address(), PendingRoutineFor(CodeType::kCommand).Address());
    EXPECT_EQ(At(start).p1, PendingElementIndex(305, CodeType::kCommand));
    EXPECT_EQ(At(start).p2, 0);
    RunProgram(EntryPosition());
    EXPECT_EQ(Stacks.numbers.Get(0), 12.0);
    EXPECT_EQ(Stacks.numbers.length(), 1);
  }
  if (FindRoutineBinding(77, CodeType::kNumber) == nullptr) {
    const int32_t angle = ProgramCode.length();
    ASSERT_TRUE(CompileNumber(P("angle")));
    ExecPointer = &ProgramCode[angle];
    EXPECT_EQ(EvaluateNumber(), 0.0);
    EXPECT_EQ(ExecPointer, ProgramCode.data() + ProgramCode.length());
  }
}

TEST_F(CallsTest, PendingOperandListsKeepTheirMemberCount) {
  // sound_equal: (n x W); keyboard test 124: (N); a sprite property read
  // and assignment through the sprite's definition.
  Stacks.sprites.PushNew();
  Load({Def(kSprite, 0, {E(250).Tag("x of s")})}, {},
       {E(646, {E(477), E(479), E(479)}).Tag("equal"), E(124).Tag("key without operand"),
        G(250, 1).Tag("read x"), G(250, 1, {Digits("3")}).Tag("set x"), G(250, 7).Tag("bad")});
  if (FindRoutineBinding(646, CodeType::kLogic) == nullptr) {
    ASSERT_TRUE(CompileLogic(P("equal")));
    EXPECT_EQ(At(0).p1, PendingElementIndex(646, CodeType::kLogic));
    EXPECT_EQ(At(0).p2, 2);  // 477 is no sound
    ExecPointer = &ProgramCode[0];
    EXPECT_EQ(EvaluateLogic(), 0);
    EXPECT_EQ(ExecPointer, ProgramCode.data() + ProgramCode.length());
  }
  ProgramCode.CutBack(0);
  EXPECT_FALSE(CompileLogic(P("key without operand")));
  EXPECT_TRUE(CompileNumber(P("read x")));
  EXPECT_TRUE(CompileCommand(P("set x")));
  EXPECT_FALSE(CompileNumber(P("bad")));
  EXPECT_FALSE(CompileSprite(P("read x")));
}

}  // namespace
}  // namespace kolvo::test
