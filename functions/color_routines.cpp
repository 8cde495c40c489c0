// Colour numbers from components and at a brightness, through the palette's
// ColorToIndex and IndexToColor. The colour of a drawing-layer point is a
// display routine and lives with the drawing layer.
#include <cstdint>

#include "base/code.h"
#include "values/palette.h"
#include "functions/function_bindings.h"
#include "base/number_conversion.h"

namespace kolvo {
namespace {

constexpr CodeType kN = CodeType::kNumber;

// Parameters red, green, blue, opacity (each 0..1). The top byte is the
// transparency, 255 minus the opacity byte.
double ColorFromComponents() {
  const uint32_t red = NumberToByte(EvaluateNumber());
  const uint32_t green = NumberToByte(EvaluateNumber());
  const uint32_t blue = NumberToByte(EvaluateNumber());
  const uint32_t opacity = NumberToByte(EvaluateNumber());
  return red | green << 8 | blue << 16 | (255u - opacity) << 24;
}

// The palette has 35 groups of six shades (indices 2 + 6k .. 7 + 6k, brightest
// first) and twelve greys (212 white .. 223 black).
constexpr int kFirstColour = 2;
constexpr int kShadesPerGroup = 6;
constexpr int kFirstGrey = 212;
constexpr int kGreyLevels = 12;
constexpr uint8_t kBlackIndex = 223;

// Parameters colour, then brightness (0..1). Brightness 1 is the group's
// brightest shade, the lowest levels are black.
double ColorAtBrightness() {
  const uint32_t color = NumberToBits(EvaluateNumber());
  const double brightness = EvaluateNumber();
  int index = ColorToIndex(color);
  if (index < kFirstColour) index = kBlackIndex;  // transparent and shadow
  int base = kShadesPerGroup * ((index - kFirstColour) / kShadesPerGroup) + kFirstColour;
  int levels = kShadesPerGroup + 1;  // the shades and black
  if (base >= kFirstGrey) {
    base = kFirstGrey;
    levels = kGreyLevels;
  }
  int32_t level = ScaledToInt(brightness, levels - 1);
  if (level <= 0) return 0.0;
  if (level >= levels) level = levels - 1;
  return IndexToColor(static_cast<uint8_t>(base + levels - 1 - level));
}

constexpr NumberRoutine kNone = nullptr;

constexpr RoutineBinding kBindings[] = {
    {345, kN, ColorAtBrightness, kNone},
    {417, kN, ColorFromComponents, kNone},
};

}  // namespace

std::span<const RoutineBinding> ColorFunctionBindings() { return kBindings; }

}  // namespace kolvo
