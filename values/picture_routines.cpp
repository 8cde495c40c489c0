// The picture elements: the operations of PictureValue bound to the program's
// picture functions. Sizes come in tile units and become pixels as
// round(N x 32); colours become palette indices through ColorToIndex.
#include <cstdint>
#include <cstdlib>

#include "base/code.h"
#include "values/palette.h"
#include "base/number_conversion.h"
#include "values/icon_value.h"
#include "values/map_value.h"
#include "values/picture_value.h"
#include "values/value_bindings.h"

namespace kolvo {
namespace {

using namespace binding_contexts;

uint8_t EvaluateColorIndex() { return ColorToIndex(NumberToBits(EvaluateNumber())); }
bool EvaluateFlag() { return EvaluateLogic() != 0; }

void EmptyPicture(PictureValue& result) { result.ResetToEmpty(); }

// As a command the element only evaluates its operand.
void DiscardPicture() {
  PictureValue picture;
  EvaluatePicture(picture);
}

void MirrorPictureHorizontally(PictureValue& result) {
  EvaluatePicture(result);
  result.MirrorHorizontal();
}

void MirrorPictureVertically(PictureValue& result) {
  EvaluatePicture(result);
  result.MirrorVertical();
}

constexpr int32_t kScaleLimit = 32768;

int32_t ClampSide(int32_t side) {
  if (side < -kScaleLimit) return -kScaleLimit;
  return side > kScaleLimit ? kScaleLimit : side;
}

// Target sizes in pixels; a negative side mirrors in that direction. A side
// outside +-32768 (the defaults are far beyond) is missing and follows the
// other one in proportion.
void ScalePictureTo(PictureValue& picture, int32_t width, int32_t height, bool smooth,
                    bool dither) {
  const bool width_missing = width < -kScaleLimit || width > kScaleLimit;
  const bool height_missing = height < -kScaleLimit || height > kScaleLimit;
  if (width_missing && height_missing) return;
  const int32_t pw = picture.width();
  const int32_t ph = picture.height();
  if (pw < 1 || ph < 1 || width == 0 || height == 0) {
    picture.ResetToEmpty();
    return;
  }
  if (width_missing) {
    width = ClampSide(NumberToInt(static_cast<double>(height) / ph * pw));
  } else if (height_missing) {
    height = ClampSide(NumberToInt(ph * (static_cast<double>(width) / pw)));
  }
  if (width == 0 || height == 0) {
    picture.ResetToEmpty();
    return;
  }
  const int32_t new_width = std::abs(width);
  const int32_t new_height = std::abs(height);
  // Mirroring the smaller of the two pictures costs less.
  const bool mirror_x = width < 0;
  const bool mirror_y = height < 0;
  const bool mirror_x_first = mirror_x && new_width > pw;
  const bool mirror_y_first = mirror_y && new_height > ph;
  if (mirror_x_first) picture.MirrorHorizontal();
  if (mirror_y_first) picture.MirrorVertical();
  picture.Scale(new_width, new_height, smooth, dither);
  if (mirror_x && !mirror_x_first) picture.MirrorHorizontal();
  if (mirror_y && !mirror_y_first) picture.MirrorVertical();
}

// Parameters: picture, width, height, smooth, dither.
void ScalePicture(PictureValue& result) {
  EvaluatePicture(result);
  const int32_t width = NumberToPixels(EvaluateNumber());
  const int32_t height = NumberToPixels(EvaluateNumber());
  const bool smooth = EvaluateFlag();
  const bool dither = EvaluateFlag();
  ScalePictureTo(result, width, height, smooth, dither);
}

// Parameters: picture, factor, dither.
void BrightenPicture(PictureValue& result) {
  EvaluatePicture(result);
  const double factor = EvaluateNumber();
  const bool dither = EvaluateFlag();
  result.Brightness(factor, dither);
}

// Parameters: picture, angle, smooth, dither.
void RotatePicture(PictureValue& result) {
  EvaluatePicture(result);
  const double angle = EvaluateNumber();
  const bool smooth = EvaluateFlag();
  const bool dither = EvaluateFlag();
  result.Rotate(angle, smooth, dither);
}

void PictureOfMap(PictureValue& result) {
  MapValue map;
  EvaluateMap(map);
  result.FromMap(map);
}

void PictureOfIcon(PictureValue& result) {
  IconValue icon;
  EvaluateIcon(icon);
  result.FromIcon(icon);
}

// Parameters: picture, mask.
void MaskPicture(PictureValue& result) {
  EvaluatePicture(result);
  PictureValue mask;
  EvaluatePicture(mask);
  result.Mask(mask);
}

// Parameters: picture, colour a, colour b.
void SwapPictureColors(PictureValue& result) {
  EvaluatePicture(result);
  const uint8_t a = EvaluateColorIndex();
  const uint8_t b = EvaluateColorIndex();
  result.ExchangeColors(a, b);
}

void ReplacePictureColor(PictureValue& result) {
  EvaluatePicture(result);
  const uint8_t a = EvaluateColorIndex();
  const uint8_t b = EvaluateColorIndex();
  result.ReplaceColor(a, b);
}

constexpr PictureRoutine kNone = nullptr;

// The picture cut from the drawing layer (395) and the current window
// object's picture (700) are bound by the display and the window objects.
constexpr RoutineBinding kBindings[] = {
    {478, kC, DiscardPicture, kNone},
    {478, kP, EmptyPicture, kNone},
    {689, kP, MirrorPictureHorizontally, kNone},
    {690, kP, MirrorPictureVertically, kNone},
    {692, kP, ScalePicture, kNone},
    {722, kP, BrightenPicture, kNone},
    {725, kP, RotatePicture, kNone},
    {730, kP, PictureOfMap, kNone},
    {731, kP, PictureOfIcon, kNone},
    {765, kP, MaskPicture, kNone},
    {949, kP, SwapPictureColors, kNone},
    {952, kP, ReplacePictureColor, kNone},
};

}  // namespace

std::span<const RoutineBinding> PictureBindings() { return kBindings; }

}  // namespace kolvo
