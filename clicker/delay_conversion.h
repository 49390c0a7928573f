#pragma once
// Turning the typed delay into a timer period.

#include <cstdint>

namespace clicker {

// Folds full-width GBK forms to ASCII, then reads the longest decimal number
// at the start of the text: white space, an optional sign directly before
// the digits, digits with at most one point, an optional exponent introduced
// by e, E, d or D. The result is the double nearest to that number, ties to
// even; no number gives 0, too large gives infinity, too small 0. Any bytes
// are safe; time is linear in the length.
double TextToNumber(const char* text);

// Truncates toward zero. A whole number outside the signed 32-bit range,
// infinity and not-a-number give 0 rather than wrapping into a short period.
int32_t TruncateToPeriod(double number);

}  // namespace clicker
