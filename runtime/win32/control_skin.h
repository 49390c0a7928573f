#pragma once
// The runtime's control skin: the standard controls of the GUI thread in a
// look of their own instead of the classic one (see runtime/skin_rules.h
// for which windows, which states and which colours).

#include <windows.h>

#include "runtime/runtime.h"  // SetSkinStyle

namespace runtime {

// The procedure the skin puts in front of each window it takes over.
LRESULT CALLBACK SkinWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace runtime
