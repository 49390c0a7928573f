// Child modes in which a handler, run from inside the skin's procedure for
// a control, ends the skin's record of that control: the window goes, or
// the skin is switched off or on anew. The checked heap reports any later
// use of the freed record and ends the child with its own exit code.

#include <string>

#include "runtime/win32/control_skin.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/runtime.h"
#include "test_program.h"
#include "ui/main_window_description.h"

namespace win32_tests {
namespace {

HWND Unit(uint32_t unit) { return runtime::ToHwnd(runtime::LookupHandle({ui::kMainWindowId, unit})); }

// What the control's procedure is now, and whether the skin's outline shows
// on the screen where the skin draws it: the client area's second column
// for a button, the frame's first for the edit box.
std::string HowItStands(HWND control, bool edit) {
    const bool skinned = reinterpret_cast<WNDPROC>(GetWindowLongA(control, GWL_WNDPROC)) == runtime::SkinWindowProc;
    RECT r;
    GetWindowRect(control, &r);
    const int middle = (r.bottom - r.top) / 2;
    const runtime::WindowDc dc(control, edit ? runtime::WindowDc::kWholeWindow : runtime::WindowDc::kClient);
    const COLORREF outline = edit ? RGB(123, 158, 189) : RGB(0, 60, 115);
    const bool looksSkinned = GetPixel(dc.get(), edit ? 0 : 1, middle) == outline;
    return std::string(skinned ? "skinned" : "own procedure") + ", " + (looksSkinned ? "skinned look" : "own look");
}

// The Start button's click runs the program's start handler from inside
// the skin's procedure for the button (BM_CLICK, then WM_LBUTTONUP, then
// BN_CLICKED); the delay box's WM_SETFOCUS tells its window, through
// EN_SETFOCUS, from inside the skin's procedure for the box.
void ClickStart() { SendMessageA(Unit(ui::kStartButtonUnit), BM_CLICK, 0, 0); }

runtime::WindowSubclass* windowOwn = nullptr;
void (*onBoxFocus)() = nullptr;

LRESULT CALLBACK HearTheBoxTakeTheFocus(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS && onBoxFocus != nullptr) onBoxFocus();
    return windowOwn->CallPrevious(hwnd, message, wParam, lParam);
}

void FocusTheBox() {
    runtime::WindowSubclass own(Unit(ui::kWindowUnit), HearTheBoxTakeTheFocus);
    windowOwn = &own;
    SetFocus(Unit(ui::kStartButtonUnit));
    SetFocus(Unit(ui::kDelayBoxUnit));
    windowOwn = nullptr;
}

void DestroyTheWindow() { DestroyWindow(Unit(ui::kWindowUnit)); }
void SwitchTheSkinOff() { runtime::SetSkinStyle(0); }
void SwitchTheSkinOnAnew() { runtime::SetSkinStyle(1); }

const struct {
    const char* mode;
    void (*trigger)();
    void (*inHandler)();
    uint32_t reported;  // the control whose state the child reports
} kModes[] = {
    {"click-destroys-window", ClickStart, DestroyTheWindow, ui::kStartButtonUnit},
    {"click-switches-skin-off", ClickStart, SwitchTheSkinOff, ui::kStartButtonUnit},
    {"click-switches-skin-anew", ClickStart, SwitchTheSkinOnAnew, ui::kStartButtonUnit},
    {"box-focus-switches-skin-off", FocusTheBox, SwitchTheSkinOff, ui::kDelayBoxUnit},
};

}  // namespace

bool RunReentryChild(const std::string& mode, int& exitCode) {
    for (const auto& m : kModes) {
        if (mode != m.mode) continue;
        runtime::SetSkinStyle(1);
        onHandler = [inHandler = m.inHandler](const std::string& entry) {
            if (entry == "start") inHandler();
        };
        onBoxFocus = m.inHandler;
        m.trigger();
        const HWND control = Unit(m.reported);
        Say(control == nullptr || !IsWindow(control) ? "window gone"
                                                     : HowItStands(control, m.reported == ui::kDelayBoxUnit));
        exitCode = 0;
        return true;
    }
    return false;
}

}  // namespace win32_tests
