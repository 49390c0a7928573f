#include "test_program.h"

#include <cstring>
#include <string>

#include "runtime/win32/handles.h"
#include "runtime/win32/hotkey_service.h"
#include "runtime/win32/runtime.h"
#include "ui/main_window_description.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

void Log(const std::string& entry) {
    HandlerLog().push_back(entry);
    if (onHandler) onHandler(entry);
}

void OnWindowCreated() {
    Log("created");
    if (onCreated) onCreated();
}
void ClickTick() { Log("tick"); }
void StartClicking() { Log("start"); }
void StopClicking() { Log("stop"); }
void OnHotkeyFeedback(int32_t first, int32_t second) {
    Log("feedback " + std::to_string(first) + " " + std::to_string(second));
}

constexpr runtime::HandlerEntry kHandlers[] = {
    {ui::kOnWindowCreated, OnWindowCreated, nullptr},
    {ui::kClickTick, ClickTick, nullptr},
    {ui::kOnHotkeyFeedback, nullptr, OnHotkeyFeedback},
    {ui::kStopClicking, StopClicking, nullptr},
    {ui::kStartClicking, StartClicking, nullptr},
};

constexpr const runtime::WindowDescription* kWindows[] = {&ui::kMainWindow};
constexpr runtime::StoredProgram kMainWindowProgram = {kWindows, kHandlers};
constexpr runtime::StoredProgram kNoWindows = {{}, kHandlers};

void ExitRoutine() { Say("exit routine"); }

// The build's failure paths: one class of window whose creation the system
// refuses before the window sees a message, or that fails in WM_CREATE, after
// WM_NCCREATE has reached the runtime's procedure.
struct FailingCreation {
    const char* className;
    bool afterNcCreate;
} failing;
WNDPROC replacedProcedure = nullptr;

bool IsFailingClass(HWND hwnd) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return lstrcmpiA(name, failing.className) == 0;
}

LRESULT CALLBACK FailInCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return -1;
    return CallWindowProcA(replacedProcedure, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK FailCreation(int code, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && IsFailingClass(hwnd)) {
        if (!failing.afterNcCreate) return 1;  // refused
        replacedProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FailInCreate)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

const struct {
    const char* mode;
    FailingCreation creation;
} kFailingBuilds[] = {
    {"refuse-edit", {"EDIT", false}},
    {"fail-window", {runtime::kWindowClass, true}},
    {"fail-label", {runtime::kLabelClass, true}},
    {"fail-timer", {runtime::kTimerClass, true}},
};

// The hotkey service, one per process, exercised as the program uses it. A
// recorder stands in front of the window's own procedure before the
// service puts its own in front of both, so the log shows who saw a message
// first.
runtime::WindowSubclass* windowOwn = nullptr;

LRESULT CALLBACK RecordWindowOwn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY) Log("window hotkey " + std::to_string(wParam));
    return windowOwn->CallPrevious(hwnd, message, wParam, lParam);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += (all.empty() ? "" : ", ") + line;
    return all.empty() ? "nothing" : all;
}

void PressKey(BYTE key) {
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

void RunHotkeys() {
    const HWND window = runtime::ToHwnd(runtime::LookupHandle({ui::kMainWindowId, ui::kWindowUnit}));
    const HWND label = runtime::ToHwnd(runtime::LookupHandle({ui::kMainWindowId, ui::kStatusLabelUnit}));
    runtime::WindowSubclass own(window, RecordWindowOwn);
    windowOwn = &own;
    const int32_t f5 = runtime::RegisterGlobalHotkey(runtime::ToHandle(window), runtime::ToHandle(label), 0, VK_F5);
    const int32_t f6 = runtime::RegisterGlobalHotkey(runtime::ToHandle(window), runtime::ToHandle(label), 0, VK_F6);
    Say("F5 " + std::to_string(f5) + ", F6 " + std::to_string(f6));

    const auto step = [](const std::string& what, const std::function<void()>& action) {
        HandlerLog().clear();
        action();
        Say(what + ": " + Joined(HandlerLog()));
    };
    for (const WPARAM id : {33001u, 33000u, 33003u})
        step("WM_HOTKEY " + std::to_string(id), [&] { SendMessageA(window, WM_HOTKEY, id, MAKELPARAM(0, VK_F5)); });
    step("feedback from elsewhere", [&] { SendMessageA(label, runtime::LabelFeedbackMessage, 33002, 7); });
    // Real keys through the system's input: a press arrives as a posted
    // hotkey message, or, when someone else holds the key, not here at all.
    for (const auto& [name, key] : {std::pair<const char*, BYTE>{"F5", VK_F5}, {"F6", VK_F6}}) {
        step(std::string(name) + " pressed", [key = key] {
            PressKey(key);
            PumpUntil([] { return HandlerLog().size() >= 2; }, 2000);
        });
    }
}

}  // namespace

const runtime::StoredProgram& TestProgram() { return kMainWindowProgram; }

std::vector<std::string>& HandlerLog() {
    static std::vector<std::string> log;
    return log;
}

std::function<void()> onCreated;
std::function<void(const std::string&)> onHandler;

void Say(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int RunChild(const char* mode) {
    const std::string m = mode;
    if (m == "null-store" || m == "no-windows") {
        // Registered ahead of InitRuntime only so that "not called" means
        // something for this path; the program itself registers it later.
        runtime::SetExitRoutine(ExitRoutine);
        runtime::InitRuntime(m == "null-store" ? nullptr : &kNoWindows);
        Say("init returned");
        return 0;
    }
    runtime::InitRuntime(&kMainWindowProgram);
    if (m == "cwd") {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        Say(folder);
        return 0;
    }
    runtime::SetExitRoutine(ExitRoutine);
    for (const auto& build : kFailingBuilds) {
        if (m != build.mode) continue;
        failing = build.creation;
        const runtime::WindowsHook hook(WH_CBT, FailCreation);
        runtime::LoadWindow(ui::kMainWindowId);
        Say("load returned");
        return 0;
    }
    if (m == "unknown-window") {
        runtime::LoadWindow(ui::kMainWindowId + 1);
        Say("load returned");
        return 0;
    }
    runtime::LoadWindow(ui::kMainWindowId);
    Say("window up");
    if (int code = 0; RunReentryChild(m, code) || RunExhaustionChild(m, code)) return code;
    if (m == "allocation") {
        void* block = runtime::Allocate(0x7FFFFFF0);
        Say("allocated");
        runtime::Free(block);
        return 0;
    }
    if (m == "no-window-loop") {
        DestroyWindow(runtime::ToHwnd(runtime::LookupHandle({ui::kMainWindowId, ui::kWindowUnit})));
        MSG msg;
        Say(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? "quit posted" : "no quit");
        PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
        runtime::RunMessageLoop();
        Say(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE) ? "loop took nothing" : "loop took messages");
        return 0;
    }
    if (m == "hotkeys") {
        RunHotkeys();
        return 0;
    }
    if (m == "icons") {
        const HWND window = runtime::ToHwnd(runtime::LookupHandle({ui::kMainWindowId, ui::kWindowUnit}));
        const LRESULT big = SendMessageA(window, WM_GETICON, ICON_BIG, 0);
        const LRESULT small = SendMessageA(window, WM_GETICON, ICON_SMALL, 0);
        Say("big " + IconSize(big) + ", small " + IconSize(small));
        runtime::EndProgram();
        Say("after the end: big " + IconSize(big) + ", small " + IconSize(small));
        return 0;
    }
    if (m == "orderly") {
        runtime::RunMessageLoop();
        Say("loop ended");
        runtime::EndProgram();
        runtime::EndProgram();  // the routine was cleared: it must not run twice
        return runtime::LastQuitCode();
    }
    Say("unknown child mode " + m);
    return 2;
}

}  // namespace win32_tests
