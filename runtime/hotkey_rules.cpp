#include "runtime/hotkey_rules.h"

namespace runtime {

uint32_t HotkeyModifierFlags(int32_t code) {
    switch (code) {
        case 0: return 0;
        case 1: return kHotkeyControl;
        case 2: return kHotkeyShift;
        case 3: return kHotkeyControl | kHotkeyShift;
        case 4: return kHotkeyAlt;
        case 5: return kHotkeyControl | kHotkeyAlt;
        case 6: return kHotkeyShift | kHotkeyAlt;
        default: return static_cast<uint32_t>(code);
    }
}

int32_t HotkeyService::RegisterGlobalHotkey(WindowHandle window, WindowHandle label, int32_t modifierCode,
                                            int32_t keyCode) {
    targetLabel_ = label;
    const uint32_t flags = HotkeyModifierFlags(modifierCode);
    if (!procedureInPlace_) procedureInPlace_ = system_.ReplaceWindowProcedure(window);
    lastId_ = kHotkeyIdBase + ++attempts_;
    if (!system_.RegisterHotKey(window, lastId_, flags, static_cast<uint32_t>(keyCode))) return 0;
    return static_cast<int32_t>(lastId_);
}

void HotkeyService::OnWindowMessage(uint32_t message, uintptr_t wParam) {
    if (message != kHotkeyMessage || wParam <= kHotkeyIdBase || wParam > lastId_) return;
    system_.SendFeedback(targetLabel_, static_cast<uint32_t>(wParam));
}

}  // namespace runtime
