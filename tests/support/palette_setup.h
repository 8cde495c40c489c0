#pragma once
// The colour tables for tests, benchmarks and fuzz targets, which run without
// start-up. The lookup table is filled by its defining rule instead of being
// unpacked from the shipped resource, so that only the resource's own test
// depends on the resource.
#include <cstdint>
#include <vector>

#include "base/memory_manager.h"
#include "values/palette.h"
#include "values/empty_values.h"

namespace kolvo::test {

// StdPalette, ColorLookupTable, IndexToColorTable and ShadeTable, in the
// order start-up builds them.
inline void BuildPaletteTables() {
  BuildStdPalette();
  static std::vector<uint8_t> lookup(kColorLookupSize);
  for (int b = 0; b < 64; ++b) {
    for (int g = 0; g < 64; ++g) {
      for (int r = 0; r < 64; ++r) {
        lookup[b * 4096 + g * 64 + r] = NearestPaletteIndex(
            static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
      }
    }
  }
  ColorLookupTable = lookup.data();
  BuildIndexToColorTable();
  BuildShadeTable();
}

// What the picture, icon and sprite code needs: the memory manager, the
// palette tables and the shared empty values. False when the memory manager
// cannot be set up.
inline bool SetUpPaletteAndValues() {
  if (!memory::Initialise()) return false;
  BuildPaletteTables();
  CreateSharedEmptyValues();
  return true;
}

}  // namespace kolvo::test
