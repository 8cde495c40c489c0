/*
 * Turns doubles into decimal text and reads text back as doubles or 32-bit integers. Formatting
 * scales the value to one digit before the point while counting the decimal exponent, cuts it into
 * a fixed array of 15 digits, trims trailing zeros and then picks plain or exponent notation. Both
 * parsers share the skipping of signs and blanks and move a pointer along the string until a
 * character does not fit. The one piece of outside state is the language's decimal separator, read
 * when formatting.
 */
#include "values/number_text.h"

#include <cstring>

#include "base/language.h"

namespace kolvo {
namespace {

// The scaling steps. The constants and their order are part of the output:
// other orders or exact powers would round differently in the last digit.
struct ScaleDown {
  double limit;
  double factor;
  int count;
};
// Each row is tried once, largest first. 1.7e308 takes the separate 1e-256 step to about 1.7e52,
// then the rows 32, 16 and 4 bring it to 1.7 with e = 256 + 32 + 16 + 4 = 308.
constexpr ScaleDown kLargeSteps[] = {
    {1e128, 1e-128, 128}, {1e64, 1e-64, 64}, {1e32, 1e-32, 32}, {1e16, 1e-16, 16},
    {1e8, 1e-8, 8},       {1e4, 1e-4, 4},    {100, 0.01, 2},    {10, 0.1, 1},
};
// Each factor is ten times the reciprocal of its limit, so a value just under the limit lands just
// under 10. 0.05 takes the 0.1 row, becoming 5 with e = -2, and the last row leaves it alone.
constexpr ScaleDown kSmallSteps[] = {
    {1e-128, 1e129, 129}, {1e-64, 1e65, 65}, {1e-32, 1e33, 33}, {1e-16, 1e17, 17}, {1e-8, 1e9, 9},
    {1e-4, 1e5, 5},       {0.01, 1000, 3},   {0.1, 100, 2},     {1, 10, 1},
};

struct ExponentPart {
  unsigned part;
  double up;
  double down;
};
// The parts are powers of two, so an exponent is applied by its binary digits: 20 uses the rows 16
// and 4.
constexpr ExponentPart kExponentParts[] = {
    {256, 1e256, 1e-256}, {128, 1e128, 1e-128}, {64, 1e64, 1e-64}, {32, 1e32, 1e-32}, {16, 1e16, 1e-16},
    {8, 1e8, 1e-8},       {4, 1e4, 1e-4},       {2, 100, 0.01},    {1, 10, 0.1},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Skips the run of signs and blanks before a number; true when the "-"
// signs in it are odd.
bool SkipPrefix(const char*& s) {
  bool negative = false;
  // The terminating 0 is neither sign nor blank, so the loop cannot run past the end of the
  // string.
  for (;; ++s) {
    if (*s == '-')
      negative = !negative;
    else if (*s != '+' && !IsBlank(*s))
      return negative;
  }
}

int WriteText(char* out, int pos, const char* text) {
  while (*text != 0) out[pos++] = *text++;
  return pos;
}

}  // namespace

int FormatNumber(double x, char out[kNumberTextCapacity]) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  if (bits == 0x7FF0000000000000u) return WriteText(out, 0, "1#INF");
  // x != x holds for NaN alone; x == 0 also catches negative zero, which therefore gets no sign.
  if (x == 0 || x != x) return WriteText(out, 0, "0");
  int pos = 0;
  if (x < 0) {
    out[pos++] = '-';
    x = -x;
  }
  if (x > 1.7976931348623157e308) return WriteText(out, pos, "1#INF");

  int e = 0;
  if (x >= 1) {
    if (x >= 1e256) {
      x *= 1e-256;
      e = 256;
    }
    for (const ScaleDown& step : kLargeSteps) {
      if (x >= step.limit) {
        x *= step.factor;
        e += step.count;
      }
    }
  } else {
    if (x < 1e-256) {
      x *= 1e257;
      e = -257;
    }
    for (const ScaleDown& step : kSmallSteps) {
      if (x < step.limit) {
        x *= step.factor;
        e -= step.count;
      }
    }
  }

  // Separate statements: the product is rounded before the sum, never fused.
  double v = x * 10000000.0;
  // Slightly more than half a unit of the 15th digit, which is worth 1e-7 at this scale, so the
  // truncating casts below act as rounding.
  v = v + 0.00000006;
  // Rounding can carry into a ninth integer digit: 9.999999999999999 reaches 100000000 here and
  // must become 1 with e one higher, printed as "10".
  if (v >= 100000000.0) {
    v = v * 0.1;
    ++e;
  }
  if (v >= 100000000.0) v = 99999999.0;  // cannot happen for finite x; keeps the digits in range
  if (v < 0) v = 0;
  // Eight digits come from the integer part and seven from the fraction; split this way, each half
  // fits a uint32_t.
  auto integer = static_cast<uint32_t>(v);
  double fraction_scaled = (v - static_cast<double>(integer)) * 10000000.0;
  auto fraction = static_cast<uint32_t>(fraction_scaled);
  if (fraction > 9999999) fraction = 9999999;

  char digits[15];
  for (int k = 7; k >= 0; --k, integer /= 10) digits[k] = static_cast<char>('0' + integer % 10);
  for (int k = 14; k >= 8; --k, fraction /= 10) digits[k] = static_cast<char>('0' + fraction % 10);
  int n = 15;
  while (n > 1 && digits[n - 1] == '0') --n;

  const char separator = Language.decimal_separator;
  // Digits up to position e are written even when trimmed, since the array still holds their
  // zeros: 100 has n = 1 and e = 2 and prints all three. 1234.5 has n = 5 and e = 3, giving
  // "1234", the separator and "5".
  if (e >= 0 && e <= 14) {
    for (int k = 0; k <= e; ++k) out[pos++] = digits[k];
    if (n > e + 1) {
      out[pos++] = separator;
      for (int k = e + 1; k < n; ++k) out[pos++] = digits[k];
    }
  } else if (e >= -3 && e <= -1) {
    out[pos++] = '0';
    out[pos++] = separator;
    // 0.05 has e = -2, so one zero stands between the separator and the 5.
    for (int k = 0; k < -e - 1; ++k) out[pos++] = '0';
    for (int k = 0; k < n; ++k) out[pos++] = digits[k];
  } else {
    out[pos++] = digits[0];
    if (n > 1) {
      out[pos++] = separator;
      for (int k = 1; k < n; ++k) out[pos++] = digits[k];
    }
    out[pos++] = 'e';
    if (e < 0) out[pos++] = '-';
    int magnitude = e < 0 ? -e : e;
    char exponent[4];
    int count = 0;
    // Digits come out lowest first and are then written in reverse; do-while makes sure that at
    // least one is produced.
    do {
      exponent[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) out[pos++] = exponent[--count];
  }
  return pos;
}

TextValue NumberToText(double x) {
  char text[kNumberTextCapacity];
  int n = FormatNumber(x, text);
  return TextValue::FromBytes(text, n);
}

double TextToNumber(const char* s) {
  if (s == nullptr) return 0;
  bool negative = SkipPrefix(s);

  if (*s == '$' || *s == '%') {
    // The sign does not apply to hexadecimal and binary numbers.
    const bool hexadecimal = *s == '$';
    ++s;
    while (IsBlank(*s)) ++s;
    double value = 0;
    for (;; ++s) {
      int digit = HexDigit(*s);
      // The -1 for a character that is no digit, the terminator included, ends the number; in
      // binary a 2 does too, so "%102" reads as 2.
      if (digit < 0 || (!hexadecimal && digit > 1)) break;
      value = value * (hexadecimal ? 16 : 2) + digit;
    }
    return value;
  }

  double value = 0;
  for (; IsDigit(*s); ++s) value = value * 10 + (*s - '0');
  // Just one separator is accepted, and a comma is never a thousands mark: "1,234.5" reads as
  // 1.234.
  if (*s == '.' || *s == ',') {
    ++s;
    double power = 1;
    for (; IsDigit(*s); ++s) {
      power *= 10;
      value += (*s - '0') / power;
    }
  }
  while (IsBlank(*s)) ++s;

  if (*s == 'E' || *s == 'e') {
    ++s;
    bool exponent_negative = false;
    for (; IsBlank(*s) || *s == '+' || *s == '-'; ++s)
      if (*s == '-') exponent_negative = !exponent_negative;
    // Wraps on overflow instead of checking, as before.
    unsigned exponent = 0;
    for (; IsDigit(*s); ++s) exponent = exponent * 10 + static_cast<unsigned>(*s - '0');
    // Each part is used at most once, so at most 511 powers of ten are applied and any remainder
    // is dropped; for "1e999" that is already enough to reach infinity.
    for (const ExponentPart& part : kExponentParts) {
      if (exponent >= part.part) {
        value *= exponent_negative ? part.down : part.up;
        exponent -= part.part;
      }
    }
  }

  // The leading 1 of "1#INF" has been consumed as the value by now. The tests run left to right
  // and stop at the first mismatch, so nothing after the terminator is read.
  if (s[0] == '#' && s[1] == 'I' && s[2] == 'N' && s[3] == 'F' && (value == 1 || value == 0)) {
    uint64_t bits = 0x7FF0000000000000u;
    double infinity;
    std::memcpy(&infinity, &bits, sizeof infinity);
    return infinity;
  }
  return negative ? -value : value;
}

int32_t TextToInteger(const char* s) {
  if (s == nullptr) return 0;
  bool negative = SkipPrefix(s);
  constexpr uint32_t kLimit = 2147483648u;
  uint32_t value = 0;
  for (; IsDigit(*s); ++s) {
    // Above 214748364 another digit would pass 2^31, so the value sticks at the limit while the
    // remaining digits are skipped. This check comes before the multiplication, which therefore
    // cannot wrap.
    if (value > 214748364u) {
      value = kLimit;
      continue;
    }
    value = value * 10 + static_cast<uint32_t>(*s - '0');
    if (value > kLimit) value = kLimit;
  }
  // The limit 2^31 negated in unsigned arithmetic is INT32_MIN, which is in range; the positive
  // side has to give up one and return INT32_MAX.
  if (negative) return static_cast<int32_t>(0u - value);
  return value == kLimit ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace kolvo
