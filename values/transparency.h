#pragma once
// The cached transparency state of an image drawn with the pixel rule
// (0 leaves the destination, 1 shades it, anything else replaces it).
// Renderers use it to choose between whole-row copies and per-pixel work.
#include <cstdint>

namespace kolvo {

constexpr int32_t kTransparencyNone = 0;        // neither 0 nor 1: copy whole rows
constexpr int32_t kTransparencyMixed = 1;       // some 0 or 1 and some visible pixel
constexpr int32_t kTransparencyInvisible = 2;   // every pixel is 0: nothing is drawn
constexpr int32_t kTransparencyUnknown = 3;     // pixels changed since the last scan
constexpr int32_t kTransparencyCompressed = 4;  // data still compressed

// Scans `count` pixels and returns state 0, 1 or 2. A 1 settles state 1 at
// once; otherwise the scan stops as soon as both a 0 and a non-0 pixel were
// seen. No pixels at all count as invisible.
int32_t ScanTransparency(const uint8_t* pixels, int64_t count);

}  // namespace kolvo
