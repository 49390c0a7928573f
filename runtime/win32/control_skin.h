#pragma once
// The runtime's control skin: the standard controls of the GUI thread in a
// look of their own instead of the classic one (see runtime/skin_rules.h
// for which windows, which states and which colours).

#include <windows.h>

#include <cstdint>

namespace runtime {

// Styles 1, 2 and 3 switch the skin on (off first, so nothing is taken over
// twice) and give 1. Any other value switches it off and gives 0 when it was
// not on, or else what removing its hook gave.
int32_t SetSkinStyle(int32_t style);

// The procedure the skin puts in front of each window it takes over.
LRESULT CALLBACK SkinWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace runtime
