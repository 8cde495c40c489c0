// The values read from the scene cell under one of the two predefined
// sprites (entries 0 and 1 of the SpriteStack): the three fields of that
// cell's parameter as numbers and its five flag bits as logical values. The cell under a sprite is the one at its target
// position rounded, as everywhere else a sprite's cell is taken.
#include <cstdint>

#include "base/code.h"
#include "base/number_conversion.h"
#include "values/map_value.h"
#include "values/program_stacks.h"
#include "values/sprite_value.h"
#include "values/value_bindings.h"

namespace kolvo {
namespace {

constexpr CodeType kN = CodeType::kNumber;

// 0 when the cell lies outside the scene.
template <int32_t kSprite, int kShift, uint32_t kMask>
double SpriteCellField() {
  const SpriteEntry& sprite = Stacks.sprites.Get(kSprite);
  const MapValue& scene = Stacks.maps.Get(0);
  const int32_t x = NumberToInt(sprite.target_x);
  const int32_t y = NumberToInt(sprite.target_y);
  if (!scene.Contains(x, y)) return 0.0;
  return (static_cast<uint32_t>(scene.Cell(x, y).parameter) >> kShift) & kMask;
}

// One of the flag bits 27 .. 31 of that cell's parameter; none outside the scene.
template <int32_t kSprite, int kBit>
uint8_t SpriteCellFlag() {
  const SpriteEntry& sprite = Stacks.sprites.Get(kSprite);
  const MapValue& scene = Stacks.maps.Get(0);
  const int32_t x = NumberToInt(sprite.target_x);
  const int32_t y = NumberToInt(sprite.target_y);
  if (!scene.Contains(x, y)) return 0;
  return static_cast<uint8_t>((static_cast<uint32_t>(scene.Cell(x, y).parameter) >> kBit) & 1u);
}

constexpr NumberRoutine kNone = nullptr;
constexpr CodeType kL = CodeType::kLogic;
constexpr LogicRoutine kNoLogic = nullptr;

// Reading a sprite from a file (632) belongs to the file manager.
constexpr RoutineBinding kBindings[] = {
    {260, kN, SpriteCellField<0, 0, 0x3FF>, kNone},
    {261, kN, SpriteCellField<1, 0, 0x3FF>, kNone},
    {262, kN, SpriteCellField<0, 10, 0x3FF>, kNone},
    {263, kN, SpriteCellField<1, 10, 0x3FF>, kNone},
    {264, kN, SpriteCellField<0, 20, 0x7F>, kNone},
    {265, kN, SpriteCellField<1, 20, 0x7F>, kNone},
    {266, kL, SpriteCellFlag<0, 27>, kNoLogic},
    {267, kL, SpriteCellFlag<1, 27>, kNoLogic},
    {268, kL, SpriteCellFlag<0, 28>, kNoLogic},
    {269, kL, SpriteCellFlag<1, 28>, kNoLogic},
    {270, kL, SpriteCellFlag<0, 29>, kNoLogic},
    {271, kL, SpriteCellFlag<1, 29>, kNoLogic},
    {272, kL, SpriteCellFlag<0, 30>, kNoLogic},
    {273, kL, SpriteCellFlag<1, 30>, kNoLogic},
    {274, kL, SpriteCellFlag<0, 31>, kNoLogic},
    {275, kL, SpriteCellFlag<1, 31>, kNoLogic},
};

}  // namespace

std::span<const RoutineBinding> SpriteValueBindings() { return kBindings; }

}  // namespace kolvo
