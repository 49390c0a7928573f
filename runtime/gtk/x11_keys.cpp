#include "runtime/gtk/x11_keys.h"

#include <X11/keysym.h>

namespace runtime {
namespace {

// Windows' own values, which the hotkey service is given.
constexpr uint32_t kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4, kModWin = 0x8;

struct NamedKey {
    uint32_t virtualKey;
    KeySym keysym;
};

constexpr NamedKey kNamedKeys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab},     {0x0D, XK_Return}, {0x13, XK_Pause},  {0x1B, XK_Escape},
    {0x20, XK_space},     {0x21, XK_Prior},   {0x22, XK_Next},   {0x23, XK_End},    {0x24, XK_Home},
    {0x25, XK_Left},      {0x26, XK_Up},      {0x27, XK_Right},  {0x28, XK_Down},   {0x2C, XK_Print},
    {0x2D, XK_Insert},    {0x2E, XK_Delete},  {0x91, XK_Scroll_Lock},
};

}  // namespace

KeySym KeysymOfVirtualKey(uint32_t keyCode) {
    if (keyCode >= 0x70 && keyCode <= 0x87) return XK_F1 + (keyCode - 0x70);  // F1..F24
    if (keyCode >= '0' && keyCode <= '9') return XK_0 + (keyCode - '0');
    if (keyCode >= 'A' && keyCode <= 'Z') return XK_a + (keyCode - 'A');
    if (keyCode >= 0x60 && keyCode <= 0x69) return XK_KP_0 + (keyCode - 0x60);  // the keypad's digits
    for (const NamedKey& key : kNamedKeys)
        if (key.virtualKey == keyCode) return key.keysym;
    return NoSymbol;
}

unsigned X11Modifiers(uint32_t flags) {
    unsigned modifiers = 0;
    if (flags & kModAlt) modifiers |= Mod1Mask;
    if (flags & kModControl) modifiers |= ControlMask;
    if (flags & kModShift) modifiers |= ShiftMask;
    if (flags & kModWin) modifiers |= Mod4Mask;
    return modifiers;
}

unsigned NumLockModifier(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    if (numLock == 0) return 0;
    XModifierKeymap* const map = XGetModifierMapping(display);
    if (map == nullptr) return 0;
    unsigned modifier = 0;
    for (int bit = 0; bit < 8 && modifier == 0; ++bit)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[bit * map->max_keypermod + k] == numLock) modifier = 1u << bit;
    XFreeModifiermap(map);
    return modifier;
}

}  // namespace runtime
