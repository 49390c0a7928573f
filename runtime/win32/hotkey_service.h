#pragma once
// The runtime's global hotkeys: a hotkey registered for a window arrives as
// the feedback event of a label. One service for the whole process (see
// runtime/hotkey_rules.h for its rules).

#include <windows.h>

#include <cstdint>

namespace runtime {

// Registers the key with the modifier code (0 none, 1 Ctrl, 2 Shift, 4 Alt
// and their sums up to 6) system-wide for the window, and makes the label
// the one told of each press. The identifier on success, 0 on failure.
int32_t RegisterGlobalHotkey(HWND window, HWND label, int32_t modifierCode, int32_t keyCode);

// The procedure that the first registration puts in front of its window's
// own: a hotkey of ours is sent to the label, and then every message goes
// on to the window's own procedure unchanged.
LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace runtime
