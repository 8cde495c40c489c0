#include "program/control_flow.h"

#include <array>
#include <cstdint>
#include <utility>

#include "base/number_conversion.h"
#include "base/executor.h"
#include "input/message_loop.h"
#include "program/fused_operands.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

// Evaluates the block whose head is at ExecPointer.
[[gnu::always_inline]] inline void RunBlock() { RunBlockAtCursor(); }

// After a pass of a loop body: a stop flag ends the loop (the leave-loop
// bit ends with it); otherwise the pass counts towards the next look at the
// message queue and the forced redraw.
inline bool PassEndsLoop(LoopRedraw& redraw) {
  if (StopFlags != 0) {
    StopFlags &= ~kStopLoop;
    return true;
  }
  PollMessages(redraw);
  return false;
}

// ---- selection -------------------------------------------------------------

// Runs the branch whose first item is `branch`, then leaves ExecPointer at
// the end of the whole selection.
void RunBranch(CodeItem* branch) {
  ExecPointer = branch + 1;
  branch->routine.command();
  ExecPointer = branch + branch->p3;
}

struct NumberSelector {
  using Value = double;
  static void Evaluate(double& v) { v = EvaluateNumber(); }
  static bool Equal(double a, double b) { return a == b; }
};

struct LogicSelector {
  using Value = uint8_t;
  static void Evaluate(uint8_t& v) { v = EvaluateLogic(); }
  static bool Equal(uint8_t a, uint8_t b) { return a == b; }
};

struct TextSelector {
  using Value = TextValue;
  static void Evaluate(TextValue& v) { EvaluateText(v); }
  static bool Equal(const TextValue& a, const TextValue& b) { return a == b; }
};

// Objects other than texts match only when they are the very same body.
template <class V, void (*kEvaluate)(V&)>
struct IdentitySelector {
  using Value = V;
  static void Evaluate(V& v) { kEvaluate(v); }
  static bool Equal(const V& a, const V& b) { return a.SameBody(b); }
};

// Values after the first match are never evaluated: they may call functions.
template <class Selector>
void RunCase() {
  const int32_t value_count = OwnItem().p1;
  typename Selector::Value selector{};
  Selector::Evaluate(selector);
  for (int32_t k = 0; k < value_count; ++k) {
    CodeItem* value_item = ExecPointer;
    typename Selector::Value value{};
    Selector::Evaluate(value);
    if (Selector::Equal(selector, value)) {
      RunBranch(value_item + value_item->p3);
      return;
    }
  }
  // The default branch follows the last value.
  RunBranch(ExecPointer);
}

// The condition as the general routines evaluate it.
struct EvaluatedCondition {
  static bool Holds() { return EvaluateLogic() != 0; }
};

// A two-operand comparison read in place: its item is passed over, its
// operands taken as the fused comparison would take them.
template <NumberComparison kComparison, OperandShape kA, OperandShape kB>
struct ComparedCondition {
  static bool Holds() {
    ++ExecPointer;
    const double a = fused::Take<kA>();
    return !fused::Fails<kComparison>(a, fused::Take<kB>());
  }
};

template <class Condition>
void If() {
  if (Condition::Holds()) {
    RunBlock();
    SkipElement();  // the "else" block
  } else {
    SkipElement();  // the "then" block
    RunBlock();
  }
}

template <class Condition>
void While() {
  CodeItem* condition = ExecPointer;
  LoopRedraw redraw;
  for (;;) {
    if (!Condition::Holds()) {
      SkipElement();  // the body
      return;
    }
    RunBodyAtCursor();
    if (PassEndsLoop(redraw)) return;
    ExecPointer = condition;
  }
}

template <template <class> class Shape, size_t... I>
constexpr auto MakeComparedRoutines(std::index_sequence<I...>) {
  return std::array<CommandRoutine, sizeof...(I)>{
      &Shape<ComparedCondition<NumberComparison(I / 16), OperandShape(I / 4 % 4),
                               OperandShape(I % 4)>>::Run...};
}

template <class Condition>
struct IfShape {
  static void Run() { If<Condition>(); }
};
template <class Condition>
struct WhileShape {
  static void Run() { While<Condition>(); }
};

constexpr auto kFusedIfs = MakeComparedRoutines<IfShape>(std::make_index_sequence<6 * 16>());
constexpr auto kFusedWhiles = MakeComparedRoutines<WhileShape>(std::make_index_sequence<6 * 16>());

int ComparedCell(NumberComparison comparison, OperandShape a, OperandShape b) {
  return (static_cast<int>(comparison) * 4 + static_cast<int>(a)) * 4 + static_cast<int>(b);
}

}  // namespace

void IfRoutine() { If<EvaluatedCondition>(); }
void WhileRoutine() { While<EvaluatedCondition>(); }

CommandRoutine FusedIf(NumberComparison comparison, OperandShape a, OperandShape b) {
  return kFusedIfs[ComparedCell(comparison, a, b)];
}
CommandRoutine FusedWhile(NumberComparison comparison, OperandShape a, OperandShape b) {
  return kFusedWhiles[ComparedCell(comparison, a, b)];
}

void RepeatRoutine() {
  const int32_t n = NumberToInt(EvaluateNumber());
  // The out-of-range count -2147483648 has no positive counterpart: no pass.
  const int32_t count = n < 0 && n != INT32_MIN ? -n : n;
  CodeItem* body = ExecPointer;
  LoopRedraw redraw;
  for (int32_t k = 0; k < count; ++k) {
    ExecPointer = body;
    RunBodyAtCursor();
    if (PassEndsLoop(redraw)) return;
  }
  ExecPointer = body + body->p3;
}

void LeaveLoopRoutine() { StopFlags |= kStopLoop; }
void LeaveFunctionRoutine() { StopFlags |= kStopFunction; }

void WaitSecondsRoutine() { WaitSeconds(EvaluateNumber()); }
void WaitTickRoutine() { WaitTicks(1); }

void CaseNumberRoutine() { RunCase<NumberSelector>(); }
void CaseLogicRoutine() { RunCase<LogicSelector>(); }
void CaseTextRoutine() { RunCase<TextSelector>(); }
void CaseIconRoutine() { RunCase<IdentitySelector<IconValue, EvaluateIcon>>(); }
void CasePictureRoutine() { RunCase<IdentitySelector<PictureValue, EvaluatePicture>>(); }
void CaseMapRoutine() { RunCase<IdentitySelector<MapValue, EvaluateMap>>(); }
void CaseSpriteRoutine() { RunCase<IdentitySelector<SpriteValue, EvaluateSprite>>(); }
void CaseSoundRoutine() { RunCase<IdentitySelector<SoundValue, EvaluateSound>>(); }
void CaseMusicRoutine() { RunCase<IdentitySelector<MusicValue, EvaluateMusic>>(); }

CommandRoutine CaseRoutineFor(CodeType selector_type) {
  switch (selector_type) {
    case CodeType::kNumber: return &CaseNumberRoutine;
    case CodeType::kLogic: return &CaseLogicRoutine;
    case CodeType::kText: return &CaseTextRoutine;
    case CodeType::kIcon: return &CaseIconRoutine;
    case CodeType::kPicture: return &CasePictureRoutine;
    case CodeType::kMap: return &CaseMapRoutine;
    case CodeType::kSprite: return &CaseSpriteRoutine;
    case CodeType::kSound: return &CaseSoundRoutine;
    case CodeType::kMusic: return &CaseMusicRoutine;
    case CodeType::kCommand: break;
  }
  return nullptr;
}

}  // namespace kolvo
