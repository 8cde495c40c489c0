#include "values/empty_values.h"

#include <cstring>

#include "base/memory_manager.h"
#include "values/icon_value.h"
#include "values/map_value.h"
#include "values/picture_value.h"
#include "values/sprite_value.h"

namespace kolvo {
namespace {

uint8_t* ZeroedPixels(int64_t count) {
  auto* pixels = static_cast<uint8_t*>(memory::Allocate(count));
  std::memset(pixels, 0, static_cast<size_t>(count));
  return pixels;
}

}  // namespace

void CreateSharedEmptyValues() {
  static bool created = false;
  if (created) return;
  created = true;
  // The bodies exist statically (with static zero pixels) so that handles
  // made before start-up are sound; from here on their pixels live in the
  // memory manager like those of every other body.
  IconBody* icon = IconTraits::Empty();
  icon->data = ZeroedPixels(kIconPixels);
  icon->state = kTransparencyUnknown;
  PictureBody* picture = PictureTraits::Empty();
  picture->width = kIconSide;
  picture->height = kIconSide;
  picture->state = kTransparencyUnknown;
  picture->data = ZeroedPixels(int64_t{kIconSide} * kIconSide);
  // The map's cell refers to the empty icon and the sprite's picture to the
  // empty picture; both are made on first request and kept for the run.
  MapTraits::Empty();
  SpriteTraits::Empty();
}

}  // namespace kolvo
