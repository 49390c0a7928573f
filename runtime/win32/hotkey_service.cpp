/*
 * Connects the portable hotkey service to Win32: the one process-wide service calls back through
 * Win32HotkeySystem to subclass a window, register its hotkeys and send feedback to a label.
 * HotkeyWindowProc hands every message of the subclassed window to the service, then on to the
 * procedure it replaced, which the subclass keeps. Both objects are constant-initialised, so no
 * constructor has to run before the first call.
 */
#include "runtime/win32/hotkey_service.h"

#include "runtime/hotkey_rules.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/runtime.h"
#include "runtime/window_description.h"

namespace runtime {
namespace {

// The portable rules restate these; they must be the system's.
static_assert(kHotkeyMessage == WM_HOTKEY);
// The service's modifier flags go to ::RegisterHotKey unchanged.
static_assert(kHotkeyAlt == MOD_ALT && kHotkeyControl == MOD_CONTROL && kHotkeyShift == MOD_SHIFT);

class Win32HotkeySystem final : public HotkeySystem {
public:
    bool ReplaceWindowProcedure(WindowHandle window) override {
        // True only when the new procedure went in front of the window's own.
        procedure = WindowSubclass(ToHwnd(window), HotkeyWindowProc);
        return procedure.installed();
    }
    bool RegisterHotKey(WindowHandle window, uint32_t id, uint32_t flags, uint32_t keyCode) override {
        return ::RegisterHotKey(ToHwnd(window), static_cast<int>(id), flags, keyCode) != FALSE;
    }
    void SendFeedback(WindowHandle label, uint32_t id) override {
        SendMessageA(ToHwnd(label), kLabelFeedbackMessage, id, 0);
    }

    // Never given back: the hotkeys and the procedure go with the window.
    WindowSubclass procedure;
};

constinit Win32HotkeySystem hotkeySystem;
constinit HotkeyService hotkeyService(hotkeySystem);

}  // namespace

int32_t RegisterGlobalHotkey(WindowHandle window, WindowHandle label, int32_t modifierCode, int32_t keyCode) {
    return hotkeyService.RegisterGlobalHotkey(window, label, modifierCode, keyCode);
}

LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    hotkeyService.OnWindowMessage(message, wParam);
    return hotkeySystem.procedure.CallPrevious(hwnd, message, wParam, lParam);
}

}  // namespace runtime
