#pragma once
// How numbers (doubles) become integers wherever a routine needs one. Every
// rounding is to nearest with ties to even, whatever the floating-point
// environment says, and no conversion fails: out-of-range and not-a-number
// inputs give the fixed results documented below.
#include <cstdint>

namespace kolvo {

// Rounded to a signed 32-bit integer; outside that range, or not a number:
// -2147483648.
int32_t NumberToInt(double x);

// Rounded to a signed 64-bit integer, of which the low 32 bits as unsigned
// (-1 gives 4294967295, 4294967296 gives 0); outside the 64-bit range, or not
// a number: 0.
uint32_t NumberToBits(double x);

// NumberToInt of x * k, the product rounded to double first.
int32_t ScaledToInt(double x, double k);

constexpr double kPixelsPerUnit = 32.0;
constexpr double kTicksPerSecond = 18.20648;

// Program coordinates (units of 32 pixels) to pixels.
inline int32_t NumberToPixels(double x) { return ScaledToInt(x, kPixelsPerUnit); }
// Seconds to milliseconds.
inline int32_t NumberToMilliseconds(double seconds) { return ScaledToInt(seconds, 1000.0); }
inline int32_t NumberTimes64(double x) { return ScaledToInt(x, 64.0); }
// Seconds to program ticks.
inline int32_t NumberToTicks(double seconds) { return ScaledToInt(seconds, kTicksPerSecond); }

// A fraction 0..1 to a byte: NumberToInt of x * 255, clamped to 0..255.
uint8_t NumberToByte(double x);

// Seconds to 100-nanosecond units, rounded; negative results, and values
// beyond the signed 64-bit range, give 0.
int64_t NumberToFileTime(double seconds);

// Toward zero to a signed 64-bit integer, then its low 32 bits as a signed
// value, so that values beyond the 32-bit range wrap; beyond the 64-bit range,
// or not a number: 0.
int32_t NumberTruncate(double x);

}  // namespace kolvo
