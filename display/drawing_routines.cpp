// The element routines of the drawing commands and of the readers of the
// drawing layer. Operands come in the order of the elements' named
// parameters: the colour first, then the pen width where there is one, then
// the coordinates.
#include <cstdint>

#include "base/code.h"
#include "display/display_bindings.h"
#include "display/drawing.h"
#include "display/frame_buffer.h"
#include "values/palette.h"
#include "base/number_conversion.h"
#include "values/icon_value.h"
#include "values/picture_value.h"

namespace kolvo {
namespace {

using namespace binding_contexts;

// Reads the next operand, so it must be called at the colour's place in the operand order. The
// number is turned into bits first because the palette lookup works on the bit pattern of a
// colour, not on its numeric value.
uint8_t EvaluateColor() { return ColorToIndex(NumberToBits(EvaluateNumber())); }
// A coordinate in tile units, to pixels.
int32_t EvaluatePixels() { return NumberToPixels(EvaluateNumber()); }
// A pen width, a pixel count.
int32_t EvaluateWidth() { return NumberToInt(EvaluateNumber()); }

// Each operand is read into its own local, here and in the routines below, because C++ doesn't fix
// the order in which call arguments are evaluated. With the reads nested in the call to DrawPoint,
// the width could be taken from the operand meant for x.
void PointRoutine() {
  const uint8_t color = EvaluateColor();
  const int32_t width = EvaluateWidth();
  const int32_t x = EvaluatePixels();
  const int32_t y = EvaluatePixels();
  DrawPoint(x, y, color, width);
}

void LineRoutine() {
  const uint8_t color = EvaluateColor();
  const int32_t width = EvaluateWidth();
  const int32_t x1 = EvaluatePixels();
  const int32_t y1 = EvaluatePixels();
  const int32_t x2 = EvaluatePixels();
  const int32_t y2 = EvaluatePixels();
  DrawLine(x1, y1, x2, y2, color, width);
}

void RectangleRoutine() {
  const uint8_t color = EvaluateColor();
  const int32_t width = EvaluateWidth();
  const int32_t x1 = EvaluatePixels();
  const int32_t y1 = EvaluatePixels();
  const int32_t x2 = EvaluatePixels();
  const int32_t y2 = EvaluatePixels();
  DrawRectangle(x1, y1, x2, y2, color, width);
}

// There is no pen width among these operands. A read of one after the colour would take x1 as the
// width and shift all the later coordinates.
void BoxFillRoutine() {
  const uint8_t color = EvaluateColor();
  const int32_t x1 = EvaluatePixels();
  const int32_t y1 = EvaluatePixels();
  const int32_t x2 = EvaluatePixels();
  const int32_t y2 = EvaluatePixels();
  FillBox(x1, y1, x2, y2, color);
}

// The point only picks the region: FloodFill takes the colour to replace from the layer at (x, y),
// and the operand is the new colour.
void FloodFillRoutine() {
  const uint8_t color = EvaluateColor();
  const int32_t x = EvaluatePixels();
  const int32_t y = EvaluatePixels();
  FloodFill(x, y, color);
}

// Width and radius go to the circle as given: its ring arithmetic rounds
// them its own way.
void CircleRoutine() {
  const uint8_t color = EvaluateColor();
  const double width = EvaluateNumber();
  const int32_t x = EvaluatePixels();
  const int32_t y = EvaluatePixels();
  // The radius comes after the centre while the width comes before it, so the two plain numbers
  // can't be read together.
  const double radius = EvaluateNumber();
  DrawCircle(x, y, width, radius, color);
}

// Radius to a diameter in pixels: radius x 64, rounded.
void DiscRoutine() {
  const uint8_t color = EvaluateColor();
  const int32_t x = EvaluatePixels();
  const int32_t y = EvaluatePixels();
  // Scaling straight to the diameter rounds once and keeps odd sizes: radius 0.51 gives 32.64, so
  // 33 pixels, while doubling a radius already rounded to 16 would give 32.
  const int32_t diameter = NumberTimes64(EvaluateNumber());
  DrawDisc(x, y, diameter, color);
}

void TriangleRoutine() {
  const uint8_t color = EvaluateColor();
  const int32_t x1 = EvaluatePixels();
  const int32_t y1 = EvaluatePixels();
  const int32_t x2 = EvaluatePixels();
  const int32_t y2 = EvaluatePixels();
  const int32_t x3 = EvaluatePixels();
  const int32_t y3 = EvaluatePixels();
  FillTriangle(x1, y1, x2, y2, x3, y3, color);
}

void SphereRoutine() {
  const uint8_t color = EvaluateColor();
  const int32_t x = EvaluatePixels();
  const int32_t y = EvaluatePixels();
  const int32_t diameter = NumberTimes64(EvaluateNumber());
  DrawSphere(x, y, diameter, color);
}

// Outside the layer: the transparent colour.
double PixelColorRoutine() {
  const int32_t x = EvaluatePixels();
  const int32_t y = EvaluatePixels();
  // Both tests must pass before LayerAt reads the layer, since a position can be on the screen
  // while no layer exists. The early return is already a program colour and skips the index
  // conversion.
  if (!Screen.ContainsPixel(x, y) || Screen.layer == nullptr) return kColorTransparent;
  return IndexToColor(Screen.LayerAt(x, y));
}

void LayerIconRoutine(IconValue& result) {
  const int32_t x = EvaluatePixels();
  const int32_t y = EvaluatePixels();
  IconFromLayer(x, y, result);
}

void LayerPictureRoutine(PictureValue& result) {
  const int32_t x = EvaluatePixels();
  const int32_t y = EvaluatePixels();
  // The size is given in tile units like the position, so the limits that PictureFromLayer applies
  // to it are compared with the converted pixel counts.
  const int32_t width = EvaluatePixels();
  const int32_t height = EvaluatePixels();
  PictureFromLayer(x, y, width, height, result);
}

// Null pointers with a type, one for each routine signature. A bare nullptr could not tell a
// binding which kind of routine is absent.
constexpr CommandRoutine kNoCommand = nullptr;
constexpr NumberRoutine kNoNumber = nullptr;
constexpr IconRoutine kNoIcon = nullptr;
constexpr PictureRoutine kNoPicture = nullptr;

// The last field of a row must be the null of the same signature as its routine, so a routine that
// starts to return a value needs another null and context too.
constexpr RoutineBinding kDrawingBindings[] = {
    {305, kC, PointRoutine, kNoCommand},     {308, kC, LineRoutine, kNoCommand},
    {313, kC, RectangleRoutine, kNoCommand}, {318, kC, BoxFillRoutine, kNoCommand},
    {323, kC, FloodFillRoutine, kNoCommand}, {326, kC, CircleRoutine, kNoCommand},
    {330, kC, DiscRoutine, kNoCommand},      {334, kC, TriangleRoutine, kNoCommand},
    {341, kC, SphereRoutine, kNoCommand},
};

constexpr RoutineBinding kDisplayBindings[] = {
    {395, kP, LayerPictureRoutine, kNoPicture},
    {396, kI, LayerIconRoutine, kNoIcon},
    {421, kN, PixelColorRoutine, kNoNumber},
};

}  // namespace

// The spans point into constant arrays that live as long as the program and take their length from
// them, so a new row needs no count changed.
std::span<const RoutineBinding> DrawingBindings() { return kDrawingBindings; }
std::span<const RoutineBinding> DisplayBindings() { return kDisplayBindings; }

}  // namespace kolvo
