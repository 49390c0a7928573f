// Differential fuzzer for clicker::TextToNumber. Every input is read as the
// delay text (the bytes up to the first NUL) and the result is compared bit
// for bit with a reference built here from different parts: a table for the
// folding, a table-driven automaton for the longest number at the start, and
// the C library's correctly rounded strtod for the value.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <stdlib.h>
#include <string>
#include <string_view>

#include "clicker/delay_conversion.h"

namespace {

// ---- Folding -------------------------------------------------------------

// For every GBK pair (lead 0x80..0xFF, any trail): the single byte it folds
// to, or -1 where the pair stays as it is.
class FoldTable {
public:
    FoldTable() {
        for (auto& row : to_) row.fill(-1);
        Set(0xA1, 0xA1, ' ');
        Set(0xA1, 0xAB, '~');
        Set(0xA1, 0xEE, '*');
        Set(0xA1, 0xEF, '*');
        for (int trail = 0xA1; trail <= 0xFE; ++trail) Set(0xA3, trail, trail - 0x80);
    }
    int operator()(unsigned char lead, unsigned char trail) const { return to_[lead - 0x80][trail]; }

private:
    void Set(int lead, int trail, int ascii) { to_[lead - 0x80][trail] = static_cast<int16_t>(ascii); }
    std::array<std::array<int16_t, 256>, 128> to_{};
};

std::string Fold(std::string_view text) {
    static const FoldTable table;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += text[i];
        } else if (i + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[++i]);
            const int folded = table(byte, trail);
            if (folded >= 0) {
                out += static_cast<char>(folded);
            } else {
                out += text[i - 1];
                out += text[i];
            }
        }
        // A lead byte whose trail would be the terminator is half a character: dropped.
    }
    return out;
}

// ---- The longest number at the start -------------------------------------

enum Class { kSpace, kSign, kDigit, kPoint, kExponent, kOther, kClasses };
enum State { kBlank, kSigned, kWhole, kBarePoint, kFraction, kLetter, kLetterSign, kPower, kStates, kDead = kStates };

Class Classify(char c) {
    if (c >= '0' && c <= '9') return kDigit;
    switch (c) {
        case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': return kSpace;
        case '+': case '-': return kSign;
        case '.': return kPoint;
        case 'e': case 'E': case 'd': case 'D': return kExponent;
        default: return kOther;
    }
}

constexpr State kNext[kStates][kClasses] = {
    //            space    sign         digit      point       exponent  other
    /* Blank */  {kBlank, kSigned,     kWhole,    kBarePoint, kDead,    kDead},
    /* Signed */ {kDead,  kDead,       kWhole,    kBarePoint, kDead,    kDead},
    /* Whole */  {kDead,  kDead,       kWhole,    kFraction,  kLetter,  kDead},
    /* BareP. */ {kDead,  kDead,       kFraction, kDead,      kDead,    kDead},
    /* Fract. */ {kDead,  kDead,       kFraction, kDead,      kLetter,  kDead},
    /* Letter */ {kDead,  kLetterSign, kPower,    kDead,      kDead,    kDead},
    /* L.Sign */ {kDead,  kDead,       kPower,    kDead,      kDead,    kDead},
    /* Power */  {kDead,  kDead,       kPower,    kDead,      kDead,    kDead},
};

bool Accepting(State s) { return s == kWhole || s == kFraction || s == kPower; }

// The number at the start of the folded text without its leading blanks, or
// an empty view when the text does not start with one.
std::string_view LongestNumber(std::string_view folded) {
    State state = kBlank;
    std::size_t begin = 0;
    std::size_t end = 0;
    for (std::size_t i = 0; i < folded.size() && state != kDead; ++i) {
        state = kNext[state][Classify(folded[i])];
        if (state == kBlank) begin = i + 1;
        if (Accepting(state)) end = i + 1;
    }
    return end == 0 ? std::string_view{} : folded.substr(begin, end - begin);
}

double Reference(std::string_view text) {
    const std::string folded = Fold(text);
    const std::string_view number = LongestNumber(folded);
    if (number.empty()) return 0.0;

    std::string spelled(number.substr(number.front() == '+' ? 1 : 0));
    for (char& c : spelled)
        if (c == 'd' || c == 'D') c = 'e';

    // strtod rounds to nearest, gives the subnormal or signed zero below the
    // normal range and signed infinity above it, as TextToNumber must.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* stop = nullptr;
    const double value = strtod_l(spelled.c_str(), &stop, c_locale);
    if (stop != spelled.c_str() + spelled.size()) {
        std::fprintf(stderr, "reference: strtod stopped early in \"%s\"\n", spelled.c_str());
        std::abort();
    }
    return value;
}

// ---- Reporting -------------------------------------------------------------

void PrintEscaped(std::string_view bytes) {
    std::fputc('"', stderr);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') std::fputc(c, stderr);
        else std::fprintf(stderr, "\\x%02X", byte);
    }
    std::fputc('"', stderr);
}

void Report(std::string_view text, double actual, double expected) {
    std::fprintf(stderr, "\nTextToNumber disagrees with the reference (%zu bytes)\n  text:      ", text.size());
    if (text.size() <= 512) {
        PrintEscaped(text);
    } else {
        PrintEscaped(text.substr(0, 256));
        std::fprintf(stderr, " ... ");
        PrintEscaped(text.substr(text.size() - 256));
    }
    std::fprintf(stderr, "\n  folded:    ");
    PrintEscaped(Fold(text).substr(0, 512));
    std::fprintf(stderr, "\n  got:       %a (%.17g)\n  expected:  %a (%.17g)\n", actual, actual, expected, expected);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const std::size_t length = nul ? static_cast<std::size_t>(nul - data) : size;

    // An exact-size heap copy, so that ASan sees any read past the terminator.
    const std::unique_ptr<char[]> text(new char[length + 1]);
    std::memcpy(text.get(), data, length);
    text[length] = '\0';
    const std::string_view view(text.get(), length);

    const double actual = clicker::TextToNumber(text.get());
    const double expected = Reference(view);

    // Bit for bit: the sign of a zero is compared too, and NaN, which neither
    // may produce, never compares equal to the other.
    uint64_t actualBits = 0;
    uint64_t expectedBits = 0;
    std::memcpy(&actualBits, &actual, sizeof actual);
    std::memcpy(&expectedBits, &expected, sizeof expected);
    if (actualBits != expectedBits || std::isnan(actual)) Report(view, actual, expected);

    // Not checked against anything: run under UBSan for its casts.
    static_cast<void>(clicker::TruncateToPeriod(actual));
    return 0;
}
