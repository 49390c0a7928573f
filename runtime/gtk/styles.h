#pragma once
// Colours as the runtime's style sheets on GTK write them.

#include <cstdint>
#include <string>

#include "runtime/window_description.h"

namespace runtime::detail {

// The button face of the Linux edition: Windows' own, RGB 240,240,240. The
// descriptions put black texts on it and the skin its light faces, so it
// does not follow a GTK theme's colours (a dark one would hide the texts).
inline constexpr uint32_t kSystemButtonFace = Rgb(240, 240, 240);

// 0xFF000000 stands for the button face.
uint32_t ResolveColour(uint32_t colour);

// "rgb(r,g,b)", the button face resolved.
std::string CssColour(uint32_t colour);

}  // namespace runtime::detail
