#pragma once
// Windows' names for keys and modifiers, as X knows them: the hotkey
// service takes Windows virtual-key codes and modifier flags on every
// platform.

#include <X11/Xlib.h>

#include <cstdint>

namespace runtime {

// The keysym of a virtual-key code: letters, digits, F1 to F24 and the
// common editing and navigation keys; NoSymbol for any other.
KeySym KeysymOfVirtualKey(uint32_t keyCode);

// MOD_ALT, MOD_CONTROL, MOD_SHIFT and MOD_WIN as X modifier bits; other
// flags (MOD_NOREPEAT) have none.
unsigned X11Modifiers(uint32_t flags);

// The modifiers that tell hotkeys apart: Shift, Control, Alt (Mod1) and
// the Windows key (Mod4). The locks and the rest are not part of a hotkey.
inline constexpr unsigned kHotkeyModifierMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// The modifier bit that NumLock sets on this display (usually Mod2), or 0.
unsigned NumLockModifier(Display* display);

}  // namespace runtime
