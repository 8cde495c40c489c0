// The map elements: new maps and block copies, and the numbers read from a
// map (its size and the three fields of a cell's parameter), and the five
// flag bits above those fields as logical values. A missing map
// operand stands for map 0, the scene.
#include <cstdint>

#include "base/code.h"
#include "base/number_conversion.h"
#include "values/map_value.h"
#include "values/program_stacks.h"
#include "values/value_bindings.h"

namespace kolvo {
namespace {

constexpr CodeType kN = CodeType::kNumber;
constexpr CodeType kM = CodeType::kMap;

int32_t EvaluateInteger() { return NumberToInt(EvaluateNumber()); }

// Parameters: width, height; a side below 1 is taken from the scene.
void NewMap(MapValue& result) {
  const int32_t width = EvaluateInteger();
  const int32_t height = EvaluateInteger();
  // Built aside: `result` may share its body with map 0, whose size is read.
  MapValue map;
  map.NewMap(width, height, Stacks.maps.Get(0), Stacks.icons.Get(0));
  result = map;
}

// Parameters: target map, x, y, source map, source x, source y, width, height.
void CopyMapBlock(MapValue& result) {
  EvaluateMap(result);
  const int32_t x = EvaluateInteger();
  const int32_t y = EvaluateInteger();
  MapValue source;
  EvaluateMap(source);
  const int32_t source_x = EvaluateInteger();
  const int32_t source_y = EvaluateInteger();
  const int32_t width = EvaluateInteger();
  const int32_t height = EvaluateInteger();
  result.CopyBlock(x, y, source, source_x, source_y, width, height);
}

double MapWidth() {
  MapValue map;
  EvaluateMap(map);
  return map.width();
}

double MapHeight() {
  MapValue map;
  EvaluateMap(map);
  return map.height();
}

double SceneWidth() { return Stacks.maps.Get(0).width(); }
double SceneHeight() { return Stacks.maps.Get(0).height(); }

// Parameters: map, column, row. A cell outside the map reads as 0; bits
// 0 .. 26 of a parameter are read as numbers, in three fields.
template <int kShift, uint32_t kMask>
double CellField() {
  MapValue map;
  EvaluateMap(map);
  const int32_t x = EvaluateInteger();
  const int32_t y = EvaluateInteger();
  if (!map.Contains(x, y)) return 0.0;
  return (static_cast<uint32_t>(map.Cell(x, y).parameter) >> kShift) & kMask;
}

// Parameters: map, column, row. One of the flag bits 27 .. 31 of the cell's
// parameter; a cell outside the map has none set.
template <int kBit>
uint8_t CellFlag() {
  MapValue map;
  EvaluateMap(map);
  const int32_t x = EvaluateInteger();
  const int32_t y = EvaluateInteger();
  if (!map.Contains(x, y)) return 0;
  return static_cast<uint8_t>((static_cast<uint32_t>(map.Cell(x, y).parameter) >> kBit) & 1u);
}

constexpr CodeType kL = CodeType::kLogic;

constexpr RoutineBinding kBindings[] = {
    {549, kN, MapWidth, SceneWidth},
    {550, kN, MapHeight, SceneHeight},
    {555, kN, CellField<0, 0x3FF>, NumberRoutine{}},
    {556, kN, CellField<10, 0x3FF>, NumberRoutine{}},
    {557, kN, CellField<20, 0x7F>, NumberRoutine{}},
    {558, kL, CellFlag<27>, LogicRoutine{}},
    {559, kL, CellFlag<28>, LogicRoutine{}},
    {560, kL, CellFlag<29>, LogicRoutine{}},
    {561, kL, CellFlag<30>, LogicRoutine{}},
    {562, kL, CellFlag<31>, LogicRoutine{}},
    {563, kM, CopyMapBlock, MapRoutine{}},
    {746, kM, NewMap, MapRoutine{}},
};

}  // namespace

std::span<const RoutineBinding> MapBindings() { return kBindings; }

}  // namespace kolvo
