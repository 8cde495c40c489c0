#include "base/number_conversion.h"

namespace kolvo {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

bool FitsInt64(double x) { return x >= -kTwoTo63 && x < kTwoTo63; }  // false for NaN

// Round to nearest, ties to even, into `out`; false outside the 64-bit range
// or for NaN. The cast truncates whatever the rounding mode is, and the
// fraction x - trunc(x) is exact (beyond 2^53 every double is an integer), so
// the tie test sees the true fraction.
bool RoundToInt64(double x, int64_t& out) {
  if (!FitsInt64(x)) return false;
  int64_t whole = static_cast<int64_t>(x);
  const double fraction = x - static_cast<double>(whole);
  // A non-zero fraction means |x| < 2^53, so the step cannot overflow.
  if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0)) {
    ++whole;
  } else if (fraction < -0.5 || (fraction == -0.5 && (whole & 1) != 0)) {
    --whole;
  }
  out = whole;
  return true;
}

}  // namespace

int32_t NumberToInt(double x) {
  int64_t r;
  if (!RoundToInt64(x, r) || r < INT32_MIN || r > INT32_MAX) return INT32_MIN;
  return static_cast<int32_t>(r);
}

uint32_t NumberToBits(double x) {
  int64_t r;
  if (!RoundToInt64(x, r)) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(r));
}

int32_t ScaledToInt(double x, double k) {
  // The assignment rounds the product to double before it is rounded again.
  const double product = x * k;
  return NumberToInt(product);
}

uint8_t NumberToByte(double x) {
  const int32_t value = ScaledToInt(x, 255.0);
  if (value < 0) return 0;
  if (value > 255) return 255;
  return static_cast<uint8_t>(value);
}

int64_t NumberToFileTime(double seconds) {
  const double units = seconds * 10000000.0;
  int64_t r;
  if (!RoundToInt64(units, r) || r < 0) return 0;
  return r;
}

int32_t NumberTruncate(double x) {
  if (!FitsInt64(x)) return 0;
  const int64_t whole = static_cast<int64_t>(x);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

}  // namespace kolvo
