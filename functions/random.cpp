#include "functions/random.h"

namespace kolvo {

uint32_t RandomSeed = 0;

uint32_t SeedFromLocalTime(uint32_t minute, uint32_t second, uint32_t millisecond,
                           uint32_t day) {
  // Every step in uint32_t so that products wrap exactly as the 32-bit original.
  const uint32_t mix = 2567u * minute + 137u * second + millisecond;
  return mix * 486875u - day * 1331825386u;
}

}  // namespace kolvo
