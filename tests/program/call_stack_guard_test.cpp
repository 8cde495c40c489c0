// Recursion of program functions against the native stack: a call made when
// less than a reserve of the stack is left runs no body, as a call past the
// depth limit does, so 200 calls of a body that nests deeply end cleanly
// instead of running past the stack's end. Bodies that fit run as always.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/code_array.h"
#include "base/executor.h"
#include "host/native_stack.h"
#include "program/function_calls.h"
#include "program/variable_access.h"
#include "values/empty_values.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

int32_t body_runs = 0;
void CountRun() { ++body_runs; }

// Holds `chunks` frames of 4 KB of native stack while the operand is
// evaluated: a stand-in for a deeply nested expression.
double HoldStack(int32_t chunks) {
  volatile uint8_t pad[4096];
  pad[0] = 1;
  const double v = chunks > 1 ? HoldStack(chunks - 1) : EvaluateNumber();
  return v + pad[0] - 1;
}

// One operand plus one, with p1 bytes of stack held meanwhile.
double HeavyPlusOne() {
  const int32_t chunks = OwnItem().p1 / 4096;
  return (chunks > 0 ? HoldStack(chunks) : EvaluateNumber()) + 1;
}

const VariableRoutines& Numbers() { return VariableRoutinesFor(CodeType::kNumber); }
constexpr int kLocal = static_cast<int>(VariableForm::kLocal);

class CallStackGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateSharedEmptyValues();
    ProgramCode.Clear();
    ClearProgramStacks();
    body_runs = 0;
    StopFlags = 0;
    CallDepth = kCallDepthLimit;
  }
  void TearDown() override {
    ProgramCode.Clear();
    ClearProgramStacks();
    StopFlags = 0;
  }

  // f: count the run; out := Heavy(f()) with `bytes` of stack per level;
  // the call pushes one number local (initial value at global 0) and pops it.
  static int32_t EmitRecursion(int32_t bytes) {
    const int32_t body = ProgramCode.length();
    EmitItem(&SequenceRoutine, 1);
    const int32_t first = EmitItem(&CountRun);
    const int32_t second = EmitItem(Numbers().assign[kLocal], 1);
    EmitItem(&HeavyPlusOne, bytes);
    EmitCall(body);
    ProgramCode[first].p3 = ProgramCode.length() - first;
    ProgramCode[second].p3 = ProgramCode.length() - second;
    return body;
  }
  static int32_t EmitCall(int32_t body) {
    const int32_t call = EmitItem(&NumberCallRoutine, body, 1);
    EmitItem(&SequenceRoutine, 0);
    EmitItem(Numbers().push_copy, 0);
    EmitItem(&SequenceRoutine, 0);
    EmitItem(Numbers().remove, 1);
    return call;
  }
};

TEST_F(CallStackGuardTest, DeepBodiesStopAtTheStackNotPastIt) {
  struct Case {
    const char* name;
    int32_t bytes_per_level;
  };
  const Case cases[] = {
      {"small frames", 0},
      {"16 KB a level", 16 * 1024},
      {"64 KB a level", 64 * 1024},
  };
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const uintptr_t lowest = NativeStackLowest();
  ASSERT_NE(lowest, 0u);
  ASSERT_LT(lowest, here);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramCode.Clear();
    ClearProgramStacks();
    Stacks.numbers.PushValue(0.0);
    body_runs = 0;
    const int32_t body = EmitRecursion(c.bytes_per_level);
    const int32_t entry = EmitCall(body);
    ExecPointer = &ProgramCode[entry];
    const double result = EvaluateNumber();
    // Whatever stopped the recursion, every frame went back and the result
    // counts the bodies that ran.
    EXPECT_EQ(result, body_runs);
    EXPECT_EQ(Stacks.numbers.length(), 1);
    EXPECT_EQ(CallDepth, kCallDepthLimit);
    EXPECT_GT(body_runs, 10);
    const uintptr_t needed = uintptr_t{200} * (uintptr_t(c.bytes_per_level) + 4096);
    if (c.bytes_per_level == 0 || here - lowest > needed + (uintptr_t{4} << 20)) {
      EXPECT_EQ(body_runs, 200) << "a body that fits must run";
    } else if (here - lowest < uintptr_t{200} * uintptr_t(c.bytes_per_level)) {
      EXPECT_LT(body_runs, 200) << "the stack cannot hold 200 of these";
    }
  }
}

}  // namespace
}  // namespace kolvo
