// Constants: numbers (fixed, from digit elements or the name text, colours
// from an icon), logical values, texts with a slot of their own, list sizes,
// and the default code of missing parameters.
#include <cstring>

#include "base/code_array.h"
#include "program/compiler.h"
#include "program/compiler_internal.h"
#include "program/constant_routines.h"
#include "base/executor.h"
#include "program/variable_access.h"
#include "values/palette.h"
#include "values/music_value.h"
#include "values/sound_value.h"
#include "values/icon_value.h"
#include "values/map_value.h"
#include "values/number_text.h"
#include "values/picture_value.h"
#include "values/program_stacks.h"
#include "values/sprite_value.h"
#include "values/text_value.h"

namespace kolvo {

// ---- routines -------------------------------------------------------------------

void SplitNumberConstant(double value, int32_t* p1, int32_t* p2) {
  // The bit pattern is copied, not converted, so each double comes back exactly, with the low half
  // in p1 and the high half in p2. 1.0 has the bits 0x3FF0000000000000 and gives p1 = 0 and p2 =
  // 0x3FF00000.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  *p1 = static_cast<int32_t>(static_cast<uint32_t>(bits));
  *p2 = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

double JoinNumberConstant(int32_t p1, int32_t p2) {
  // Both halves pass through uint32_t before they are widened. Otherwise a negative p1 would be
  // sign-extended and fill the high half with ones.
  const uint64_t bits =
      uint64_t{static_cast<uint32_t>(p1)} | uint64_t{static_cast<uint32_t>(p2)} << 32;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The constant travels in the item itself, so the routine needs no operand and no table beside the
// code.
double NumberConstantRoutine() {
  const CodeItem& own = OwnItem();
  return JoinNumberConstant(own.p1, own.p2);
}

uint8_t TrueRoutine() { return 1; }
uint8_t FalseRoutine() { return 0; }

// Each of these routines empties the object handed in by the caller instead of returning a new
// one.
void EmptyTextRoutine(TextValue& result) { result.ResetToEmpty(); }
void EmptyIconRoutine(IconValue& result) { result.ResetToEmpty(); }
void EmptyPictureRoutine(PictureValue& result) { result.ResetToEmpty(); }
void EmptyMapRoutine(MapValue& result) { result.ResetToEmpty(); }
void EmptySpriteRoutine(SpriteValue& result) { result.ResetToEmpty(); }
void EmptySoundRoutine(SoundValue& result) { result.ResetToEmpty(); }
void EmptyMusicRoutine(MusicValue& result) { result.ResetToEmpty(); }

// Commands, numbers and logical values have no empty routine and yield an empty Routine.
// EmitDefault deals with those three before it asks here.
Routine EmptyValueRoutineFor(CodeType type) {
  switch (type) {
    case CodeType::kText: return Routine(&EmptyTextRoutine);
    case CodeType::kIcon: return Routine(&EmptyIconRoutine);
    case CodeType::kPicture: return Routine(&EmptyPictureRoutine);
    case CodeType::kMap: return Routine(&EmptyMapRoutine);
    case CodeType::kSprite: return Routine(&EmptySpriteRoutine);
    case CodeType::kSound: return Routine(&EmptySoundRoutine);
    case CodeType::kMusic: return Routine(&EmptyMusicRoutine);
    default: break;
  }
  return Routine();
}

namespace {

// The commands that only evaluate their operand.
void EvaluateNumberOnly() { EvaluateNumber(); }
void EvaluateMusicOnly() {
  MusicValue discarded;
  EvaluateMusic(discarded);
}
void EmptyMusic(MusicValue& result) { result = MusicValue(); }

// A binding is looked up by code and context together, which is why 480 can stand here twice, once
// as a command and once as a music value.
constexpr RoutineBinding kConstantBindings[] = {
    {65, CodeType::kLogic, Routine(&TrueRoutine), Routine()},
    {66, CodeType::kLogic, Routine(&FalseRoutine), Routine()},
    {480, CodeType::kCommand, Routine(&EvaluateMusicOnly), Routine()},
    {480, CodeType::kMusic, Routine(&EmptyMusic), Routine()},
    {768, CodeType::kCommand, Routine(&EvaluateNumberOnly), Routine()},
};

constexpr int kDigitMinus = 10;
// The ten digit codes are contiguous and in order, so the digit is the code's distance from this
// one: code 20 gives '3'.
constexpr int kDigitZero = 17;
constexpr int kDigitNine = 26;
constexpr int kDigitPoint = 27;
constexpr int kDigitExponent = 28;

// White, for a colour constant without an icon.
constexpr uint8_t kWhiteIndex = 212;
constexpr int32_t kIconCentre = 16 * kIconSide + 16;

}  // namespace

std::span<const RoutineBinding> ConstantBindings() { return kConstantBindings; }

// ---- number constants ---------------------------------------------------------------

double NumberConstantValue(const TreeSection& section, int32_t index) {
  // An invalid index or a section without its info array counts as zero. Callers get no separate
  // sign of failure.
  if (!section.Contains(index) || section.info == nullptr) return 0.0;
  TextValue text;
  // The walk starts at the element itself and takes the records in stored order, appending one
  // character for each digit element. The codes 10, 18, 27, 22 build "-1.5".
  const int32_t end = compiler_detail::SubtreeEnd(section, index);
  for (int32_t k = index; k < end; ++k) {
    const ProgramItem item = section.Item(k);
    if ((item.flags & kItemSwitchedOffMask) != 0) continue;
    const int code = item.func_code;
    if (code == kDigitMinus) {
      text.AppendCharacter('-');
    } else if (code >= kDigitZero && code <= kDigitNine) {
      text.AppendCharacter(static_cast<uint8_t>('0' + (code - kDigitZero)));
    } else if (code == kDigitPoint) {
      text.AppendCharacter('.');
    } else if (code == kDigitExponent) {
      text.AppendCharacter('E');
    }
  }
  // The name text counts only when no digit element contributed a character; the two sources are
  // never mixed.
  if (text.IsEmpty()) text = Stacks.texts.Get(section.Item(index).name_index);
  // A lone minus sign means -1 and must be caught before the conversion, since it holds no digits
  // to convert.
  if (text.EqualsString("-")) return -1.0;
  return TextToNumber(text.CStr());
}

namespace compiler_detail {

// Returns what EmitItem returns for the new item; the value sits in its p1 and p2, as
// NumberConstantRoutine expects.
int32_t EmitNumberConstant(double value) {
  int32_t p1;
  int32_t p2;
  SplitNumberConstant(value, &p1, &p2);
  return EmitItem(Routine(&NumberConstantRoutine), p1, p2);
}

void EmitLogicConstant(bool value) {
  EmitItem(value ? Routine(&TrueRoutine) : Routine(&FalseRoutine));
}

// Every occurrence gets a slot of its own at the top of the globals, which
// the language switch refills with the text in the new language.
bool CompileTextConstant(const ProgramItem& item) {
  const Routine read = VariableRoutinesFor(CodeType::kText).read[static_cast<int>(VariableForm::kGlobal)];
  if (read.Address() == nullptr) return false;
  // The slot is taken only after the read routine is known to exist, so a refusal above leaves the
  // text stack as it was.
  const int32_t slot = Stacks.texts.PushCopy(item.name_index);
  EmitItem(read, slot);
  return true;
}

// Cannot fail: an icon index that is negative or past the icon stack leaves the white index in
// place.
void CompileColorConstant(const ProgramItem& item) {
  uint8_t index = kWhiteIndex;
  if (item.icon_index >= 0 && item.icon_index < Stacks.icons.length()) {
    index = Stacks.icons.Get(item.icon_index).Pixels()[kIconCentre];
  }
  EmitNumberConstant(static_cast<double>(IndexToColor(index)));
}

// The size of the list that the referenced definition belongs to.
bool CompileListSize(const ProgramItem& item) {
  // A reference to neither the globals nor the locals has no section and makes the element fail to
  // compile.
  const TreeSection* section = item.ref_section == kRefGlobal  ? &Compiler.global
                               : item.ref_section == kRefLocal ? &Compiler.local
                                                               : nullptr;
  if (section == nullptr || !section->Contains(item.ref_index) || section->info == nullptr) {
    return false;
  }
  // A negative list index marks a definition that belongs to no list, which has no size to give.
  const int32_t list = section->info[item.ref_index].list_index;
  if (list < 0 || list >= Stacks.lists.length()) return false;
  // The size is read now and fixed in the code as a plain number, so running the program does not
  // look at the list again.
  EmitNumberConstant(static_cast<double>(Stacks.lists.Get(list).size));
  return true;
}

// Every path emits an item. CompileParameter relies on this to leave code behind even for a
// parameter the program omits.
void EmitDefault(CodeType type, double default_value) {
  switch (type) {
    case CodeType::kCommand:
      EmitItem(Routine(&NoOperation));
      return;
    case CodeType::kNumber:
      EmitNumberConstant(default_value);
      return;
    case CodeType::kLogic:
      // Any default other than zero counts as true.
      EmitLogicConstant(default_value != 0);
      return;
    case CodeType::kMap: {
      // A copy of the scene map.
      const Routine read = VariableRoutinesFor(CodeType::kMap).read[static_cast<int>(VariableForm::kGlobal)];
      // Without a read routine for global maps the case breaks out to the shared line below, and
      // the parameter becomes an empty map.
      if (read.Address() != nullptr) {
        EmitItem(read, 0);
        return;
      }
      break;
    }
    default:
      break;
  }
  EmitItem(EmptyValueRoutineFor(type));
}

}  // namespace compiler_detail
}  // namespace kolvo
