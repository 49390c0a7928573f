#include "runtime/hotkey_rules.h"

namespace runtime {
namespace {

constexpr uint32_t kAlt = 1, kControl = 2, kShift = 4;

}  // namespace

uint32_t HotkeyModifierFlags(int32_t code) {
    switch (code) {
        case 0: return 0;
        case 1: return kControl;
        case 2: return kShift;
        case 3: return kControl | kShift;
        case 4: return kAlt;
        case 5: return kControl | kAlt;
        case 6: return kShift | kAlt;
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
