#include "program/pending_elements.h"

#include <algorithm>
#include <array>

#include "base/code.h"
#include "values/music_value.h"
#include "values/sound_value.h"
#include "values/icon_value.h"
#include "values/map_value.h"
#include "values/picture_value.h"
#include "values/sprite_value.h"
#include "values/text_value.h"

namespace kolvo {
namespace {

[[maybe_unused]] constexpr CodeType C = CodeType::kCommand;
[[maybe_unused]] constexpr CodeType N = CodeType::kNumber;
[[maybe_unused]] constexpr CodeType L = CodeType::kLogic;
[[maybe_unused]] constexpr CodeType T = CodeType::kText;
[[maybe_unused]] constexpr CodeType I = CodeType::kIcon;
[[maybe_unused]] constexpr CodeType P = CodeType::kPicture;
[[maybe_unused]] constexpr CodeType M = CodeType::kMap;
[[maybe_unused]] constexpr CodeType S = CodeType::kSprite;
[[maybe_unused]] constexpr CodeType W = CodeType::kSound;
[[maybe_unused]] constexpr CodeType U = CodeType::kMusic;

// Every element of the catalogue has its routine now. An element form that
// is added before its routine is written is listed here, sorted by code and
// context, and compiles to the stand-in below until it is built.
constexpr std::array<PendingElement, 0> kPending{};

// The layout of every pending element, found once.
struct LayoutTable {
  // An entry is whatever FindFuncLayout returned, so EvaluateLayout tests for null before using
  // it.
  std::array<const FuncLayout*, std::size(kPending)> layouts{};
  LayoutTable() {
    for (size_t k = 0; k < std::size(kPending); ++k) {
      layouts[k] = FindFuncLayout(kPending[k].code, kPending[k].context);
    }
  }
};

// Built on the first call rather than during static initialization, so FindFuncLayout does not run
// before other files' globals are set up.
const LayoutTable& Layouts() {
  static const LayoutTable table;
  return table;
}

// The order kPending must be sorted in: by code, then by the numeric value of the context. The
// binary search in PendingElementIndex misses entries that break it.
bool Before(const PendingElement& a, const PendingElement& b) {
  if (a.code != b.code) return a.code < b.code;
  return static_cast<int>(a.context) < static_cast<int>(b.context);
}

template <class Value, void (*kEvaluate)(Value&)>
void EvaluateObject() {
  Value discarded;
  kEvaluate(discarded);
}

// Values are dropped, but evaluating them still has its effects and moves past their code. A
// command argument is skipped, not run.
void EvaluateAndDiscard(CodeType type) {
  switch (type) {
    case CodeType::kCommand: SkipElement(); break;  // a block parameter
    case CodeType::kNumber: EvaluateNumber(); break;
    case CodeType::kLogic: EvaluateLogic(); break;
    case CodeType::kText: EvaluateObject<TextValue, EvaluateText>(); break;
    case CodeType::kIcon: EvaluateObject<IconValue, EvaluateIcon>(); break;
    case CodeType::kPicture: EvaluateObject<PictureValue, EvaluatePicture>(); break;
    case CodeType::kMap: EvaluateObject<MapValue, EvaluateMap>(); break;
    case CodeType::kSprite: EvaluateObject<SpriteValue, EvaluateSprite>(); break;
    case CodeType::kSound: EvaluateObject<SoundValue, EvaluateSound>(); break;
    case CodeType::kMusic: EvaluateObject<MusicValue, EvaluateMusic>(); break;
  }
}

// Operands first, then the parameters, as the compiler laid them out.
void EvaluateLayout() {
  // With p2 = 2 and a layout of three parameters, five arguments are worked through: two of
  // operand_type, then one of each parameter's type. A null layout consumes nothing.
  const CodeItem& own = OwnItem();
  const FuncLayout* layout = PendingLayout(own.p1);
  const int32_t operands = own.p2;
  if (layout == nullptr) return;
  for (int32_t k = 0; k < operands; ++k) EvaluateAndDiscard(layout->operand_type);
  for (const FuncParameter& parameter : layout->Parameters()) EvaluateAndDiscard(parameter.type);
}

void PendingCommand() { EvaluateLayout(); }
double PendingNumber() {
  EvaluateLayout();
  return 0.0;
}
uint8_t PendingLogic() {
  EvaluateLayout();
  return 0;
}
template <class Value>
void PendingObject(Value& result) {
  // Arguments come first; the result is emptied last, whatever it held before.
  EvaluateLayout();
  result.ResetToEmpty();
}

}  // namespace

std::span<const PendingElement> PendingElements() { return kPending; }

int32_t PendingElementIndex(int code, CodeType context) {
  const PendingElement wanted{static_cast<int16_t>(code), context};
  const auto* found = std::lower_bound(std::begin(kPending), std::end(kPending), wanted, Before);
  // lower_bound gives only the first entry not below the wanted one, so equality is checked here.
  // Comparing with the uncut code also rejects values that wrapped in the cast: 65933 becomes 397
  // but does not match it.
  if (found == std::end(kPending) || found->code != code || found->context != context) return -1;
  return static_cast<int32_t>(found - std::begin(kPending));
}

const FuncLayout* PendingLayout(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= std::size(kPending)) return nullptr;
  return Layouts().layouts[static_cast<size_t>(index)];
}

Routine PendingRoutineFor(CodeType context) {
  switch (context) {
    case CodeType::kCommand: return Routine(&PendingCommand);
    case CodeType::kNumber: return Routine(&PendingNumber);
    case CodeType::kLogic: return Routine(&PendingLogic);
    case CodeType::kText: return Routine(&PendingObject<TextValue>);
    case CodeType::kIcon: return Routine(&PendingObject<IconValue>);
    case CodeType::kPicture: return Routine(&PendingObject<PictureValue>);
    case CodeType::kMap: return Routine(&PendingObject<MapValue>);
    case CodeType::kSprite: return Routine(&PendingObject<SpriteValue>);
    case CodeType::kSound: return Routine(&PendingObject<SoundValue>);
    case CodeType::kMusic: return Routine(&PendingObject<MusicValue>);
  }
  // Reached only by a value outside the cases above; the caller gets a default Routine.
  return Routine();
}

}  // namespace kolvo
