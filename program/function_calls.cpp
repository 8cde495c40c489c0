#include "program/function_calls.h"

#include "base/code_array.h"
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

// Runs the body whose head is at code position `body` unless that would nest
// calls deeper than the limit. Whatever the body left in the leave-function
// and leave-loop flags ends with it.
inline void RunBody(int32_t body) {
  if (--CallDepth >= 0 &&
      static_cast<uint32_t>(body) < static_cast<uint32_t>(ProgramCode.length())) {
    ExecPointer = &ProgramCode[body];
    RunBlockAtCursor();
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
  for (int t = 0; t < kCodeTypeCount; ++t) {
    if (address == CallRoutineFor(static_cast<CodeType>(t)).Address()) return true;
  }
  return false;
}

}  // namespace kolvo
