// The window's focus and keyboard rules: which control takes the focus, Tab
// and Shift+Tab, Enter, Esc and F1, looked at before a key is dispatched.

#include "runtime/focus_order.h"
#include "runtime/win32/runtime.h"
#include "runtime/win32/runtime_state.h"

namespace runtime::detail {
namespace {

// Candidates for the focus rules, in list order (the window is position 0).
HeapArray<FocusCandidate> FocusCandidates(const Window& window) {
    HeapArray<FocusCandidate> candidates(window.controls.size());
    for (size_t i = 0; i < window.controls.size(); ++i) {
        const Control& control = window.controls[i];
        candidates[i] = {.listPosition = static_cast<int32_t>(control.listPosition),
                         .tabOrderKey = control.unit->tabOrderKey,
                         .visible = IsWindowVisible(control.hwnd) != FALSE,
                         .enabled = IsWindowEnabled(control.hwnd) != FALSE,
                         .tabStop = control.unit->tabStop && control.unit->type != UnitType::kLabel &&
                                    control.unit->type != UnitType::kTimer};
    }
    return candidates;
}

HWND ControlAt(const Window& window, int index) {
    return index == kNoFocus ? nullptr : window.controls[static_cast<size_t>(index)].hwnd;
}

void MoveFocus(Window& window, bool backward) {
    const HeapArray<FocusCandidate> candidates = FocusCandidates(window);
    int current = kNoFocus;
    const HWND focus = GetFocus();
    for (size_t i = 0; i < window.controls.size(); ++i) {
        const HWND control = window.controls[i].hwnd;
        if (control == focus || IsChild(control, focus)) current = static_cast<int>(i);
    }
    const int next = NextFocus({candidates.begin(), candidates.size()}, current, backward);
    if (next == kNoFocus) return;
    const Control& control = window.controls[static_cast<size_t>(next)];
    SetFocus(control.hwnd);
    // As in dialogs: tabbing into a box selects its text for retyping.
    if (control.unit->type == UnitType::kEditBox) SendMessageA(control.hwnd, EM_SETSEL, 0, -1);
}

// The window's default push button: the focused one, or else the first in
// list order.
HWND DefaultButton(const Window& window) {
    const HWND focus = GetFocus();
    HWND first = nullptr;
    for (const Control& control : window.controls) {
        if (control.unit->type != UnitType::kButton) continue;
        if (PropertiesOf<ButtonProperties>(*control.unit).type != 1) continue;
        if (control.hwnd == focus) return focus;
        if (first == nullptr) first = control.hwnd;
    }
    return first;
}

bool HandleWindowKey(Window& window, const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    const WindowProperties props = PropertiesOf<WindowProperties>(window.description->units.front());
    const bool ctrlOrAlt = (GetKeyState(VK_CONTROL) < 0) || (GetKeyState(VK_MENU) < 0);
    switch (msg.wParam) {
        case VK_TAB:
            if (ctrlOrAlt) return false;
            MoveFocus(window, GetKeyState(VK_SHIFT) < 0);
            return true;
        case VK_RETURN: {
            const Control* focused = FindControlByHandle(window, GetFocus());
            if (focused != nullptr && focused->unit->type == UnitType::kEditBox &&
                PropertiesOf<EditBoxProperties>(*focused->unit).multiLine)
                return false;
            if (HWND button = DefaultButton(window)) SendMessageA(button, BM_CLICK, 0, 0);
            else if (props.enterMovesFocus) MoveFocus(window, false);
            return true;
        }
        case VK_ESCAPE:
            if (props.escCloses) PostMessageA(window.hwnd, WM_CLOSE, 0, 0);
            return true;
        case VK_F1:
            return true;  // no help is set up
        default: return false;
    }
}

}  // namespace

void PassFocusOn(Window& window) {
    HWND target = window.rememberedFocus;
    if (target == nullptr || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target)) {
        const HeapArray<FocusCandidate> candidates = FocusCandidates(window);
        target = ControlAt(window, InitialFocus({candidates.begin(), candidates.size()}));
    }
    if (target != nullptr) SetFocus(target);
}

bool OfferKeyboardMessage(const MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || msg.hwnd == nullptr) return false;
    // The addressed window and its parents up to the top level may take it;
    // of the runtime's windows only the top-level ones have keyboard rules.
    for (HWND hwnd = msg.hwnd; hwnd != nullptr;
         hwnd = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr) {
        if (Window* window = FindWindowByHandle(hwnd)) return HandleWindowKey(*window, msg);
    }
    return false;
}

}  // namespace runtime::detail
