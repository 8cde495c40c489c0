#include "values/transparency.h"

namespace kolvo {

int32_t ScanTransparency(const uint8_t* pixels, int64_t count) {
  bool seen_zero = false;
  bool seen_visible = false;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t c = pixels[i];
    if (c == 1) return kTransparencyMixed;
    if (c == 0) {
      seen_zero = true;
    } else {
      seen_visible = true;
    }
    if (seen_zero && seen_visible) return kTransparencyMixed;
  }
  return seen_visible ? kTransparencyNone : kTransparencyInvisible;
}

}  // namespace kolvo
