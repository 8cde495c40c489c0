/*
 * Runs the control commands (if, while, repeat, exits, waits and the case family) on code items
 * assembled by hand. A test emits a routine's item followed by its operands and blocks, then
 * points ExecPointer at the head and evaluates one command. Probe routines planted as operands and
 * block members append their p1 to a shared trace, so the order of evaluation can be compared with
 * a list. ExecPointer is expected just past the emitted code whichever path ran. The code array,
 * trace, counters and StopFlags are globals, so looping tests call SetUp again before emitting
 * each case.
 */
#include "program/control_flow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <functional>
#include <vector>

#include "base/code_array.h"
#include "program/program_bindings.h"
#include "tests/support/hand_built_code.h"
#include "tests/support/value_environments.h"
#include "base/executor.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "values/empty_values.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

// Registered while the namespace-scope variables are initialized, before RUN_ALL_TESTS. GoogleTest
// takes ownership of the environment and deletes it, so the pointer kept here must not be freed.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// ---- small routines for hand-built code ----------------------------------------

// Every evaluation of a probe leaves its p1 in the trace.
std::vector<int32_t> trace;

void ProbeCommand() {
  const CodeItem& item = OwnItem();
  trace.push_back(item.p1);
  // The flags travel in the signed p2; zero or a negative value raises nothing.
  if (item.p2 > 0) StopFlags |= static_cast<uint32_t>(item.p2);
}
// The number p2, traced as p1.
double ProbeNumber() {
  trace.push_back(OwnItem().p1);
  return OwnItem().p2;
}
uint8_t ProbeLogic() {
  trace.push_back(OwnItem().p1);
  return static_cast<uint8_t>(OwnItem().p2);
}
// Values of the object types come from a table the test fills; p2 picks one.
std::vector<TextValue> texts;
std::vector<IconValue> icons;
void ProbeText(TextValue& result) {
  trace.push_back(OwnItem().p1);
  result = texts[static_cast<size_t>(OwnItem().p2)];
}
void ProbeIcon(IconValue& result) {
  trace.push_back(OwnItem().p1);
  result = icons[static_cast<size_t>(OwnItem().p2)];
}

// Loop bodies count their passes; p1 names the pass that raises the stop
// flags p2.
int32_t passes = 0;
void CountPass() {
  ++passes;
  // The counter has already gone up, so the first pass is number 1 and an item whose p1 is 0 never
  // raises anything.
  if (passes == OwnItem().p1) StopFlags |= static_cast<uint32_t>(OwnItem().p2);
}
// True while fewer than p1 passes have run.
int32_t condition_checks = 0;
uint8_t PassesBelow() {
  // The failing check is counted too: a loop that makes 3 passes leaves 4 here.
  ++condition_checks;
  return passes < OwnItem().p1 ? 1 : 0;
}
// Rebuilds a double from the two 32-bit parameters of its item, the inverse of EmitNumber. The
// bytes are copied, so fractions, NaN and huge values arrive exactly as the test wrote them, which
// ProbeNumber's integer p2 could not do.
double NumberConstant() {
  const CodeItem& item = OwnItem();
  uint32_t halves[2] = {static_cast<uint32_t>(item.p1), static_cast<uint32_t>(item.p2)};
  double v;
  std::memcpy(&v, halves, sizeof v);
  trace.push_back(-1);  // each evaluation of a count shows
  return v;
}
int32_t EmitNumber(double v) {
  uint32_t halves[2];
  std::memcpy(halves, &v, sizeof v);
  return EmitItem(&NumberConstant, static_cast<int32_t>(halves[0]), static_cast<int32_t>(halves[1]));
}
int32_t redraws = 0;
void CountRedraw() { ++redraws; }

using test::Emitter;

class ControlFlowTest : public ::testing::Test {
 protected:
  // Also called by hand at the top of a case loop, so that positions, counters and End() refer to
  // that case alone. It leaves texts and icons untouched: a test may fill those tables once and
  // still reset between cases.
  void SetUp() override {
    ProgramCode.Clear();
    trace.clear();
    StopFlags = 0;
    passes = 0;
    condition_checks = 0;
  }
  void TearDown() override {
    ProgramCode.Clear();
    texts.clear();
    icons.clear();
    StopFlags = 0;
  }

  // A command list as the block builder lays it out; the head's p3 is the
  // size of the whole block.
  static int32_t EmitBlock(const std::vector<Emitter>& members) {
    const int32_t head = test::EmitCommandList(members);
    // The size is counted from the head itself: a head at position 2 with the code ending at 5
    // gets a p3 of 3. It can be set only after the members have been emitted.
    ProgramCode[head].p3 = ProgramCode.length() - head;
    return head;
  }
  // Emits nothing yet. The returned emitter appends the item when the surrounding layout reaches
  // it, so the order of the code is decided by the caller that runs the emitters.
  static Emitter Probe(int32_t id, uint32_t raises = 0) {
    return [id, raises] { EmitItem(&ProbeCommand, id, static_cast<int32_t>(raises)); };
  }
  static std::vector<Emitter> Probes(std::initializer_list<int32_t> ids) {
    std::vector<Emitter> members;
    for (int32_t id : ids) members.push_back(Probe(id));
    return members;
  }

  // The selection's layout: head, selector, values, default branch,
  // branches; `values` pairs each value's emitter with its branch number.
  static int32_t EmitCase(CommandRoutine routine, const Emitter& selector,
                          const std::vector<std::pair<Emitter, int>>& values,
                          const std::vector<Emitter>& default_branch,
                          const std::vector<std::vector<Emitter>>& branches) {
    // The head's p1 tells the routine how many values follow the selector.
    int32_t head = EmitItem(routine, static_cast<int32_t>(values.size()));
    selector();
    std::vector<int32_t> value_starts;
    for (const auto& v : values) {
      // The position is noted before the value is emitted, because its distance to a branch is
      // unknown until the branches exist; the loop further down fills it in.
      value_starts.push_back(ProgramCode.length());
      v.first();
    }
    // The default branch takes slot 0, so branch k is found at index k + 1.
    std::vector<int32_t> branch_starts{EmitBlock(default_branch)};
    for (const auto& b : branches) branch_starts.push_back(EmitBlock(b));
    for (size_t k = 0; k < values.size(); ++k) {
      int32_t branch = branch_starts[static_cast<size_t>(values[k].second) + 1];
      // The distance runs from the value's own item to the head of its branch. A value at 2 whose
      // branch starts at 9 gets a p3 of 7. Several values may lead to the same branch.
      ProgramCode[value_starts[k]].p3 = branch - value_starts[k];
    }
    // Replaces the block size EmitBlock stored with the distance to the end of the whole
    // selection, so that a branch can skip those after it. With the default at 5, branch 0 at 7
    // and the end at 9, the default's p3 changes from 2 to 4 while the last branch keeps its 2.
    for (int32_t b : branch_starts) ProgramCode[b].p3 = ProgramCode.length() - b;
    return head;
  }

  // Takes a position rather than a pointer; the address is formed here, after the caller has
  // finished emitting.
  static void Run(int32_t position) {
    ExecPointer = &ProgramCode[position];
    EvaluateCommand();
  }
  // One past the last item emitted, which is where ExecPointer belongs after a command that was
  // laid out last.
  static CodeItem* End() { return ProgramCode.data() + ProgramCode.length(); }
};

TEST_F(ControlFlowTest, IfRunsOneBlockAndEndsAfterBoth) {
  struct Case {
    uint8_t condition;
    std::vector<int32_t> want;
  };
  const Case cases[] = {{1, {100, 1, 2}}, {0, {100, 3}}};
  for (const Case& c : cases) {
    SetUp();
    int32_t at = EmitItem(&IfRoutine);
    EmitItem(&ProbeLogic, 100, c.condition);
    EmitBlock(Probes({1, 2}));
    EmitBlock(Probes({3}));
    Run(at);
    EXPECT_EQ(trace, c.want);
    EXPECT_EQ(ExecPointer, End());
  }
}

// With condition 1 the first probe raises kStopLoop, so probe 2 is skipped and the trace is 100,
// 1; the routine must still step over the rest of that block and the empty one. With condition 0
// the empty block adds nothing.
TEST_F(ControlFlowTest, IfWithEmptyBlocksAndAStopInsideStillEndsAfterBoth) {
  for (uint8_t condition : {1, 0}) {
    SetUp();
    int32_t at = EmitItem(&IfRoutine);
    EmitItem(&ProbeLogic, 100, condition);
    EmitBlock({Probe(1, kStopLoop), Probe(2)});
    EmitBlock({});
    Run(at);
    std::vector<int32_t> want = condition ? std::vector<int32_t>{100, 1} : std::vector<int32_t>{100};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(ControlFlowTest, ExitsSetTheirStopBits) {
  for (auto [routine, flag] : {std::pair{&LeaveLoopRoutine, kStopLoop},
                               std::pair{&LeaveFunctionRoutine, kStopFunction}}) {
    SetUp();
    // A different bit is set beforehand, so an exit that assigned its flag instead of adding it
    // would fail the comparison.
    StopFlags = kStopProgram;
    Run(EmitItem(routine));
    EXPECT_EQ(StopFlags, kStopProgram | flag);
    EXPECT_EQ(ExecPointer, End());
  }
}

// With the default raise_at of 0 the emitted item just counts, since pass numbers start at 1.
Emitter CountPasses(int32_t raise_at = 0, uint32_t flags = 0) {
  return [raise_at, flags] { EmitItem(&CountPass, raise_at, static_cast<int32_t>(flags)); };
}

TEST_F(ControlFlowTest, WhileRunsItsBodyWhileTheConditionHolds) {
  // Body: count, then a probe; the condition is checked before every pass.
  for (int32_t limit : {0, 1, 3}) {
    SCOPED_TRACE(limit);
    SetUp();
    int32_t at = EmitItem(&WhileRoutine);
    EmitItem(&PassesBelow, limit);
    EmitBlock({CountPasses(), Probe(7)});
    Run(at);
    EXPECT_EQ(passes, limit);
    // One check more than there are passes: limit 0 still evaluates the condition once, and limit
    // 3 evaluates it four times.
    EXPECT_EQ(condition_checks, limit + 1);
    EXPECT_EQ(trace, std::vector<int32_t>(static_cast<size_t>(limit), 7));
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(ControlFlowTest, LoopsEndOnStopFlagsAndClearOnlyTheLeaveLoopBit) {
  // The second pass raises the flags in the middle of the body.
  struct Case {
    uint32_t raised, left;
  };
  const Case cases[] = {
      {kStopLoop, 0},
      {kStopFunction, kStopFunction},
      {kStopProgram, kStopProgram},
      {kStopLoop | kStopFunction, kStopFunction},
  };
  for (bool counted : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << counted << " " << c.raised);
      SetUp();
      int32_t at = EmitItem(counted ? &RepeatRoutine : &WhileRoutine);
      // Both forms would allow 10 passes, so stopping after 2 is the work of the flags.
      if (counted) {
        EmitNumber(10);
      } else {
        EmitItem(&PassesBelow, 10);
      }
      EmitBlock({CountPasses(2, c.raised), Probe(7)});
      Run(at);
      EXPECT_EQ(passes, 2);
      // Pass 1 leaves a 7; pass 2 raises the flags before its probe, so no second 7 follows. The
      // counted loop has a leading -1 from evaluating its count.
      EXPECT_EQ(trace, counted ? (std::vector<int32_t>{-1, 7}) : (std::vector<int32_t>{7}));
      EXPECT_EQ(StopFlags, c.left);
      EXPECT_EQ(ExecPointer, End());
    }
  }
}

TEST_F(ControlFlowTest, RepeatTakesTheRoundedCountsMagnitudeOnce) {
  struct Case {
    double count;
    int32_t want;
  };
  // Halves round to the even neighbour and the sign is then dropped: 2.5 gives 2, 3.5 gives 4, and
  // -0.6 rounds to -1 and runs once. 2147483647.6 rounds to 2147483648, one past the int32 range,
  // and like 1e10 and NaN is expected to run no pass.
  const Case cases[] = {
      {3, 3},   {-3, 3},  {2.5, 2},    {3.5, 4},        {-2.5, 2},   {0, 0},
      {0.4, 0}, {1e10, 0}, {-1e10, 0}, {2147483647.6, 0}, {std::nan(""), 0}, {-0.6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    SetUp();
    int32_t at = EmitItem(&RepeatRoutine);
    EmitNumber(c.count);
    EmitBlock({CountPasses()});
    Run(at);
    EXPECT_EQ(passes, c.want);
    // A single -1 shows that the count is evaluated once before the loop, not again for each pass,
    // and also when no pass follows.
    EXPECT_EQ(trace, (std::vector<int32_t>{-1}));
    EXPECT_EQ(ExecPointer, End());
  }
}

// Loops and waits against the headless host: the quit message and the
// ticks come from its virtual clock.
class LoopMessagesTest : public ControlFlowTest {
 protected:
  void SetUp() override {
    ControlFlowTest::SetUp();
    redraws = 0;
  }
  // The host is detached here because host_ is destroyed with the fixture, after TearDown; a
  // current-host pointer left behind would dangle into the next test. The timer is stopped while
  // the host is still installed.
  void TearDown() override {
    StopProgramTimer();
    SetCurrentHost(nullptr);
    SetRedrawHook(nullptr);
    ResetMessageLoop();
    ControlFlowTest::TearDown();
  }
  // The argument is the virtual tick at which the host asks to quit: 0 means at once, and nullopt
  // means never. Call it after SetUp and before Run, since it replaces the host and restarts both
  // message loop and timer.
  void UseHost(std::optional<uint64_t> quit_after_ticks) {
    RunOptions options;
    options.headless = true;
    options.ticks = quit_after_ticks;
    host_ = std::make_unique<HeadlessHost>(options);
    SetCurrentHost(host_.get());
    ResetMessageLoop();
    SetRedrawHook(&CountRedraw);
    StartProgramTimer(55);
  }
  std::unique_ptr<HeadlessHost> host_;
};

TEST_F(LoopMessagesTest, QuitEndsABusyLoopWithin50Passes) {
  // Bodies that never end the loop themselves; the window is closed at once.
  for (bool counted : {false, true}) {
    SCOPED_TRACE(counted);
    SetUp();
    UseHost(0);
    int32_t at = EmitItem(counted ? &RepeatRoutine : &WhileRoutine);
    if (counted) {
      // A million passes, or INT32_MAX in the other form, is far beyond one poll interval, so the
      // quit message has to be what ends the loop.
      EmitNumber(1e6);
    } else {
      EmitItem(&PassesBelow, INT32_MAX);
    }
    EmitBlock({CountPasses(), Probe(7)});
    Run(at);
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, kPollInterval);
    EXPECT_EQ(StopFlags & kStopProgram, kStopProgram);
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(LoopMessagesTest, ALoopSpanningTicksRedrawsFromItsSecondTickOn) {
  // Every 50th pass looks at the queue and finds a timer message: one tick.
  // The first tick a loop sees is only noted; from the second on the loop
  // forces a redraw. Each loop starts noting afresh.
  struct Case {
    std::vector<int32_t> loops;  // passes of consecutive loops
    int32_t want_redraws;
  };
  // 49 passes never reach a look at the queue; 50 see one tick, which is noted; 100 see a second
  // and redraw once. Two loops of 50 see one tick apiece, so neither redraws.
  const Case cases[] = {
      {{49}, 0}, {{50}, 0}, {{100}, 1}, {{50, 50}, 0},
  };
  for (const Case& c : cases) {
    // Combines the number of loops with the first count, so {50} shows as 1050 and {50, 50} as
    // 2050.
    SCOPED_TRACE(c.loops.size() * 1000 + static_cast<size_t>(c.loops[0]));
    SetUp();
    UseHost(std::nullopt);
    std::vector<Emitter> loops;
    for (int32_t n : c.loops) {
      loops.push_back([n] {
        EmitItem(&RepeatRoutine);
        EmitNumber(n);
        EmitBlock({CountPasses()});
      });
    }
    // The loops are members of one command block, so a single evaluation runs them one after the
    // other.
    Run(EmitBlock(loops));
    int32_t total = 0;
    for (int32_t n : c.loops) total += n;
    EXPECT_EQ(passes, total);
    // Integer division gives the number of looks at the queue: 49 passes give 0 ticks, while two
    // loops of 50 give 2 although no redraw is wanted.
    EXPECT_EQ(host_->virtual_ticks(), static_cast<uint64_t>(total / kPollInterval));
    EXPECT_EQ(redraws, c.want_redraws);
    EXPECT_EQ(StopFlags, 0u);
  }
}

TEST_F(LoopMessagesTest, WaitsCountTicksFromSeconds) {
  struct Case {
    bool with_operand;
    double seconds;
    uint64_t want_ticks;
  };
  // The form without an operand waits one tick. One second is 18 whole ticks and half a second is
  // 9; zero and negative times must return without advancing the clock.
  const Case cases[] = {
      {false, 0, 1}, {true, 1, 18}, {true, 0.5, 9}, {true, 0, 0}, {true, -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.with_operand << " " << c.seconds);
    SetUp();
    UseHost(std::nullopt);
    int32_t at = EmitItem(c.with_operand ? &WaitSecondsRoutine : &WaitTickRoutine);
    if (c.with_operand) EmitNumber(c.seconds);
    Run(at);
    EXPECT_EQ(host_->virtual_ticks(), c.want_ticks);
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(LoopMessagesTest, AWaitEndsAtOnceOnQuit) {
  UseHost(2);
  int32_t at = EmitItem(&WaitSecondsRoutine);
  EmitNumber(100);
  Run(at);
  // At 18 ticks a second the full wait would take about 1800 ticks, so a bound of 3 shows that the
  // quit at tick 2 cut it short.
  EXPECT_LE(host_->virtual_ticks(), 3u);
  EXPECT_EQ(StopFlags & kStopProgram, kStopProgram);
  EXPECT_EQ(ExecPointer, End());
}

TEST_F(ControlFlowTest, NumberCaseRunsTheFirstMatchAndEvaluatesNoFurtherValue) {
  // Values 1, 2, 2 (ids 11, 12, 13) for branches 0, 1, 2; the default
  // branch traces 90, branch k traces 100 + k.
  struct Case {
    double selector;
    std::vector<int32_t> want;
  };
  // Selector 2 matches the value with id 12, so id 13 is absent from the trace although it also
  // holds 2, and branch 2 is never entered. Selector 3 evaluates all three values before falling
  // back to the default.
  const Case cases[] = {
      {1, {10, 11, 100}},
      {2, {10, 11, 12, 101}},
      {3, {10, 11, 12, 13, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    SetUp();
    double selector = c.selector;
    int32_t at = EmitCase(
        &CaseNumberRoutine, [selector] { EmitItem(&ProbeNumber, 10, static_cast<int32_t>(selector)); },
        {{[] { EmitItem(&ProbeNumber, 11, 1); }, 0},
         {[] { EmitItem(&ProbeNumber, 12, 2); }, 1},
         {[] { EmitItem(&ProbeNumber, 13, 2); }, 2}},
        Probes({90}), {Probes({100}), Probes({101}), Probes({102})});
    Run(at);
    EXPECT_EQ(trace, c.want);
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(ControlFlowTest, CaseBranchesMayHoldSeveralValuesOrNone) {
  // Branch 0 has values 5 and 6, branch 1 none (never chosen), branch 2
  // value 7 and an empty body; a stop flag raised in a branch still leaves
  // ExecPointer at the end.
  struct Case {
    int32_t selector;
    std::vector<int32_t> want;
  };
  // Selector 6 shows two values sharing a branch. Selectors 7 and 8 give equal traces because the
  // chosen branch 2 and the default are both empty; in neither may the 102 of branch 1 appear.
  const Case cases[] = {
      {6, {10, 11, 12, 100}},  // the raised stop flag ends branch 0 early
      {7, {10, 11, 12, 13}},
      {8, {10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    SetUp();
    int32_t selector = c.selector;
    int32_t at = EmitCase(
        &CaseNumberRoutine,
        [selector] { EmitItem(&ProbeNumber, 10, selector); },
        {{[] { EmitItem(&ProbeNumber, 11, 5); }, 0},
         {[] { EmitItem(&ProbeNumber, 12, 6); }, 0},
         {[] { EmitItem(&ProbeNumber, 13, 7); }, 2}},
        {}, {{Probe(100, kStopLoop), Probe(101)}, Probes({102}), {}});
    Run(at);
    EXPECT_EQ(trace, c.want);
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(ControlFlowTest, LogicCaseComparesBytes) {
  // The value 1 is listed before 0, so selector 1 stops after id 11, while selector 0 has to
  // evaluate both values to reach branch 1.
  for (uint8_t selector : {0, 1}) {
    SetUp();
    int32_t at = EmitCase(
        &CaseLogicRoutine, [selector] { EmitItem(&ProbeLogic, 10, selector); },
        {{[] { EmitItem(&ProbeLogic, 11, 1); }, 0}, {[] { EmitItem(&ProbeLogic, 12, 0); }, 1}},
        Probes({90}), {Probes({100}), Probes({101})});
    Run(at);
    std::vector<int32_t> want =
        selector ? std::vector<int32_t>{10, 11, 100} : std::vector<int32_t>{10, 11, 12, 101};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(ExecPointer, End());
  }
}

TEST_F(ControlFlowTest, TextCaseComparesContentIconCaseComparesIdentity) {
  // texts: 0 the selector, 1 the same characters in a body of its own,
  // 2 other characters. icons: 0 the selector, 1 a copy of the selector's
  // handle, 2 the same pixels in a body of its own.
  texts = {TextValue::FromString("abc"), TextValue::FromString("abc"), TextValue::FromString("abd")};
  // The text half proves something only if the equal strings live in separate bodies; otherwise an
  // identity comparison would pass as well.
  ASSERT_FALSE(texts[0].SameBody(texts[1]));
  IconValue icon(IconValue::NewBody());
  // The pixels are written before the handle is copied into the table, so entries 0 and 1 name one
  // finished body and twin differs from it in identity alone.
  std::memset(icon.MutablePixels(), 5, 1024);
  IconValue twin(IconValue::NewBody());
  std::memset(twin.MutablePixels(), 5, 1024);
  icons = {icon, icon, twin};
  for (int type = 0; type < 2; ++type) {
    for (int32_t candidate : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << type << " " << candidate);
      SetUp();
      auto emit = [type](int32_t id, int32_t pick) {
        return [type, id, pick] {
          if (type == 0) {
            EmitItem(&ProbeText, id, pick);
          } else {
            EmitItem(&ProbeIcon, id, pick);
          }
        };
      };
      int32_t at = EmitCase(type == 0 ? &CaseTextRoutine : &CaseIconRoutine, emit(10, 0),
                            {{emit(11, candidate), 0}}, Probes({90}), {Probes({100})});
      Run(at);
      // Candidate 1: same characters / the same icon body; candidate 2:
      // other characters / equal pixels in another body.
      bool match = candidate == 1;
      std::vector<int32_t> want =
          match ? std::vector<int32_t>{10, 11, 100} : std::vector<int32_t>{10, 11, 90};
      EXPECT_EQ(trace, want);
      EXPECT_EQ(ExecPointer, End());
    }
  }
  // Text content decides even where identity would not: "abd" never matches.
  SetUp();
  // The selector is "abd": id 11 yields "abc" and fails, then id 12 picks the selector's own table
  // entry and leads to branch 1.
  int32_t at = EmitCase(&CaseTextRoutine, [] { EmitItem(&ProbeText, 10, 2); },
                        {{[] { EmitItem(&ProbeText, 11, 1); }, 0}, {[] { EmitItem(&ProbeText, 12, 2); }, 1}},
                        Probes({90}), {Probes({100}), Probes({101})});
  Run(at);
  EXPECT_EQ(trace, (std::vector<int32_t>{10, 11, 12, 101}));
}

TEST_F(ControlFlowTest, CaseRoutineForNamesOneRoutinePerSelectorType) {
  EXPECT_EQ(CaseRoutineFor(CodeType::kCommand), nullptr);
  std::vector<CommandRoutine> seen;
  // Starts past kCommand, which has no case routine. Counting the earlier results catches two
  // types that share one routine.
  for (int t = 1; t < kCodeTypeCount; ++t) {
    CommandRoutine r = CaseRoutineFor(static_cast<CodeType>(t));
    EXPECT_NE(r, nullptr) << t;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), r), 0) << t;
    seen.push_back(r);
  }
  EXPECT_EQ(CaseRoutineFor(CodeType::kText), &CaseTextRoutine);
  EXPECT_EQ(CaseRoutineFor(CodeType::kMusic), &CaseMusicRoutine);
}

TEST(ControlFlowBindings, BindEachControlElementWhereItsLayoutSaysAndOnce) {
  struct Want {
    int16_t code;
    CommandRoutine routine;
    CommandRoutine alternate;
  };
  const Want wants[] = {
      {2, &IfRoutine, nullptr},
      {6, &WhileRoutine, nullptr},
      {9, &LeaveLoopRoutine, nullptr},
      {73, &LeaveFunctionRoutine, nullptr},
      {122, &WaitSecondsRoutine, &WaitTickRoutine},
      {247, &RepeatRoutine, nullptr},
  };
  std::span<const RoutineBinding> bindings = ControlFlowBindings();
  // With equal sizes and each of the distinct codes found below, the table can hold neither an
  // extra binding nor a duplicate.
  ASSERT_EQ(bindings.size(), std::size(wants));
  for (const Want& want : wants) {
    SCOPED_TRACE(want.code);
    auto found = std::find_if(bindings.begin(), bindings.end(),
                              [&](const RoutineBinding& b) { return b.code == want.code; });
    ASSERT_NE(found, bindings.end());
    EXPECT_EQ(found->context, CodeType::kCommand);
    EXPECT_EQ(found->routine.command, want.routine);
    EXPECT_EQ(found->alternate.command, want.alternate);
    const FuncLayout* layout = FindFuncLayout(want.code, CodeType::kCommand);
    ASSERT_NE(layout, nullptr);
    // Only the wait has the two forms of an optional operand.
    EXPECT_EQ(layout->kind == LayoutKind::kOptionalOperand, want.alternate != nullptr);
  }
  EXPECT_EQ(CoreBindingGroups().size(), 1u);
  // Compares addresses, not contents: the single core group has to hand out the very table checked
  // above.
  EXPECT_EQ(CoreBindingGroups()[0]().data(), bindings.data());
}

}  // namespace
}  // namespace kolvo
