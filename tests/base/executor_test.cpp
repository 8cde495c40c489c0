#include "base/executor.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/code_array.h"

namespace kolvo {
namespace {

// Commands that leave a trace: p1 is the command's number, p2 the stop flags
// it raises (0 for none).
std::vector<int32_t> trace;

void Probe() {
  const CodeItem& item = OwnItem();
  trace.push_back(item.p1);
  if (item.p2 > 0) StopFlags |= static_cast<uint32_t>(item.p2);
}

// A probe with one operand, itself a probe: two items of code.
void ProbeWithOperand() {
  trace.push_back(OwnItem().p1);
  EvaluateCommand();
}

class ExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramCode.Clear();
    trace.clear();
    StopFlags = 0;
  }
  void TearDown() override {
    ProgramCode.Clear();
    StopFlags = 0;
  }

  // A command list as the block builder lays it out: the head, then the
  // members, each member's first item holding its distance to the list's end.
  // A member is one probe, or a probe with a probe operand when `wide`.
  struct Member {
    int32_t id;
    uint32_t raises = 0;
    bool wide = false;
  };
  int32_t EmitList(CommandRoutine head, const std::vector<Member>& members) {
    int32_t h = EmitItem(head, 0, -1);
    ProgramCode[h].p1 = static_cast<int32_t>(members.size()) - 1;
    std::vector<int32_t> starts;
    for (const Member& m : members) {
      starts.push_back(ProgramCode.length());
      if (m.wide) {
        EmitItem(&ProbeWithOperand, m.id, 0);
        EmitItem(&Probe, m.id * 10, 0);
      } else {
        EmitItem(&Probe, m.id, static_cast<int32_t>(m.raises));
      }
    }
    for (int32_t s : starts) ProgramCode[s].p3 = ProgramCode.length() - s;
    return h;
  }

  // Evaluates the element at `position` by the cursor discipline.
  void Run(int32_t position) {
    ExecPointer = &ProgramCode[position];
    EvaluateCommand();
  }
  CodeItem* At(int32_t position) { return ProgramCode.data() + position; }
};

TEST_F(ExecutorTest, SequenceStopsBeforeTheCommandAfterAStopFlagAndLandsAtItsEnd) {
  // Each stop bit raised by the second command ends the sequence there; the
  // third command's code (two items) is skipped as a whole.
  for (uint32_t flag : {kStopProgram, kStopFunction, kStopLoop}) {
    SCOPED_TRACE(flag);
    SetUp();
    int32_t h = EmitList(&SequenceRoutine, {{1}, {2, flag}, {3, 0, true}});
    int32_t end = EmitItem(&Probe, 99, 0);
    Run(h);
    EXPECT_EQ(trace, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ExecPointer, At(end));
    EXPECT_EQ(StopFlags, flag);
  }
}

TEST_F(ExecutorTest, SequenceRunsEveryMemberInOrderWhenNoFlagIsSet) {
  int32_t h = EmitList(&SequenceRoutine, {{1, 0, true}, {2}, {3, 0, true}, {4}});
  int32_t end = ProgramCode.length();
  EmitItem(&Probe, 99, 0);
  Run(h);
  EXPECT_EQ(trace, (std::vector<int32_t>{1, 10, 2, 3, 30, 4}));
  EXPECT_EQ(ExecPointer, At(end));
}

TEST_F(ExecutorTest, AFlagSetBeforehandSkipsTheWholeBlock) {
  struct Case {
    CommandRoutine head;
    std::vector<Member> members;
  };
  const Case cases[] = {
      {&SequenceRoutine, {{1}, {2}, {3}}},
      {&SingleRoutine, {{1, 0, true}}},
  };
  for (const Case& c : cases) {
    SetUp();
    int32_t h = EmitList(c.head, c.members);
    int32_t end = ProgramCode.length();
    StopFlags = kStopProgram;
    Run(h);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(ExecPointer, At(end));
  }
}

TEST_F(ExecutorTest, SingleRunsItsOneCommandWithOperands) {
  int32_t h = EmitList(&SingleRoutine, {{5, 0, true}});
  int32_t end = ProgramCode.length();
  Run(h);
  EXPECT_EQ(trace, (std::vector<int32_t>{5, 50}));
  EXPECT_EQ(ExecPointer, At(end));
}

TEST_F(ExecutorTest, EmptyFramesAndNoOperationCostOneItem) {
  // Frame sequences may have no member (p1 = -1); an empty block is one
  // no-operation item.
  for (CommandRoutine head : {&SequenceRoutine, &NoOperation}) {
    SetUp();
    int32_t h = EmitList(head, {});
    EmitItem(&Probe, 99, 0);
    Run(h);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(ExecPointer, At(h + 1));
  }
}

TEST_F(ExecutorTest, RunProgramEvaluatesTheEntryItemOnly) {
  EmitList(&SequenceRoutine, {{1}, {2}});  // a body that is not the entry
  int32_t entry = EmitList(&SingleRoutine, {{7}});
  RunProgram(entry);
  EXPECT_EQ(trace, (std::vector<int32_t>{7}));
  EXPECT_EQ(ExecPointer, At(ProgramCode.length()));
}

TEST_F(ExecutorTest, RunProgramWithoutCodeOrWithABadEntryRunsNothing) {
  ExecPointer = nullptr;
  RunProgram(0);
  EXPECT_EQ(ExecPointer, nullptr);
  EmitList(&SingleRoutine, {{1}});
  for (int32_t entry : {-1, 2, 1000}) RunProgram(entry);
  EXPECT_TRUE(trace.empty());
}

TEST(CodeArray, EmitsWithDefaultsAndGrowsIn256ItemStepsKeepingItems) {
  CodeArray code;
  EXPECT_EQ(code.capacity(), 0);
  EXPECT_EQ(code.Emit(&NoOperation), 0);
  EXPECT_EQ(code[0].p1, 0);
  EXPECT_EQ(code[0].p2, -1);
  EXPECT_EQ(code[0].p3, 0);
  EXPECT_EQ(code.capacity(), 256);
  for (int32_t i = 1; i < 600; ++i) {
    EXPECT_EQ(code.Emit(&Probe, i, -i), i);
    if (i == 256) {
      EXPECT_EQ(code.capacity(), 512);
    }
  }
  EXPECT_EQ(code.capacity(), 768);
  EXPECT_EQ(code.length(), 600);
  EXPECT_EQ(code[0].routine.command, &NoOperation);
  for (int32_t i = 1; i < 600; ++i) {
    ASSERT_EQ(code[i].p1, i);
    ASSERT_EQ(code[i].p2, -i);
    ASSERT_EQ(code[i].routine.command, &Probe);
  }
  code.Clear();
  EXPECT_EQ(code.length(), 0);
  EXPECT_EQ(code.capacity(), 0);
}

TEST(CodeArray, CutBackDiscardsOnlyTheTail) {
  struct Case {
    int32_t cut, want_length;
  };
  const Case cases[] = {{3, 3}, {0, 0}, {-4, 0}, {10, 10}, {25, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    CodeArray code;
    for (int32_t i = 0; i < 10; ++i) code.Emit(&Probe, i);
    code.CutBack(c.cut);
    EXPECT_EQ(code.length(), c.want_length);
    // Emitting after the cut reuses the position.
    EXPECT_EQ(code.Emit(&NoOperation, 77), c.want_length);
    EXPECT_EQ(code[c.want_length].p1, 77);
    if (c.want_length > 0) {
      EXPECT_EQ(code[c.want_length - 1].p1, c.want_length - 1);
    }
    code.Clear();
  }
}

}  // namespace
}  // namespace kolvo
