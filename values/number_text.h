#pragma once
// The runtime's own number formatter and parsers. Both are independent of the
// C library's locale: the formatter writes the current language's decimal
// separator, the parser accepts "." and "," alike.
#include <cstdint>

#include "values/text_value.h"

namespace kolvo {

// Longest formatted number: "-", 15 digits, the separator, "e-", 3 digits.
constexpr int kNumberTextCapacity = 24;

// Writes x in 15 significant digits (no terminator) and returns the count.
// Positive infinity is "1#INF", negative infinity "-1#INF", NaN and zero "0".
int FormatNumber(double x, char out[kNumberTextCapacity]);

TextValue NumberToText(double x);

// Reads a number from the start of a 0-terminated string ("$" hexadecimal,
// "%" binary, or decimal with an exponent); what follows it is ignored and a
// text without a number gives 0. Null reads as the empty string.
double TextToNumber(const char* s);

// Reads a signed 32-bit integer, saturating at the ends of the range.
int32_t TextToInteger(const char* s);

}  // namespace kolvo
