#pragma once
// The encoding of the program's texts: GBK (code page 936) in the Windows
// build, UTF-8 in the Linux edition, whose toolkit speaks it. Known from
// how the compiler wrote a Chinese literal, so one source serves both.

#include <cstddef>

namespace runtime {

inline constexpr bool kTextsAreUtf8 = static_cast<unsigned char>("中"[0]) == 0xE4;

// The bytes of the character that starts at p, at least 1 and never past
// the terminator: a lead byte and its trails go together.
inline size_t CharacterWidth(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t width = 1;
    if (kTextsAreUtf8) {
        if (*p >= 0xF0 && *p <= 0xF7) width = 4;
        else if (*p >= 0xE0) width = 3;
        else if (*p >= 0xC0) width = 2;
        if (*p > 0xF7) width = 1;
    } else if (*p >= 0x80) {
        width = 2;
    }
    for (size_t i = 1; i < width; ++i)
        if (p[i] == 0) return i;
    return width;
}

}  // namespace runtime
