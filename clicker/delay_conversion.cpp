#include "clicker/delay_conversion.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace clicker {
namespace {

// Folds the text into a fresh string: the ideographic space, full-width
// tilde, the two stars and the full-width forms of printable ASCII (GBK
// A3 A1..FE) become single ASCII bytes; every other pair is kept. A lead
// byte whose trail would be the terminator is dropped.
std::string FoldText(const char* text) {
    std::string folded;
    folded.reserve(std::strlen(text));
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        const unsigned char lead = *p++;
        if (lead < 0x80) {
            folded.push_back(static_cast<char>(lead));
            continue;
        }
        const unsigned char trail = *p;
        if (trail == 0) break;
        ++p;
        if (lead == 0xA1 && trail == 0xA1) {
            folded.push_back(' ');
        } else if (lead == 0xA1 && trail == 0xAB) {
            folded.push_back('~');
        } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
            folded.push_back('*');
        } else if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            folded.push_back(static_cast<char>(trail & 0x7F));
        } else {
            folded.push_back(static_cast<char>(lead));
            folded.push_back(static_cast<char>(trail));
        }
    }
    return folded;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// One more than the decimal exponent of the leading significant digit of an
// accepted number, saturated; only its sign matters, to tell an overflow
// from an underflow when the conversion reports the value out of range.
int64_t Magnitude(const char* mantissa, const char* mantissaEnd, const char* exponent, const char* end) {
    int64_t integerDigits = 0;
    int64_t leadingZeros = 0;
    bool significant = false;
    bool afterPoint = false;
    for (const char* p = mantissa; p != mantissaEnd; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!afterPoint) ++integerDigits;
        if (!significant && *p == '0') ++leadingZeros;
        else significant = true;
    }
    if (!significant) return std::numeric_limits<int64_t>::min();

    constexpr int64_t kSaturation = int64_t{1} << 40;
    int64_t exp = 0;
    if (exponent != end) {
        const char* p = exponent + 1;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        for (; p != end; ++p)
            if (exp < kSaturation) exp = exp * 10 + (*p - '0');
        if (negative) exp = -exp;
    }
    return integerDigits - leadingZeros + exp;
}

}  // namespace

double TextToNumber(const char* text) {
    std::string folded = FoldText(text);
    char* const s = folded.data();
    const char* p = s;

    while (IsSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    const char* const mantissa = p;
    bool anyDigit = false;
    while (IsDigit(*p)) ++p, anyDigit = true;
    if (*p == '.') {
        const char* q = p + 1;
        while (IsDigit(*q)) ++q, anyDigit = true;
        if (anyDigit) p = q;
    }
    if (!anyDigit) return 0.0;
    const char* const mantissaEnd = p;

    const char* const exponent = p;  // the exponent, if any, runs to end
    if (IsExponentLetter(*p)) {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q)) ++q;
            p = q;
            s[exponent - s] = 'e';  // from_chars knows only e
        }
    }
    const char* const end = p;

    double value = 0.0;
    const std::from_chars_result result = std::from_chars(mantissa, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = Magnitude(mantissa, mantissaEnd, exponent, end) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc{}) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int32_t TruncateToPeriod(double number) {
    // Truncation outside the signed 64-bit range, infinity and not-a-number
    // give the smallest 64-bit value, as the processor's conversion does.
    int64_t whole = std::numeric_limits<int64_t>::min();
    if (number >= -0x1p63 && number < 0x1p63) whole = static_cast<int64_t>(number);
    if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(whole);
}

}  // namespace clicker
