#include "program/variable_access.h"

#include <cstdint>
#include <type_traits>

#include "base/number_conversion.h"
#include "values/program_stacks.h"

namespace kolvo {
void PushNumberCopyRoutine();
void DeleteNumbersRoutine();
namespace {

// ---- the nine value types --------------------------------------------------
//
// Each kind names its stack, how an operand of the type is evaluated, and
// how a value is taken from and stored into an entry. Numbers and logical
// values are returned by their routines, the other types are assigned into
// the caller's handle.

struct NumberKind {
  using Value = double;
  static constexpr bool kReturned = true;
  static NumberStack& Stack() { return Stacks.numbers; }
  static void Evaluate(double& v) { v = EvaluateNumber(); }
  static double Load(int32_t i) { return Stack().Get(i); }
  static double LoadFromTop(int32_t distance) { return Stack().GetFromTop(distance); }
  static void Store(int32_t i, double v) { Stack().Set(i, v); }
};

struct LogicKind {
  using Value = uint8_t;
  static constexpr bool kReturned = true;
  static BoolStack& Stack() { return Stacks.bools; }
  static void Evaluate(uint8_t& v) { v = EvaluateLogic(); }
  static uint8_t Load(int32_t i) { return Stack().Get(i); }
  static uint8_t LoadFromTop(int32_t distance) { return Stack().GetFromTop(distance); }
  static void Store(int32_t i, uint8_t v) { Stack().Set(i, v); }
};

template <class V, class StackType, StackType ProgramStacks::*kMember, void (*kEvaluate)(V&)>
struct HandleKind {
  using Value = V;
  static constexpr bool kReturned = false;
  static StackType& Stack() { return Stacks.*kMember; }
  static void Evaluate(V& v) { kEvaluate(v); }
  static const V& Load(int32_t i) { return Stack().Get(i); }
  static const V& LoadFromTop(int32_t distance) { return Stack().GetFromTop(distance); }
  static void Store(int32_t i, const V& v) { Stack().Set(i, v); }
};

using TextKind = HandleKind<TextValue, TextStack, &ProgramStacks::texts, EvaluateText>;
using IconKind = HandleKind<IconValue, IconStack, &ProgramStacks::icons, EvaluateIcon>;
using PictureKind =
    HandleKind<PictureValue, PictureStack, &ProgramStacks::pictures, EvaluatePicture>;
using MapKind = HandleKind<MapValue, MapStack, &ProgramStacks::maps, EvaluateMap>;
using SoundKind = HandleKind<SoundValue, SoundStack, &ProgramStacks::sounds, EvaluateSound>;
using MusicKind = HandleKind<MusicValue, MusicStack, &ProgramStacks::musics, EvaluateMusic>;

// A sprite variable is a handle plus its own run-time state: a read gives
// the handle, a store replaces the handle and keeps the state.
struct SpriteKind {
  using Value = SpriteValue;
  static constexpr bool kReturned = false;
  static SpriteStack& Stack() { return Stacks.sprites; }
  static void Evaluate(SpriteValue& v) { EvaluateSprite(v); }
  static const SpriteValue& Load(int32_t i) { return Stack().Get(i).value; }
  static const SpriteValue& LoadFromTop(int32_t distance) {
    return Stack().GetFromTop(distance).value;
  }
  static void Store(int32_t i, const SpriteValue& v) {
    if (SpriteEntry* entry = Stack().At(i)) entry->value = v;
  }
};

// ---- addressing ------------------------------------------------------------

// An entry number computed from compiled offsets; anything outside the
// 32-bit index range is simply out of range (-1).
int32_t EntryIndex(int64_t i) {
  return i >= 0 && i <= INT32_MAX ? static_cast<int32_t>(i) : -1;
}

// v reduced into 0 .. size - 1. A v already inside needs no division, and
// one in the 32-bit range only the narrower one.
int32_t ReduceIndex(int64_t v, int32_t size) {
  if (size <= 0) return 0;
  if (static_cast<uint64_t>(v) < static_cast<uint64_t>(size)) return static_cast<int32_t>(v);
  if (v >= INT32_MIN && v <= INT32_MAX) {
    int32_t r = static_cast<int32_t>(v) % size;
    return r < 0 ? r + size : r;
  }
  int64_t r = v % size;
  if (r < 0) r += size;
  return static_cast<int32_t>(r);
}

// NumberToInt; a whole number in the 32-bit range, which is what programs
// nearly always give as an index, needs none of its rounding.
int32_t IndexFromNumber(double x) {
  if (x >= -2147483648.0 && x <= 2147483647.0) {
    const int32_t whole = static_cast<int32_t>(x);
    if (static_cast<double>(whole) == x) return whole;
  }
  return NumberToInt(x);
}

int32_t DescriptorPosition(bool local, int32_t p2) {
  return local ? EntryIndex(int64_t{Stacks.lists.length()} - p2) : p2;
}

// Moves the descriptor's index on by its step, from wherever it is now.
inline void AdvanceIndex(ListDescriptor* d) {
  if (d == nullptr || d->step == 0) return;
  d->index = ReduceIndex(int64_t{d->index} + d->step, d->size);
}
inline void AdvanceIndex(int32_t descriptor) { AdvanceIndex(Stacks.lists.At(descriptor)); }

constexpr bool IsLocal(VariableForm form) {
  return form == VariableForm::kLocal || form == VariableForm::kLocalListElement;
}
constexpr bool IsListElement(VariableForm form) {
  return form == VariableForm::kGlobalListElement || form == VariableForm::kLocalListElement;
}

// The first entry of the variable (the scalar itself, or a list's element 0);
// a local counts from the stack's length at this moment.
template <class Kind, VariableForm kForm>
int64_t BaseEntry(int32_t p1) {
  if constexpr (IsLocal(kForm)) {
    return int64_t{Kind::Stack().length()} - p1;
  } else {
    return p1;
  }
}

// The entry a read or an assignment addresses, taken before any operand.
// For a list element also the descriptor, whose index the access advances.
struct Target {
  int32_t entry;
  int32_t descriptor;
};

template <class Kind, VariableForm kForm>
Target Locate(const CodeItem& item) {
  if constexpr (IsListElement(kForm)) {
    int64_t base = BaseEntry<Kind, kForm>(item.p1);
    int32_t descriptor = DescriptorPosition(IsLocal(kForm), item.p2);
    return {EntryIndex(base + Stacks.lists.Get(descriptor).index), descriptor};
  } else if constexpr (IsLocal(kForm)) {
    return {Kind::Stack().IndexFromTop(item.p1), -1};
  } else {
    return {item.p1, -1};
  }
}

// ---- the routine families ----------------------------------------------------

// A scalar read is the one entry; a local one is counted from the top.
template <class Kind, VariableForm kForm>
decltype(auto) LoadScalar(const CodeItem& item) {
  if constexpr (kForm == VariableForm::kLocal) {
    return Kind::LoadFromTop(item.p1);
  } else {
    return Kind::Load(item.p1);
  }
}

// A list element read: the entry at the descriptor's index, which then
// moves on. Nothing runs in between, so the descriptor is looked up once.
template <class Kind, VariableForm kForm>
decltype(auto) LoadListElement(const CodeItem& item) {
  ListDescriptor* d = Stacks.lists.At(DescriptorPosition(IsLocal(kForm), item.p2));
  const int32_t index = d != nullptr ? d->index : ListDescriptorStackTraits::Empty().index;
  const int32_t entry = EntryIndex(BaseEntry<Kind, kForm>(item.p1) + index);
  AdvanceIndex(d);
  return Kind::Load(entry);
}

template <class Kind, VariableForm kForm>
typename Kind::Value ReadReturned() {
  const CodeItem& item = OwnItem();
  if constexpr (IsListElement(kForm)) {
    return LoadListElement<Kind, kForm>(item);
  } else {
    return LoadScalar<Kind, kForm>(item);
  }
}

template <class Kind, VariableForm kForm>
void ReadInto(typename Kind::Value& result) {
  const CodeItem& item = OwnItem();
  if constexpr (IsListElement(kForm)) {
    result = LoadListElement<Kind, kForm>(item);
  } else {
    result = LoadScalar<Kind, kForm>(item);
  }
}

template <class Kind, VariableForm kForm>
void Assign() {
  // The target is fixed before the operand runs; the operand may read the
  // same list and move its index, which the store does not follow.
  Target target = Locate<Kind, kForm>(OwnItem());
  typename Kind::Value value{};
  Kind::Evaluate(value);
  Kind::Store(target.entry, value);
  if constexpr (IsListElement(kForm)) AdvanceIndex(target.descriptor);
}

template <class Kind>
void PushCopy() {
  Kind::Stack().PushCopy(OwnItem().p1);
}

template <class Kind>
void PushCopies() {
  const CodeItem& item = OwnItem();
  Kind::Stack().PushCopies(item.p1, item.p2);
}

template <class Kind>
void PushFromOperand() {
  typename Kind::Value value{};
  Kind::Evaluate(value);
  if constexpr (std::is_same_v<Kind, SpriteKind>) {
    Kind::Stack().PushValue(SpriteEntry(value));
  } else {
    Kind::Stack().PushValue(value);
  }
}

template <class Kind>
void Remove() {
  Kind::Stack().Delete(OwnItem().p1);
}

template <class Kind, VariableForm kForm>
constexpr Routine ReadRoutine() {
  if constexpr (Kind::kReturned) {
    return Routine(&ReadReturned<Kind, kForm>);
  } else {
    return Routine(&ReadInto<Kind, kForm>);
  }
}

template <class Kind>
constexpr VariableRoutines MakeRoutines() {
  using enum VariableForm;
  return VariableRoutines{
      {ReadRoutine<Kind, kGlobal>(), ReadRoutine<Kind, kGlobalListElement>(),
       ReadRoutine<Kind, kLocal>(), ReadRoutine<Kind, kLocalListElement>()},
      {&Assign<Kind, kGlobal>, &Assign<Kind, kGlobalListElement>, &Assign<Kind, kLocal>,
       &Assign<Kind, kLocalListElement>},
      &PushCopy<Kind>,
      &PushCopies<Kind>,
      &PushFromOperand<Kind>,
      &Remove<Kind>,
  };
}

constexpr VariableRoutines kNoRoutines{};
constexpr VariableRoutines NamedNumberRoutines() {
  VariableRoutines routines = MakeRoutines<NumberKind>();
  routines.push_copy = &PushNumberCopyRoutine;
  routines.remove = &DeleteNumbersRoutine;
  return routines;
}
constexpr VariableRoutines kNumberRoutines = NamedNumberRoutines();
constexpr VariableRoutines kLogicRoutines = MakeRoutines<LogicKind>();
constexpr VariableRoutines kTextRoutines = MakeRoutines<TextKind>();
constexpr VariableRoutines kIconRoutines = MakeRoutines<IconKind>();
constexpr VariableRoutines kPictureRoutines = MakeRoutines<PictureKind>();
constexpr VariableRoutines kMapRoutines = MakeRoutines<MapKind>();
constexpr VariableRoutines kSpriteRoutines = MakeRoutines<SpriteKind>();
constexpr VariableRoutines kSoundRoutines = MakeRoutines<SoundKind>();
constexpr VariableRoutines kMusicRoutines = MakeRoutines<MusicKind>();

// ---- list index and step -----------------------------------------------------

template <bool kLocal>
double ReadIndex() {
  return Stacks.lists.Get(DescriptorPosition(kLocal, OwnItem().p2)).index;
}

template <bool kLocal>
double ReadStep() {
  return Stacks.lists.Get(DescriptorPosition(kLocal, OwnItem().p2)).step;
}

// The descriptor is found before the operand runs; the operand's calls push
// and pop whole frames, so a local's position is the same afterwards.
template <bool kLocal>
void AssignIndex() {
  int32_t descriptor = DescriptorPosition(kLocal, OwnItem().p2);
  int32_t n = IndexFromNumber(EvaluateNumber());
  if (ListDescriptor* d = Stacks.lists.At(descriptor)) d->index = ReduceIndex(n, d->size);
}

template <bool kLocal>
void AssignStep() {
  int32_t descriptor = DescriptorPosition(kLocal, OwnItem().p2);
  int32_t n = IndexFromNumber(EvaluateNumber());
  ListDescriptor* d = Stacks.lists.At(descriptor);
  if (d == nullptr || d->size <= 0) return;
  // The remainder keeps the sign of n: -(size - 1) .. size - 1.
  d->step = static_cast<int32_t>(int64_t{n} % d->size);
}

}  // namespace

void PushNumberCopyRoutine() { PushCopy<NumberKind>(); }
void DeleteNumbersRoutine() { Remove<NumberKind>(); }

const VariableRoutines& VariableRoutinesFor(CodeType type) {
  switch (type) {
    case CodeType::kNumber: return kNumberRoutines;
    case CodeType::kLogic: return kLogicRoutines;
    case CodeType::kText: return kTextRoutines;
    case CodeType::kIcon: return kIconRoutines;
    case CodeType::kPicture: return kPictureRoutines;
    case CodeType::kMap: return kMapRoutines;
    case CodeType::kSprite: return kSpriteRoutines;
    case CodeType::kSound: return kSoundRoutines;
    case CodeType::kMusic: return kMusicRoutines;
    case CodeType::kCommand: break;
  }
  return kNoRoutines;
}

void PushListDescriptorRoutine() { Stacks.lists.PushCopy(OwnItem().p1); }
void DeleteListDescriptorsRoutine() { Stacks.lists.Delete(OwnItem().p1); }

double ReadGlobalListIndexRoutine() { return ReadIndex<false>(); }
double ReadLocalListIndexRoutine() { return ReadIndex<true>(); }
void AssignGlobalListIndexRoutine() { AssignIndex<false>(); }
void AssignLocalListIndexRoutine() { AssignIndex<true>(); }
double ReadGlobalListStepRoutine() { return ReadStep<false>(); }
double ReadLocalListStepRoutine() { return ReadStep<true>(); }
void AssignGlobalListStepRoutine() { AssignStep<false>(); }
void AssignLocalListStepRoutine() { AssignStep<true>(); }

}  // namespace kolvo
