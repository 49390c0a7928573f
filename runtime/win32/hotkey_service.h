#pragma once
// The runtime's global hotkeys: a hotkey registered for a window arrives as
// the feedback event of a label. One service for the whole process (see
// runtime/hotkey_rules.h for its rules).

#include <windows.h>

#include "runtime/runtime.h"  // RegisterGlobalHotkey

namespace runtime {

// The procedure that the first registration puts in front of its window's
// own: a hotkey of ours is sent to the label, and then every message goes
// on to the window's own procedure unchanged.
LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace runtime
