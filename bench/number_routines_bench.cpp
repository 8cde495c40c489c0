// Cost of the number conversions and of evaluating small threaded-code
// expressions through the bound routines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/code.h"
#include "functions/function_bindings.h"
#include "base/number_conversion.h"

namespace kolvo {
namespace {

// Times two plain number conversions, then expressions built by hand as arrays of CodeItem. A
// constant is an item whose routine joins two halves in p1 and p2 back into a double, and a list
// is one operator item followed by its constants. The expression benchmarks build their list
// before the loop and set ExecPointer back to its first item before each evaluation.
double ConstantRoutine() {
  const CodeItem& own = OwnItem();
  const int32_t halves[2] = {own.p1, own.p2};
  double value;
  std::memcpy(&value, halves, sizeof value);
  return value;
}

// memcpy splits the double over p1 and p2, so its bits survive exactly.
CodeItem Constant(double value) {
  int32_t halves[2];
  std::memcpy(halves, &value, sizeof value);
  return CodeItem{ConstantRoutine, halves[0], halves[1], 0};
}

// The first binding that matches both code and context wins; without a match the result is a
// value-initialised Routine.
Routine Bound(int code, CodeType context) {
  for (RoutineBindingGroup group : FunctionBindingGroups())
    for (const RoutineBinding& binding : group())
      if (binding.code == code && binding.context == context) return binding.routine;
  return Routine();
}

// An n-ary element of `code` over `count` constants 1.5, 2.5, ...
std::vector<CodeItem> ListOfConstants(int code, CodeType context, int count) {
  std::vector<CodeItem> items;
  items.push_back(CodeItem{Bound(code, context), count - 1, -1, 0});
  for (int k = 0; k < count; ++k) {
    items.push_back(Constant(1.5 + k));
    // With count 8 the first constant, at index 1, gets 8 and the last gets 1: the distance to the
    // end of the list.
    items.back().p3 = count - k;
  }
  return items;
}

void BM_NumberToInt(benchmark::State& state) {
  double x = 0.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NumberToInt(x));
    x += 0.25;
  }
}
BENCHMARK(BM_NumberToInt);

void BM_NumberToBits(benchmark::State& state) {
  double x = -1e6;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NumberToBits(x));
    x += 0.75;
  }
}
BENCHMARK(BM_NumberToBits);

void BM_SumOfEight(benchmark::State& state) {
  std::vector<CodeItem> items = ListOfConstants(39, CodeType::kNumber, 8);
  for (auto _ : state) {
    ExecPointer = items.data();
    benchmark::DoNotOptimize(EvaluateNumber());
  }
}
BENCHMARK(BM_SumOfEight);

void BM_AscendingChainOfEight(benchmark::State& state) {
  std::vector<CodeItem> items = ListOfConstants(34, CodeType::kLogic, 8);
  for (auto _ : state) {
    ExecPointer = items.data();
    benchmark::DoNotOptimize(EvaluateLogic());
  }
}
BENCHMARK(BM_AscendingChainOfEight);

}  // namespace
}  // namespace kolvo
