#pragma once
// What the date functions need of the operating system's clocks beyond the
// host's local time: the zone offset and the counters.
#include <cstdint>

namespace kolvo {

// Local time minus universal time, in seconds, as it stands now (the offset of
// the present moment applies to every date, as with the platform's file-time
// conversions).
int64_t LocalTimeOffsetSeconds();

// The high-resolution counter and its counts per second; false when it cannot
// be read.
bool HighResolutionFrequency(double& counts_per_second);
bool HighResolutionCounter(double& counts);

// Milliseconds since an arbitrary start, wrapping after 2^32.
uint32_t MillisecondClock();

}  // namespace kolvo
