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

// Window objects and their fonts and frames, sound, music and CD audio,
// printing and dialogs, and the image elements that read a window object.
constexpr PendingElement kPending[] = {
    {242, C}, {242, L}, {243, C}, {243, L}, {480, U}, {593, N}, {595, N}, {596, N},
    {597, N}, {598, N}, {599, N}, {600, T}, {601, L}, {602, L}, {603, N}, {604, L}, {605, N},
    {606, N}, {607, N}, {609, N}, {611, C}, {611, L}, {612, C}, {612, N}, {613, N}, {614, N},
    {615, N}, {616, N}, {617, N}, {618, N}, {619, N}, {620, C}, {620, L}, {621, C}, {621, L},
    {622, N}, {624, C}, {625, C}, {626, N}, {627, N}, {628, C}, {628, L}, {629, N}, {630, C},
    {630, I}, {631, N}, {647, L}, {685, N}, {686, C}, {686, N}, {699, N}, {700, C}, {700, P},
    {701, N}, {702, C}, {702, N}, {703, C}, {703, L}, {704, C}, {704, L}, {705, C}, {705, L},
    {706, C}, {706, L}, {707, C}, {707, N}, {708, C}, {708, N}, {709, N}, {710, C}, {710, N},
    {711, C}, {711, N}, {715, T}, {716, T}, {740, L}, {741, N}, {742, N}, {749, C}, {749, L},
    {769, N}, {770, C}, {770, L}, {771, C}, {771, L}, {772, C}, {772, L}, {773, C}, {773, L},
    {774, N}, {775, N}, {776, N}, {777, C}, {777, N}, {941, C}, {941, N}, {942, N}, {943, N},
    {944, C}, {944, N}, {946, C}, {946, N}, {947, N}, {948, N}, {1012, N},
};

// The layout of every pending element, found once.
struct LayoutTable {
  std::array<const FuncLayout*, std::size(kPending)> layouts{};
  LayoutTable() {
    for (size_t k = 0; k < std::size(kPending); ++k) {
      layouts[k] = FindFuncLayout(kPending[k].code, kPending[k].context);
    }
  }
};

const LayoutTable& Layouts() {
  static const LayoutTable table;
  return table;
}

bool Before(const PendingElement& a, const PendingElement& b) {
  if (a.code != b.code) return a.code < b.code;
  return static_cast<int>(a.context) < static_cast<int>(b.context);
}

template <class Value, void (*kEvaluate)(Value&)>
void EvaluateObject() {
  Value discarded;
  kEvaluate(discarded);
}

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
  EvaluateLayout();
  result.ResetToEmpty();
}

}  // namespace

std::span<const PendingElement> PendingElements() { return kPending; }

int32_t PendingElementIndex(int code, CodeType context) {
  const PendingElement wanted{static_cast<int16_t>(code), context};
  const auto* found = std::lower_bound(std::begin(kPending), std::end(kPending), wanted, Before);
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
  return Routine();
}

}  // namespace kolvo
