// The icon elements that read values only: the empty icon and the icon of a
// cell of any map.
#include <cstdint>

#include "base/code.h"
#include "base/number_conversion.h"
#include "values/icon_value.h"
#include "values/map_value.h"
#include "values/value_bindings.h"

namespace kolvo {
namespace {

using namespace binding_contexts;

void EmptyIcon(IconValue& result) { result.ResetToEmpty(); }

// As a command the element only evaluates its operand.
void DiscardIcon() {
  IconValue icon;
  EvaluateIcon(icon);
}

// Parameters: map, column, row. Outside the map: the empty icon.
void MapCellIcon(IconValue& result) {
  MapValue map;
  EvaluateMap(map);
  const int32_t x = NumberToInt(EvaluateNumber());
  const int32_t y = NumberToInt(EvaluateNumber());
  if (map.Contains(x, y)) {
    result = map.Cell(x, y).icon;
  } else {
    result.ResetToEmpty();
  }
}

constexpr IconRoutine kNone = nullptr;

// The icons of the drawing layer (396), of the cells under or in front of
// the predefined sprites (385, 386, 76, 80) and of the current window object
// (630) are bound by the display, sprite motion and the window objects.
constexpr RoutineBinding kBindings[] = {
    {249, kI, EmptyIcon, kNone},
    {477, kC, DiscardIcon, kNone},
    {477, kI, EmptyIcon, kNone},
    {554, kI, MapCellIcon, kNone},
};

}  // namespace

std::span<const RoutineBinding> IconBindings() { return kBindings; }

}  // namespace kolvo
