#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "clicker/delay_conversion.h"

namespace {

using clicker::TextToNumber;
using clicker::TruncateToPeriod;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The parse grammar and folding, checked on the number itself.
TEST(TextToNumber, ReadsTheLongestDecimalPrefix) {
    struct Case {
        const char* text;
        double number;
    };
    const Case cases[] = {
        {"", 0.0},
        {"42", 42.0},
        {" \t\n\v\f\r42", 42.0},
        {"+.5", 0.5},
        {"5.", 5.0},
        {".5e1", 5.0},
        {"-2.5", -2.5},
        {"1e3", 1000.0},
        {"1E+3", 1000.0},
        {"1d-3", 0.001},
        {"1D3", 1000.0},
        {"1e", 1.0},       // a letter that no digit follows is not part of the number
        {"1e+", 1.0},
        {"1e+x", 1.0},
        {"1+2", 1.0},      // a sign without a letter ends the number
        {"1.2.3", 1.2},
        {"1,5", 1.0},
        {"+-1", 0.0},
        {"- 1", 0.0},
        {".", 0.0},
        {".e5", 0.0},
        {"e5", 0.0},
        {"0x10", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0.1", 0.1},      // correctly rounded
        {"9007199254740993", 9007199254740992.0},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"0e99999999999999999999", 0.0},
        {"1e18446744073709551616", kInf},  // 2^64: saturates, does not wrap
        {"1e-18446744073709551616", 0.0},
        {"1e000000000000000000000000000003", 1000.0},
        {"0.000000000000000000000000000001e330", 1e300},
        {"100000000000000000000000000000e-330", 1e-301},
        {"1e-310", 1e-310},  // subnormal, still representable
        // Just below a midpoint between two doubles. Rounded to the x87's 64
        // bits first, the product lands on the midpoint and then goes up.
        {"7091431314788835e5", 0x1.338ab4070797dp+69},
        {"9007199254740995", 9007199254740996.0},  // a tie between 2^53 + 2 and 2^53 + 4 goes up, to the even one
        // The ends of the range and the seam between subnormal and normal.
        {"1.7976931348623157e308", 0x1.fffffffffffffp+1023},
        {"1.7976931348623158e308", 0x1.fffffffffffffp+1023},  // just below the midpoint to 2^1024
        {"1.7976931348623159e308", kInf},                     // just above it
        {"4.9406564584124654e-324", 0x1p-1074},
        {"2.4703282292062328e-324", 0x1p-1074},  // just above half the smallest subnormal
        {"2.4703282292062327e-324", 0.0},        // just below it
        {"2.2250738585072009e-308", 0x0.fffffffffffffp-1022},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},  // below the midpoint to the smallest normal
        {"2.2250738585072012e-308", 0x1p-1022},               // above it: the largest subnormal carries over
        {"2.2250738585072014e-308", 0x1p-1022},
        // Folding: full-width forms, ideographic space, broken pairs.
        {"\xA3\xB1\xA3\xB2", 12.0},
        {"\xA1\xA1\xA3\xAB\xA3\xB7\xA3\xAE\xA3\xB5\xA3\xE4\xA3\xB1", 75.0},
        {"1\xA3", 1.0},              // a lead byte at the end is dropped
        {"\xA3", 0.0},
        {"1\xB0\xA1" "2", 1.0},      // an unfolded pair ends the number
        {"\xA3\x30" "5", 0.0},       // the pair A3 30 is kept whole, not folded
        {"\xA1\xEE" "5", 0.0},       // a star folds to '*', which is no number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToNumber(c.text), c.number) << "text: \"" << c.text << '"';
    }
}

TEST(TextToNumber, SurvivesVeryLongTexts) {
    EXPECT_EQ(TextToNumber((std::string(1 << 20, ' ') + "7").c_str()), 7.0);
    EXPECT_EQ(TextToNumber(("1" + std::string(400, '0')).c_str()), kInf);
    EXPECT_EQ(TextToNumber(("0." + std::string(400, '0') + "1").c_str()), 0.0);
    EXPECT_EQ(TextToNumber(("0." + std::string(1 << 20, '0') + "1e1048580").c_str()), 1e3);
    EXPECT_EQ(TextToNumber(std::string(1 << 20, '\xA3').c_str()), 0.0);
}

// The decimal digits of odd * base^power, base a single digit.
std::string TimesPower(uint64_t odd, int base, int power) {
    std::string digits = std::to_string(odd);
    for (int i = 0; i < power; ++i) {
        int carry = 0;
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
            const int product = (*digit - '0') * base + carry;
            *digit = static_cast<char>('0' + product % 10);
            carry = product / 10;
        }
        if (carry != 0) digits.insert(digits.begin(), static_cast<char>('0' + carry));
    }
    return digits;
}

// Only so many significant digits are handed on to the conversion; the
// ones past them may still decide the rounding.
TEST(TextToNumber, RoundsOnDigitsPastTheOnesItKeeps) {
    // Halfway between (2^53 - 2) * 2^-1074 and the next double: 768
    // significant digits, the most a halfway point has.
    const std::string halfway = TimesPower((uint64_t{1} << 54) - 3, 5, 1075);
    const std::string tie = "9007199254740993";  // halfway between 2^53 and 2^53 + 2
    const std::string zeros(800, '0');
    struct Case {
        std::string text;
        double number;
    };
    const Case cases[] = {
        {halfway + "e-1075", 0x1.ffffffffffffep-1022},  // a tie goes to the even neighbour
        {halfway + "0001e-1079", 0x1.fffffffffffffp-1022},
        {tie + "." + zeros, 9007199254740992.0},
        {tie + "." + zeros + "1", 9007199254740994.0},
        {tie + zeros + "e-800", 9007199254740992.0},
        {tie + zeros + "1e-801", 9007199254740994.0},
        {"0." + std::string(1000, '0') + tie + zeros + "1e1016", 9007199254740994.0},
        {std::string(1000, '0') + tie + ".5", 9007199254740994.0},
        // Exact ties at the ends of the range, 309 to 768 digits long, and
        // one just past a tie.
        {TimesPower(1, 5, 1075) + "e-1075", 0.0},  // half the smallest subnormal: to even, zero
        {TimesPower(1, 5, 1075) + "1e-1076", 0x1p-1074},
        {TimesPower(3, 5, 1075) + "e-1075", 0x1p-1073},
        {TimesPower((uint64_t{1} << 53) - 1, 5, 1075) + "e-1075", 0x1p-1022},  // into the normal range
        {TimesPower((uint64_t{1} << 54) - 1, 2, 970), kInf},  // the midpoint to 2^1024 rounds to even: up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToNumber(c.text.c_str()), c.number) << "text: \"" << c.text << '"';
    }
}

TEST(TruncateToPeriod, TruncatesAndRefusesWhatWouldWrap) {
    struct Case {
        double number;
        int32_t period;
    };
    const Case cases[] = {
        {100.9, 100},
        {-0.5, 0},
        {-100.0, -100},
        {2147483647.0, 2147483647},
        {2147483647.9, 2147483647},
        {-2147483648.0, -2147483648},
        {2147483648.0, 0},
        {4294967396.0, 0},        // 2^32 + 100 does not wrap to 100
        {4294967297.0, 0},
        {-4294967196.0, 0},
        {1e19, 0},
        {-0x1p63, 0},
        {kInf, 0},
        {-kInf, 0},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateToPeriod(c.number), c.period) << "number: " << c.number;
    }
}

}  // namespace
