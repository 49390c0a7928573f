#include "clicker/delay_conversion.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include <fast_float/fast_float.h>

namespace clicker {
namespace {

// Walks the text one folded character at a time, so that a text of any
// length is read in one pass without a copy: the ideographic space,
// full-width tilde, the two stars and the full-width forms of printable
// ASCII (GBK A3 A1..FE) come out as single ASCII bytes. A lead byte whose
// trail would be the terminator is dropped and ends the text. Any other
// pair comes out as its lead byte alone: that byte is not part of any
// number, so nothing reads on past it and its trail never matters.
class FoldingCursor {
public:
    explicit FoldingCursor(const char* text) : next_(reinterpret_cast<const unsigned char*>(text)) { Advance(); }

    char operator*() const { return current_; }
    FoldingCursor& operator++() {
        Advance();
        return *this;
    }

private:
    void Advance() {
        const unsigned char lead = *next_;
        if (lead < 0x80) {
            current_ = static_cast<char>(lead);
            if (lead != 0) ++next_;
            return;
        }
        const unsigned char trail = next_[1];
        if (trail == 0) {
            current_ = '\0';
            return;
        }
        next_ += 2;
        if (lead == 0xA1 && trail == 0xA1) {
            current_ = ' ';
        } else if (lead == 0xA1 && trail == 0xAB) {
            current_ = '~';
        } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
            current_ = '*';
        } else if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            current_ = static_cast<char>(trail & 0x7F);
        } else {
            current_ = static_cast<char>(lead);
        }
    }

    const unsigned char* next_;
    char current_ = '\0';
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// Any decimal with more significant digits than this rounds to the same
// binary64 as its first kMaxDigits digits followed by one nonzero digit
// when anything nonzero was cut, and as those digits alone otherwise: a
// point halfway between two doubles has at most 768 significant digits, so
// none lies strictly between the cut number and the next one with
// kMaxDigits digits, and the cut number and the whole one always fall on
// the same side of each. fast_float cuts its own input at the same bound.
constexpr int kMaxDigits = 769;

// The exponent handed to fast_float is clamped this far outside the range
// of binary64 (about 5e-324 to 2e308): with at most kMaxDigits + 1 digits
// before it, a clamped exponent still gives infinity or zero.
constexpr int64_t kExponentClamp = 100000;

// Written exponents saturate here. The point shift that is added to it is
// bounded by the text's length, far below 2^62 for any text in memory, so
// the sum neither overflows nor lands back inside the clamp.
constexpr int64_t kExponentSaturation = int64_t{1} << 62;

// The number as digits and a power of ten, in a form bounded in size for
// fast_float: value = digits * 10^scale * 10^exponent.
class CanonicalNumber {
public:
    // Takes the next digit of the mantissa, before or after the point.
    void AddDigit(char digit, bool afterPoint) {
        if (afterPoint) --scale_;
        if (kept_ == 0 && digit == '0') return;  // leading zeros do not change the integer
        if (kept_ < kMaxDigits) {
            text_[kept_++] = digit;
        } else {
            ++scale_;
            sticky_ = sticky_ || digit != '0';
        }
    }

    void AddExponentDigit(char digit) {
        exponent_ = exponent_ < kExponentSaturation / 10 ? exponent_ * 10 + (digit - '0') : kExponentSaturation;
    }
    void NegateExponent() { exponent_ = -exponent_; }

    // The magnitude, correctly rounded.
    double Value() {
        if (kept_ == 0) return 0.0;
        std::size_t length = static_cast<std::size_t>(kept_);
        int64_t power = scale_ + exponent_;
        if (sticky_) {
            text_[length++] = '1';
            --power;
        }
        if (power > kExponentClamp) power = kExponentClamp;
        if (power < -kExponentClamp) power = -kExponentClamp;

        text_[length++] = 'e';
        if (power < 0) {
            text_[length++] = '-';
            power = -power;
        }
        char reversed[8];
        int count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + power % 10);
            power /= 10;
        } while (power != 0);
        while (count > 0) text_[length++] = reversed[--count];

        // The canonical text is always a valid number. fast_float 3.9 flags
        // neither overflow nor underflow: it gives infinity, or the
        // correctly rounded subnormal or zero, as we want, so ec has
        // nothing to tell here.
        double value = 0.0;
        fast_float::from_chars(text_, text_ + length, value);
        return value;
    }

private:
    // The digits, a sticky digit, 'e', a sign and the clamped exponent.
    static_assert(kExponentClamp < 1000000);
    char text_[kMaxDigits + 1 + 2 + 6];
    int kept_ = 0;
    int64_t scale_ = 0;
    bool sticky_ = false;
    int64_t exponent_ = 0;
};

}  // namespace

double TextToNumber(const char* text) {
    FoldingCursor c(text);
    while (IsSpace(*c)) ++c;
    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        ++c;
    }

    CanonicalNumber number;
    bool anyDigit = false;
    for (; IsDigit(*c); ++c) {
        number.AddDigit(*c, false);
        anyDigit = true;
    }
    if (*c == '.') {
        for (++c; IsDigit(*c); ++c) {
            number.AddDigit(*c, true);
            anyDigit = true;
        }
    }
    if (!anyDigit) return 0.0;

    // A letter, or a letter and a sign, that no digit follows is not part of
    // the number; nothing after the number is read, so neither is undone.
    if (IsExponentLetter(*c)) {
        ++c;
        bool negativeExponent = false;
        if (*c == '+' || *c == '-') {
            negativeExponent = *c == '-';
            ++c;
        }
        for (; IsDigit(*c); ++c) number.AddExponentDigit(*c);
        if (negativeExponent) number.NegateExponent();
    }

    const double value = number.Value();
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
