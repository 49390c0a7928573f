// Child modes in which the runtime runs out of memory around its fatal
// error box: the checked heap starts failing before the error, once the box
// is up, or never. A hook on the thread counts the boxes, notes whether
// the skin has the box's OK button, and, once the box has painted, runs the
// steps below inside its modal loop before confirming it.

#include <string>

#include "runtime/win32/checked_heap.h"
#include "runtime/win32/control_skin.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/runtime.h"
#include "test_program.h"
#include "ui/main_window_description.h"

namespace win32_tests {
namespace {

HWND Unit(uint32_t unit) { return runtime::ToHwnd(runtime::LookupHandle({ui::kMainWindowId, unit})); }

constexpr size_t kLongCaption = 300;  // past what the skin's paint holds on the stack

enum class Exhaustion { kBeforeTheError, kOnceTheBoxIsUp, kNever };

struct Watch {
    Exhaustion exhaustion = Exhaustion::kNever;
    runtime::WindowsHook hook;
    int boxes = 0;
    HWND box = nullptr;
} watch;

bool IsDialog(HWND hwnd) {
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return std::string(name) == "#32770";
}

// The box's modal loop dispatches this timer once nothing is left to paint
// or posted: what a program's handlers and a paint would do meanwhile.
void CALLBACK StepsInsideTheBox(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    RedrawWindow(watch.box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Say("box painted");
    RedrawWindow(Unit(ui::kStopButtonUnit), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Say("long caption painted");
    // F5, as the hotkey service tells it, and a click of Start: each would
    // run a handler of the program, which allocates.
    SendMessageA(Unit(ui::kStatusLabelUnit), runtime::LabelFeedbackMessage, 33001, 0);
    SendMessageA(Unit(ui::kStartButtonUnit), BM_CLICK, 0, 0);
    // Code of the program's own that allocates, a timer of its own.
    runtime::Free(runtime::Allocate(16));
    Say("allocated in the box");
    PostMessageA(watch.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(watch.box, IDOK)));
}

LRESULT CALLBACK WatchTheBoxes(int code, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && IsDialog(hwnd) && ++watch.boxes > 1) {
        Say("a second box");
        ExitProcess(3);
    }
    if (code == HCBT_ACTIVATE && IsDialog(hwnd) && watch.box == nullptr) {
        watch.box = hwnd;
        const HWND ok = GetDlgItem(hwnd, IDOK);
        const bool skinned = reinterpret_cast<WNDPROC>(GetWindowLongA(ok, GWL_WNDPROC)) == runtime::SkinWindowProc;
        Say(std::string("box, its OK button ") + (skinned ? "skinned" : "classic"));
        if (watch.exhaustion == Exhaustion::kOnceTheBoxIsUp) runtime::checked_heap::FailAllocationsAfter(0);
        SetTimer(nullptr, 0, 0, StepsInsideTheBox);
    }
    return CallNextHookEx(watch.hook.get(), code, wParam, lParam);
}

const struct {
    const char* mode;
    Exhaustion exhaustion;
} kModes[] = {
    {"exhausted-before-the-error", Exhaustion::kBeforeTheError},
    {"exhausted-once-the-box-is-up", Exhaustion::kOnceTheBoxIsUp},
    {"never-exhausted", Exhaustion::kNever},
};

}  // namespace

bool RunExhaustionChild(const std::string& mode, int& exitCode) {
    for (const auto& m : kModes) {
        if (mode != m.mode) continue;
        runtime::SetSkinStyle(1);
        const std::string longCaption(kLongCaption, 'x');
        runtime::WriteTextProperty({ui::kMainWindowId, ui::kStopButtonUnit}, runtime::kFirstTypeProperty + 2,
                                   longCaption.c_str());
        UpdateWindow(Unit(ui::kWindowUnit));
        onHandler = [](const std::string& entry) {
            Say("handler " + entry);
            runtime::Free(runtime::Allocate(16));
        };
        watch.exhaustion = m.exhaustion;
        watch.hook = runtime::WindowsHook(WH_CBT, WatchTheBoxes);
        // The error: a request that no heap grants, or, once the heap is
        // exhausted, any at all.
        if (m.exhaustion == Exhaustion::kBeforeTheError) {
            runtime::checked_heap::FailAllocationsAfter(0);
            runtime::Allocate(16);
        } else {
            runtime::Allocate(0x7FFFFFF0);
        }
        Say("the error returned");
        exitCode = 0;
        return true;
    }
    return false;
}

}  // namespace win32_tests
