// The C library's clocks: localtime_r for the zone offset, clock_gettime for
// the counters.
#include "functions/local_clock.h"

#include <time.h>

namespace kolvo {

// The zone offset comes from the C library's broken-down time, so daylight saving in force now is
// included. If that conversion fails the result is 0, which makes local time equal universal time.
int64_t LocalTimeOffsetSeconds() {
  const time_t now = time(nullptr);
  tm parts{};
  if (localtime_r(&now, &parts) == nullptr) return 0;
  return parts.tm_gmtoff;
}

bool HighResolutionFrequency(double& counts_per_second) {
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return false;
  counts_per_second = 1e9;  // the counter counts nanoseconds
  return true;
}

bool HighResolutionCounter(double& counts) {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
  // A double holds whole nanoseconds exactly up to 2^53, about 104 days of counting; beyond that,
  // readings round.
  counts = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  return true;
}

uint32_t MillisecondClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t milliseconds =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Keeping the low 32 bits makes the value wrap after about 49.7 days.
  return static_cast<uint32_t>(milliseconds);
}

}  // namespace kolvo
