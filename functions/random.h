#pragma once
// State of the random function: one unsigned 32-bit seed, set once at start-up.
#include <cstdint>

namespace kolvo {

extern uint32_t RandomSeed;

// seed = (2567 * minute + 137 * second + millisecond) * 486875 - day * 1331825386,
// unsigned 32-bit with wrap-around; `day` is the day of the month.
uint32_t SeedFromLocalTime(uint32_t minute, uint32_t second, uint32_t millisecond,
                           uint32_t day);

}  // namespace kolvo
