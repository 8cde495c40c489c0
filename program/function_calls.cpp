#include "program/function_calls.h"

#include <array>
#include <utility>

#include "base/code_array.h"
#include "program/fused_operands.h"
#include "host/native_stack.h"
#include "input/message_loop.h"
#include "base/executor.h"
#include "program/variable_access.h"
#include "values/program_stacks.h"

namespace kolvo {

int32_t CallDepth = kCallDepthLimit;

namespace {

// Runs the push or pop sequence whose head is `head`, every member, and
// leaves ExecPointer after it, which it also returns.
// The number pushes of locals and the number delete, the commonest members,
// are done in place: they evaluate nothing.
inline CodeItem* RunFrameSequence(CodeItem* head) {
  int32_t count = head->p1 + 1;
  CodeItem* member = head + 1;
  for (; count > 0; --count) {
    const CommandRoutine routine = member->routine.command;
    if (routine == &PushNumberCopyRoutine) {
      Stacks.numbers.PushCopy(member->p1);
      ++member;
      continue;
    }
    if (routine == &DeleteNumbersRoutine) {
      Stacks.numbers.Delete(member->p1);
      ++member;
      continue;
    }
    ExecPointer = member + 1;
    routine();
    member = ExecPointer;
  }
  ExecPointer = member;
  return member;
}

// Room a body needs on the native stack beyond its call: expressions nest at
// most a few thousand routines deep, and no routine keeps much on the stack.
constexpr uintptr_t kStackReserve = uintptr_t{1} << 20;

// Calls whose frame lies below this address run no body. Each call holds
// one native frame per nested routine of its body, so 200 calls of a deeply
// nested body could otherwise run past the end of the stack.
// Found on the first call; until then the floor is the highest address, so
// that the first test takes the slow path that finds it.
uintptr_t stack_floor = UINTPTR_MAX;
bool stack_floor_known = false;

[[gnu::noinline]] bool FindStackFloorAndTest(uintptr_t frame) {
  const uintptr_t lowest = NativeStackLowest();
  stack_floor = lowest == 0 ? uintptr_t{0} : lowest + kStackReserve;
  stack_floor_known = true;
  return frame >= stack_floor;
}

inline bool StackLeft() {
  const uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (frame >= stack_floor) [[likely]] return true;
  return !stack_floor_known && FindStackFloorAndTest(frame);
}

// Runs the body whose head is at code position `body` unless that would nest
// calls deeper than the limit (or deeper than the native stack holds). Whatever the body left in the leave-function
// and leave-loop flags ends with it.
inline void RunBody(int32_t body) {
  // Every call counts towards the next look at the queue as a loop pass
  // does: recursion without any loop must still hear the quit message.
  if (PollCountdown-- <= 1) PollQueue();
  if (--CallDepth >= 0 && (StopFlags & kStopProgram) == 0 && StackLeft() &&
      static_cast<uint32_t>(body) < static_cast<uint32_t>(ProgramCode.length())) {
    ExecPointer = &ProgramCode[body];
    RunBodyAtCursor();
  }
  ++CallDepth;
  if ((StopFlags & (kStopFunction | kStopLoop)) != 0) StopFlags &= ~(kStopFunction | kStopLoop);
}

// Frame in, body, and the position of the pop sequence for the caller; the
// push sequence starts at ExecPointer.
inline CodeItem* PushFrameAndRun(int32_t body) {
  CodeItem* pop_sequence = RunFrameSequence(ExecPointer);
  RunBody(body);
  return pop_sequence;
}

inline void PopFrame(CodeItem* pop_sequence) { RunFrameSequence(pop_sequence); }

// The output variable, `distance` entries from its stack's top.
template <class StackType>
const auto& OutputOf(const StackType& stack, int32_t distance) {
  return stack.GetFromTop(distance);
}

// A call returning an object: the output variable is copied into the
// caller's handle before the pop sequence releases the frame.
template <class Value, class StackType, StackType ProgramStacks::*kMember>
void ObjectCall(Value& result) {
  const CodeItem& item = OwnItem();
  const int32_t body = item.p1;
  const int32_t distance = item.p2;
  CodeItem* pop_sequence = PushFrameAndRun(body);
  result = OutputOf(Stacks.*kMember, distance);
  PopFrame(pop_sequence);
}

}  // namespace

void CommandCallRoutine() {
  CodeItem* pop_sequence = PushFrameAndRun(OwnItem().p1);
  PopFrame(pop_sequence);
}

void NestedCallRoutine() {
  const int32_t body = OwnItem().p1;
  CodeItem* after = ExecPointer;
  RunBody(body);
  ExecPointer = after;
}

double NumberCallRoutine() {
  const CodeItem& item = OwnItem();
  const int32_t body = item.p1;
  const int32_t distance = item.p2;
  CodeItem* pop_sequence = PushFrameAndRun(body);
  double result = OutputOf(Stacks.numbers, distance);
  PopFrame(pop_sequence);
  return result;
}

namespace {

template <NumberStep kStep, OperandShape kA, OperandShape kB>
double NumberCallWithStep() {
  const CodeItem& item = OwnItem();
  const int32_t body = item.p1;
  const int32_t distance = item.p2;
  CodeItem* const push_head = ExecPointer;
  int32_t count = push_head->p1 + 1;
  // The argument: past its push item and its step's item to the operands.
  ExecPointer = push_head + 3;
  const double a = fused::Take<kA>();
  Stacks.numbers.PushValue(fused::Apply<kStep>(a, fused::Take<kB>()));
  CodeItem* member = ExecPointer;
  for (; count > 1; --count, ++member) Stacks.numbers.PushCopy(member->p1);
  CodeItem* const pop_head = member;
  ExecPointer = pop_head;
  RunBody(body);
  const double result = OutputOf(Stacks.numbers, distance);
  Stacks.numbers.Delete(pop_head[1].p1);
  ExecPointer = pop_head + 2;
  return result;
}

template <size_t... I>
constexpr auto MakeNumberCalls(std::index_sequence<I...>) {
  return std::array<NumberRoutine, sizeof...(I)>{
      &NumberCallWithStep<NumberStep(I / 16), OperandShape(I / 4 % 4), OperandShape(I % 4)>...};
}
constexpr auto kNumberCalls = MakeNumberCalls(std::make_index_sequence<4 * 4 * 4>());

bool IsFusedNumberCall(const void* address) {
  for (NumberRoutine routine : kNumberCalls) {
    if (Routine(routine).Address() == address) return true;
  }
  return false;
}

}  // namespace

NumberRoutine FusedNumberCall(NumberStep step, OperandShape a, OperandShape b) {
  if (a == OperandShape::kExpression || b == OperandShape::kExpression) return nullptr;
  return kNumberCalls[(static_cast<int>(step) * 4 + static_cast<int>(a)) * 4 + static_cast<int>(b)];
}

uint8_t LogicCallRoutine() {
  const CodeItem& item = OwnItem();
  const int32_t body = item.p1;
  const int32_t distance = item.p2;
  CodeItem* pop_sequence = PushFrameAndRun(body);
  uint8_t result = OutputOf(Stacks.bools, distance);
  PopFrame(pop_sequence);
  return result;
}

void TextCallRoutine(TextValue& result) {
  ObjectCall<TextValue, TextStack, &ProgramStacks::texts>(result);
}
void IconCallRoutine(IconValue& result) {
  ObjectCall<IconValue, IconStack, &ProgramStacks::icons>(result);
}
void PictureCallRoutine(PictureValue& result) {
  ObjectCall<PictureValue, PictureStack, &ProgramStacks::pictures>(result);
}
void MapCallRoutine(MapValue& result) {
  ObjectCall<MapValue, MapStack, &ProgramStacks::maps>(result);
}
void SoundCallRoutine(SoundValue& result) {
  ObjectCall<SoundValue, SoundStack, &ProgramStacks::sounds>(result);
}
void MusicCallRoutine(MusicValue& result) {
  ObjectCall<MusicValue, MusicStack, &ProgramStacks::musics>(result);
}

void SpriteCallRoutine(SpriteValue& result) {
  const CodeItem& item = OwnItem();
  const int32_t body = item.p1;
  const int32_t distance = item.p2;
  CodeItem* pop_sequence = PushFrameAndRun(body);
  result = OutputOf(Stacks.sprites, distance).value;
  PopFrame(pop_sequence);
}

Routine CallRoutineFor(CodeType context) {
  switch (context) {
    case CodeType::kCommand: return Routine(&CommandCallRoutine);
    case CodeType::kNumber: return Routine(&NumberCallRoutine);
    case CodeType::kLogic: return Routine(&LogicCallRoutine);
    case CodeType::kText: return Routine(&TextCallRoutine);
    case CodeType::kIcon: return Routine(&IconCallRoutine);
    case CodeType::kPicture: return Routine(&PictureCallRoutine);
    case CodeType::kMap: return Routine(&MapCallRoutine);
    case CodeType::kSprite: return Routine(&SpriteCallRoutine);
    case CodeType::kSound: return Routine(&SoundCallRoutine);
    case CodeType::kMusic: return Routine(&MusicCallRoutine);
  }
  return Routine();
}

bool IsCallRoutine(Routine routine) {
  const void* address = routine.Address();
  if (address == nullptr) return false;
  if (address == Routine(&NestedCallRoutine).Address()) return true;
  if (IsFusedNumberCall(address)) return true;
  for (int t = 0; t < kCodeTypeCount; ++t) {
    if (address == CallRoutineFor(static_cast<CodeType>(t)).Address()) return true;
  }
  return false;
}

}  // namespace kolvo
