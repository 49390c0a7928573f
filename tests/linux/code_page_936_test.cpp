// The delay box's UTF-8 text as code page 936 bytes: what the Windows
// edition's ANSI edit box gives for the same characters, so that the one
// delay conversion reads both alike.

#include <gtest/gtest.h>

#include <string>

#include "clicker/delay_conversion.h"
#include "platform/code_page_936.h"
#include "runtime/heap.h"

namespace {

std::string Converted(const char* utf8) {
    char* const text = platform::ToCodePage936(utf8);
    std::string bytes = text != nullptr ? text : "(null)";
    runtime::Free(text);
    return bytes;
}

TEST(CodePage936, GivesTheBytesAChineseWindowsEditBoxGives) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"100", "100"},
        {"１００", "\xA3\xB1\xA3\xB0\xA3\xB0"},                      // full-width digits
        {"\u3000" "100", "\xA1\xA1" "100"},                        // ideographic space
        {"１．５ｅ２", "\xA3\xB1\xA3\xAE\xA3\xB5\xA3\xE5\xA3\xB2"},  // full-width point and letter
        {"～", "\xA1\xAB"},                                          // full-width tilde
        {"￣", "\xA3\xFE"},                                          // full-width macron, the last full-width form
        {"100毫秒", "100\xBA\xC1\xC3\xEB"},
        {"€", "\x80"},                                               // code page 936's one single-byte extra
        {"😀5", "?5"},                                                // no form in the code page: "?"
        {"한글", "??"},
        {"1\x80" "2", "1?2"},                                        // a byte that starts no character
        {"12\xE6\xAF", "12?"},                                       // a character cut short at the end
    };
    for (const auto& c : cases) EXPECT_EQ(Converted(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(Converted(""), "(null)") << "an empty text is none, as the box's read gives";
}

// Typed on Linux, read as on Windows: the conversion's rules come through
// whole, the full-width and exponent forms among them.
TEST(CodePage936, FeedsTheDelayConversionAsWindowsDoes) {
    const struct {
        const char* typed;
        int32_t period;
    } cases[] = {
        {"１００", 100}, {"\u3000" "100", 100}, {"１．５ｅ２", 150}, {"1d3", 1000},
        {"100毫秒", 100}, {"－100", -100},     {"4294967396", 0},  {"😀100", 0},
    };
    for (const auto& c : cases) {
        char* const text = platform::ToCodePage936(c.typed);
        EXPECT_EQ(clicker::TruncateToPeriod(clicker::TextToNumber(text)), c.period) << c.typed;
        runtime::Free(text);
    }
}

}  // namespace
