#include "program/function_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/code_array.h"
#include "program/control_flow.h"
#include "base/executor.h"
#include "program/variable_access.h"
#include "tests/support/hand_built_code.h"
#include "tests/support/value_environments.h"
#include "values/empty_values.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// ---- small routines for hand-built code ----------------------------------------

double PlusOne() { return EvaluateNumber() + 1; }
double Difference() {
  double a = EvaluateNumber();
  return a - EvaluateNumber();
}

std::vector<double> recorded;
void RecordNumber() { recorded.push_back(EvaluateNumber()); }
int32_t body_runs = 0;
void CountRun() { ++body_runs; }
void RaiseFlags() { StopFlags |= static_cast<uint32_t>(OwnItem().p1); }

TextValue& TextSource() {
  static TextValue text;
  return text;
}
void GiveText(TextValue& result) { result = TextSource(); }

const VariableRoutines& Numbers() { return VariableRoutinesFor(CodeType::kNumber); }
constexpr int kGlobal = static_cast<int>(VariableForm::kGlobal);
constexpr int kLocal = static_cast<int>(VariableForm::kLocal);
constexpr int kLocalList = static_cast<int>(VariableForm::kLocalListElement);

using test::Emitter;

class FunctionCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramCode.Clear();
    ClearProgramStacks();
    recorded.clear();
    body_runs = 0;
    StopFlags = 0;
    CallDepth = kCallDepthLimit;
  }
  void TearDown() override {
    ProgramCode.Clear();
    ClearProgramStacks();
    TextSource() = TextValue();
    StopFlags = 0;
  }

  static int32_t EmitNumber(double v) { return test::EmitNumber(v); }

  // A command list as the block builder lays it out: each member's first
  // item holds its distance to the end of the list.
  static int32_t EmitList(const std::vector<Emitter>& members) {
    return test::EmitCommandList(members);
  }

  // A frame sequence: a head with p1 = members - 1, then the members.
  static void EmitFrameSequence(const std::vector<Emitter>& members) {
    EmitItem(&SequenceRoutine, static_cast<int32_t>(members.size()) - 1);
    for (const Emitter& m : members) m();
  }

  // Call item, push sequence, pop sequence.
  static int32_t EmitCall(Routine routine, int32_t body, int32_t output_distance,
                          const std::vector<Emitter>& pushes, const std::vector<Emitter>& pops) {
    int32_t call = EmitItem(routine, body, output_distance);
    EmitFrameSequence(pushes);
    EmitFrameSequence(pops);
    return call;
  }

  // Evaluates the element at `position` by the cursor discipline.
  static void Run(int32_t position) {
    ExecPointer = &ProgramCode[position];
    EvaluateCommand();
  }
  static double RunNumber(int32_t position) {
    ExecPointer = &ProgramCode[position];
    return EvaluateNumber();
  }
  static CodeItem* End() { return ProgramCode.data() + ProgramCode.length(); }

  // A frame of one number local, its initial value at global entry 0.
  static std::vector<Emitter> PushOneNumber() {
    return {[] { EmitItem(Numbers().push_copy, 0); }};
  }
  static std::vector<Emitter> PopNumbers(int32_t k) {
    return {[k] { EmitItem(Numbers().remove, k); }};
  }
};

TEST_F(FunctionCallTest, RecursionRuns200BodiesAndTheNextCallDoesNotRun) {
  int32_t body = ProgramCode.length();
  EmitList({[] { EmitItem(&CountRun); },
            [body] { EmitCall(&CommandCallRoutine, body, -1, {}, {}); }});
  int32_t entry = EmitCall(&CommandCallRoutine, body, -1, {}, {});
  Run(entry);
  EXPECT_EQ(body_runs, 200);
  EXPECT_EQ(CallDepth, kCallDepthLimit);
  EXPECT_EQ(ExecPointer, End());
}

TEST_F(FunctionCallTest, ValueCallBeyondTheLimitReturnsTheOutputsInitialValue) {
  // f: out := f() + 1, out starting at 0. The 201st call does not run its
  // body and gives 0, so the outermost call gives 200.
  Stacks.numbers.PushValue(0.0);
  int32_t body = ProgramCode.length();
  EmitList({[body] {
    EmitItem(Numbers().assign[kLocal], 1);
    EmitItem(&PlusOne);
    EmitCall(&NumberCallRoutine, body, 1, PushOneNumber(), PopNumbers(1));
  }});
  int32_t entry = EmitCall(&NumberCallRoutine, body, 1, PushOneNumber(), PopNumbers(1));
  EXPECT_EQ(RunNumber(entry), 200);
  EXPECT_EQ(ExecPointer, End());
  EXPECT_EQ(Stacks.numbers.length(), 1);
  EXPECT_EQ(CallDepth, kCallDepthLimit);
}

TEST_F(FunctionCallTest, ValueCallOutcomeByDepthAndExitFlags) {
  // f's body: [raise flags], out := 7; out starts at 42. The caller's
  // sequence stores f() into global 1 and then runs a probe.
  struct Case {
    int32_t depth;
    uint32_t raised;
    double want;
  };
  const Case cases[] = {
      {kCallDepthLimit, 0, 7},  {1, 0, 7},   {0, 0, 42}, {-5, 0, 42},
      {kCallDepthLimit, kStopFunction, 42}, {kCallDepthLimit, kStopLoop, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.depth << " " << c.raised);
    SetUp();
    Stacks.numbers.PushValue(42.0);
    Stacks.numbers.PushValue(0.0);
    int32_t body = ProgramCode.length();
    uint32_t raised = c.raised;
    std::vector<Emitter> members;
    if (raised != 0) members.push_back([raised] { EmitItem(&RaiseFlags, static_cast<int32_t>(raised)); });
    members.push_back([] {
      EmitItem(Numbers().assign[kLocal], 1);
      EmitNumber(7);
    });
    EmitList(members);
    int32_t entry = EmitList({[body] {
                                EmitItem(Numbers().assign[kGlobal], 1);
                                EmitCall(&NumberCallRoutine, body, 1, PushOneNumber(), PopNumbers(1));
                              },
                              [] { EmitItem(&CountRun); }});
    CallDepth = c.depth;
    Run(entry);
    EXPECT_EQ(Stacks.numbers.Get(1), c.want);
    EXPECT_EQ(body_runs, 1);  // the caller went on
    EXPECT_EQ(StopFlags, 0u);
    EXPECT_EQ(Stacks.numbers.length(), 2);
    EXPECT_EQ(CallDepth, c.depth);
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(FunctionCallTest, ArgumentsReadTheCallersLocalsPastThePendingPushes) {
  // The caller's frame holds x = 10 and y = 3 (y on top). The callee has
  // locals a, b and out: a := x and b := y are pushed from operands, the
  // second one reading with one push pending; the body computes out := a - b.
  Stacks.numbers.PushValue(0.0);
  int32_t body = ProgramCode.length();
  EmitList({[] {
    EmitItem(Numbers().assign[kLocal], 1);
    EmitItem(&Difference);
    EmitItem(Numbers().read[kLocal], 3);
    EmitItem(Numbers().read[kLocal], 2);
  }});
  int32_t call = EmitCall(&NumberCallRoutine, body, 1,
                          {[] {
                             EmitItem(Numbers().push_from_operand);
                             EmitItem(Numbers().read[kLocal], 2);  // x
                           },
                           [] {
                             EmitItem(Numbers().push_from_operand);
                             EmitItem(Numbers().read[kLocal], 1 + 1);  // y, past a
                           },
                           [] { EmitItem(Numbers().push_copy, 0); }},
                          PopNumbers(3));
  Stacks.numbers.PushValue(10.0);
  Stacks.numbers.PushValue(3.0);
  EXPECT_EQ(RunNumber(call), 7);
  EXPECT_EQ(ExecPointer, End());
  EXPECT_EQ(Stacks.numbers.length(), 3);
}

TEST_F(FunctionCallTest, EveryCallStartsItsLocalListAtTheGroupsInitialIndex) {
  // Global: the list's initial value and its group's descriptor (index 1,
  // step 1). The body records the frame's index, reads an element (which
  // moves the index) and sets the index to 0.
  Stacks.numbers.PushValue(5.0);
  Stacks.lists.PushValue(ListDescriptor{1, 3, 1, 0});
  int32_t body = ProgramCode.length();
  EmitList({[] {
              EmitItem(&RecordNumber);
              EmitItem(&ReadLocalListIndexRoutine, 0, 1);
            },
            [] {
              EmitItem(&RecordNumber);
              EmitItem(Numbers().read[kLocalList], 3, 1);
            },
            [] {
              EmitItem(&AssignLocalListIndexRoutine, 0, 1);
              EmitNumber(0);
            },
            [] {
              EmitItem(&RecordNumber);
              EmitItem(&ReadLocalListIndexRoutine, 0, 1);
            }});
  auto call = [body] {
    EmitCall(&CommandCallRoutine, body, -1,
             {[] { EmitItem(Numbers().push_copies, 0, 3); },
              [] { EmitItem(&PushListDescriptorRoutine, 0); }},
             {[] { EmitItem(Numbers().remove, 3); },
              [] { EmitItem(&DeleteListDescriptorsRoutine, 1); }});
  };
  int32_t entry = EmitList({call, call});
  Run(entry);
  EXPECT_EQ(recorded, (std::vector<double>{1, 5, 0, 1, 5, 0}));
  EXPECT_EQ(Stacks.lists.length(), 1);
  EXPECT_EQ(Stacks.lists.Get(0), (ListDescriptor{1, 3, 1, 0}));
  EXPECT_EQ(Stacks.numbers.length(), 1);
}

TEST_F(FunctionCallTest, NestedCallsWorkOnTheContainingFrame) {
  // outer has local v = 1; nested: [raise flags], v := v + 1. outer calls
  // nested twice, then stores v into global 1.
  struct Case {
    uint32_t raised;
    double want;
  };
  for (const Case c : {Case{0, 3}, Case{kStopFunction, 1}, Case{kStopLoop, 1}}) {
    SCOPED_TRACE(c.raised);
    SetUp();
    Stacks.numbers.PushValue(1.0);
    Stacks.numbers.PushValue(0.0);
    int32_t nested = ProgramCode.length();
    std::vector<Emitter> members;
    uint32_t raised = c.raised;
    if (raised != 0) members.push_back([raised] { EmitItem(&RaiseFlags, static_cast<int32_t>(raised)); });
    members.push_back([] {
      EmitItem(Numbers().assign[kLocal], 1);
      EmitItem(&PlusOne);
      EmitItem(Numbers().read[kLocal], 1);
    });
    EmitList(members);
    int32_t outer = ProgramCode.length();
    EmitList({[nested] { EmitItem(&NestedCallRoutine, nested); },
              [nested] { EmitItem(&NestedCallRoutine, nested); },
              [] {
                EmitItem(Numbers().assign[kGlobal], 1);
                EmitItem(Numbers().read[kLocal], 1);
              }});
    int32_t entry = EmitCall(&CommandCallRoutine, outer, -1, PushOneNumber(), PopNumbers(1));
    Run(entry);
    EXPECT_EQ(Stacks.numbers.Get(1), c.want);
    EXPECT_EQ(Stacks.numbers.length(), 2);
    EXPECT_EQ(StopFlags, 0u);
    EXPECT_EQ(CallDepth, kCallDepthLimit);
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(FunctionCallTest, QuitInsideACallUnwindsWithTheFramePoppedWhole) {
  // The body raises the quit flag; the frame of two numbers and a list is
  // still popped whole and the caller's sequence skips its rest.
  Stacks.numbers.PushValue(0.0);
  Stacks.lists.PushValue(ListDescriptor{});
  int32_t body = ProgramCode.length();
  EmitList({[] { EmitItem(&RaiseFlags, kStopProgram); }, [] { EmitItem(&CountRun); }});
  int32_t entry = EmitList(
      {[body] {
         EmitCall(&CommandCallRoutine, body, -1,
                  {[] { EmitItem(Numbers().push_copies, 0, 2); },
                   [] { EmitItem(&PushListDescriptorRoutine, 0); }},
                  {[] { EmitItem(Numbers().remove, 2); },
                   [] { EmitItem(&DeleteListDescriptorsRoutine, 1); }});
       },
       [] { EmitItem(&CountRun); }});
  Run(entry);
  EXPECT_EQ(body_runs, 0);
  EXPECT_EQ(StopFlags, kStopProgram);
  EXPECT_EQ(Stacks.numbers.length(), 1);
  EXPECT_EQ(Stacks.lists.length(), 1);
  EXPECT_EQ(ExecPointer, End());
}

TEST_F(FunctionCallTest, ObjectValueCallsHandTheOutputOverBeforeThePop) {
  // g: a text function whose local out (initially global text 0) is set
  // from a text that only the frame and the source hold.
  Stacks.texts.PushValue(TextValue::FromString("initial"));
  TextSource() = TextValue::FromString("made in the call");
  const VariableRoutines& texts = VariableRoutinesFor(CodeType::kText);
  int32_t body = ProgramCode.length();
  EmitList({[&texts] {
    EmitItem(texts.assign[kLocal], 1);
    EmitItem(&GiveText);
  }});
  int32_t call = EmitCall(&TextCallRoutine, body, 1, {[&texts] { EmitItem(texts.push_copy, 0); }},
                          {[&texts] { EmitItem(texts.remove, 1); }});
  for (int32_t depth : {kCallDepthLimit, 0}) {
    SCOPED_TRACE(depth);
    CallDepth = depth;
    TextValue result = TextValue::FromString("old");
    ExecPointer = &ProgramCode[call + 1];
    TextCallRoutine(result);
    EXPECT_EQ(ExecPointer, End());
    EXPECT_EQ(Stacks.texts.length(), 1);
    if (depth > 0) {
      EXPECT_TRUE(result.SameBody(TextSource()));
      EXPECT_EQ(TextSource().body()->refs, 2);
    } else {
      EXPECT_TRUE(result.SameBody(Stacks.texts.Get(0)));
    }
  }
}

TEST_F(FunctionCallTest, SpriteValueCallsGiveTheOutputVariablesHandle) {
  SpriteValue sprite(2, 2);
  Stacks.sprites.PushValue(SpriteEntry(sprite));
  const VariableRoutines& sprites = VariableRoutinesFor(CodeType::kSprite);
  int32_t body = EmitList({});
  int32_t call = EmitCall(&SpriteCallRoutine, body, 1, {[&sprites] { EmitItem(sprites.push_copy, 0); }},
                          {[&sprites] { EmitItem(sprites.remove, 1); }});
  SpriteValue result;
  ExecPointer = &ProgramCode[call + 1];
  SpriteCallRoutine(result);
  EXPECT_TRUE(result.SameBody(sprite));
  EXPECT_EQ(Stacks.sprites.length(), 1);
  EXPECT_EQ(ExecPointer, End());
}

TEST(CallRoutines, ElevenCallRoutinesAreKnownAndNothingElse) {
  std::vector<const void*> calls;
  for (int t = 0; t < kCodeTypeCount; ++t) {
    Routine r = CallRoutineFor(static_cast<CodeType>(t));
    EXPECT_TRUE(IsCallRoutine(r)) << t;
    calls.push_back(r.Address());
  }
  EXPECT_EQ(CallRoutineFor(CodeType::kCommand).command, &CommandCallRoutine);
  EXPECT_EQ(CallRoutineFor(CodeType::kNumber).number, &NumberCallRoutine);
  EXPECT_EQ(CallRoutineFor(CodeType::kMusic).music, &MusicCallRoutine);
  EXPECT_TRUE(IsCallRoutine(Routine(&NestedCallRoutine)));
  calls.push_back(Routine(&NestedCallRoutine).Address());
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(std::adjacent_find(calls.begin(), calls.end()), calls.end());
  for (Routine other : {Routine(&SequenceRoutine), Routine(&NoOperation), Routine(&IfRoutine),
                        Routine(&PushListDescriptorRoutine), Routine()}) {
    EXPECT_FALSE(IsCallRoutine(other));
  }
}

}  // namespace
}  // namespace kolvo
