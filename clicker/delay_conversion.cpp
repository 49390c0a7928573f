#include "clicker/delay_conversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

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
// the same side of each.
constexpr int kMaxDigits = 769;
constexpr int kMaxSignificant = kMaxDigits + 1;  // with that nonzero digit

// Written exponents saturate here. The point shift that is added to it is
// bounded by the text's length, far below 2^62 for any text in memory, so
// the sum neither overflows nor lands back inside the range of binary64.
constexpr int64_t kExponentSaturation = int64_t{1} << 62;

// With n significant digits, D * 10^E lies in [10^(n-1+E), 10^(n+E)). When
// n - 1 + E >= 309 it is past the midpoint between the largest double and
// 2^1024 (about 1.7976931348623158e308), so it is infinity. When n + E <=
// -324 it is under half the smallest subnormal, 2^-1075 (about
// 2.47e-324), so it is zero. The digits cut past kMaxDigits and the sticky
// one that stands for them move neither bound. Anything in between is
// worked out exactly; E is then in [-323 - kMaxSignificant, 308].
constexpr int kMaxLeadingExponent = 308;  // n - 1 + E, the leading digit's power of ten
constexpr int kMinEndExponent = -323;     // n + E, the power of ten just above the number
constexpr int kMinExponent = kMinEndExponent - kMaxSignificant;

constexpr uint64_t kInfinityBits = uint64_t{0x7FF} << 52;

// D * 10^E is worked out as D * 5^E * 2^E, or as D / 5^-E * 2^E: a quotient
// of two integers times a power of two. Neither integer, nor either one
// doubled, outgrows these bits: since 10^3 < 2^10 and 5^3 < 2^7, D < 10^770
// < 2^2570, 5^1093 < 2^2555, and D * 5^E < 10^309 < 2^1030.
constexpr int kBigIntegerBits =
    1 + std::max(10 * ((kMaxSignificant + 2) / 3), 7 * ((2 - kMinExponent) / 3));

// A nonnegative integer of bounded size, in 32-bit words, least
// significant first, with no zero word on top.
class BigInteger {
public:
    explicit BigInteger(uint32_t value) {
        words_[0] = value;
        size_ = value != 0 ? 1 : 0;
    }

    void MultiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (int i = 0; i < size_; ++i) {
            const uint64_t product = uint64_t{words_[i]} * factor + carry;
            words_[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) words_[size_++] = static_cast<uint32_t>(carry);
    }

    void MultiplyByPowerOfFive(int power) {
        constexpr uint32_t kFiveToThe13 = 1220703125;  // the largest power of five in a word
        for (; power >= 13; power -= 13) MultiplyAdd(kFiveToThe13, 0);
        uint32_t factor = 1;
        for (; power > 0; --power) factor *= 5;
        MultiplyAdd(factor, 0);
    }

    int BitLength() const {
        return size_ == 0 ? 0 : 32 * (size_ - 1) + static_cast<int>(std::bit_width(words_[size_ - 1]));
    }

    bool IsZero() const { return size_ == 0; }

    void ShiftLeft(int bits) {
        if (size_ == 0) return;
        const int words = bits / 32;
        const int rest = bits % 32;
        int size = size_ + words;
        if (rest == 0) {
            for (int i = size_ - 1; i >= 0; --i) words_[i + words] = words_[i];
        } else {
            const uint32_t spill = words_[size_ - 1] >> (32 - rest);
            if (spill != 0) words_[size++] = spill;
            for (int i = size_ - 1; i > 0; --i) words_[i + words] = words_[i] << rest | words_[i - 1] >> (32 - rest);
            words_[words] = words_[0] << rest;
        }
        for (int i = 0; i < words; ++i) words_[i] = 0;
        size_ = size;
    }

    // Subtracts other unless it is the larger; says whether it did.
    bool SubtractIfNotLess(const BigInteger& other) {
        if (size_ < other.size_) return false;
        if (size_ == other.size_) {
            int i = size_ - 1;
            while (i >= 0 && words_[i] == other.words_[i]) --i;
            if (i >= 0 && words_[i] < other.words_[i]) return false;
        }
        uint64_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            const uint64_t difference = uint64_t{words_[i]} - (i < other.size_ ? other.words_[i] : 0) - borrow;
            words_[i] = static_cast<uint32_t>(difference);
            borrow = difference >> 63;
        }
        while (size_ > 0 && words_[size_ - 1] == 0) --size_;
        return true;
    }

private:
    // The count first: a bound gone wrong then runs off the end of the
    // object, where the sanitizers see it, rather than into the count.
    int size_;
    uint32_t words_[(kBigIntegerBits + 31) / 32];
};

// The binary64 nearest to (q + f) * 2^b, where q has its top bit set and
// 0 <= f < 1 is nonzero when sticky; ties go to the even one. Below 2^-1022
// only the bits from 2^-1074 up are kept.
uint64_t RoundToBinary64(uint64_t q, int b, bool sticky) {
    if (b > 1023 - 63) return kInfinityBits;  // at least 2^1024
    const int drop = b < -1074 - 11 ? -1074 - b : 11;  // bits of q below the last one kept
    if (drop > 64) return 0;  // under 2^-1075
    const uint64_t kept = (q >> 1) >> (drop - 1);
    const uint64_t rest = q << (64 - drop);  // the dropped bits, in units of 2^-64 of the last kept one
    constexpr uint64_t kHalf = uint64_t{1} << 63;
    const bool up = rest > kHalf || (rest == kHalf && (sticky || (kept & 1) != 0));
    // The exponent field goes below the kept bits, whose top bit, when set,
    // adds the one the field leaves out. So a carry out of the kept bits
    // moves to the next binade, the largest subnormal carries into the
    // smallest normal, and the largest double carries into infinity.
    return (static_cast<uint64_t>(b + drop + 1074) << 52) + kept + static_cast<uint64_t>(up);
}

// The number as significant digits and a power of ten, bounded in size:
// value = digits * 10^scale * 10^exponent.
class CanonicalNumber {
public:
    // Takes the next digit of the mantissa, before or after the point.
    void AddDigit(char digit, bool afterPoint) {
        if (afterPoint) --scale_;
        if (count_ == 0 && digit == '0') return;  // leading zeros do not change the integer
        if (count_ < kMaxDigits) {
            digits_[count_++] = digit;
        } else {
            ++scale_;
            sticky_ = sticky_ || digit != '0';
        }
    }

    void AddExponentDigit(char digit) {
        exponent_ = exponent_ < kExponentSaturation / 10 ? exponent_ * 10 + (digit - '0') : kExponentSaturation;
    }
    void NegateExponent() { exponent_ = -exponent_; }

    // The bits of the magnitude, correctly rounded.
    uint64_t MagnitudeBits() {
        if (count_ == 0) return 0;
        int64_t power = scale_ + exponent_;
        if (sticky_) {
            digits_[count_++] = '1';
            --power;
        }
        if (count_ - 1 + power > kMaxLeadingExponent) return kInfinityBits;
        if (count_ + power < kMinEndExponent) return 0;

        // The digits go into the integer nine at a time.
        BigInteger numerator(0);
        uint32_t chunk = 0;
        uint32_t chunkScale = 1;
        for (int i = 0; i < count_; ++i) {
            chunk = chunk * 10 + static_cast<uint32_t>(digits_[i] - '0');
            chunkScale *= 10;
            if (chunkScale == 1000000000 || i == count_ - 1) {
                numerator.MultiplyAdd(chunkScale, chunk);
                chunk = 0;
                chunkScale = 1;
            }
        }

        // numerator / denominator * 2^exponent is the value.
        const int exponent = static_cast<int>(power);
        BigInteger denominator(1);
        if (exponent >= 0) {
            numerator.MultiplyByPowerOfFive(exponent);
        } else {
            denominator.MultiplyByPowerOfFive(-exponent);
        }

        // Lined up to the same length, the quotient is between 1/2 and 2.
        // Long division then gives its bits one at a time until there are
        // 64; what is left over only says whether more would follow.
        int b = numerator.BitLength() - denominator.BitLength();
        if (b > 0) {
            denominator.ShiftLeft(b);
        } else {
            numerator.ShiftLeft(-b);
        }
        b += exponent;
        uint64_t q = 0;
        for (;;) {
            if (numerator.SubtractIfNotLess(denominator)) q |= 1;
            if (q >> 63 != 0) break;
            q <<= 1;
            numerator.ShiftLeft(1);
            --b;
        }
        return RoundToBinary64(q, b, !numerator.IsZero());
    }

private:
    char digits_[kMaxSignificant];  // from the first nonzero one
    int count_ = 0;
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

    // The bits are built without any floating-point arithmetic, which the
    // x87 would carry out at its own precision and round a second time.
    uint64_t bits = number.MagnitudeBits();
    if (negative) bits |= uint64_t{1} << 63;
    return std::bit_cast<double>(bits);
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
