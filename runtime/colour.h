#pragma once
// The runtime's one colour form, on every platform: 0x00BBGGRR, the byte
// order of a Windows colour reference. Descriptions and the skin's colour
// table are written with it; a platform that wants the components takes
// them back out.

#include <cstdint>

namespace runtime {

inline constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

inline constexpr uint32_t RedOf(uint32_t colour) { return colour & 0xFF; }
inline constexpr uint32_t GreenOf(uint32_t colour) { return (colour >> 8) & 0xFF; }
inline constexpr uint32_t BlueOf(uint32_t colour) { return (colour >> 16) & 0xFF; }

}  // namespace runtime
