#include "test_program.h"

#include <cstring>
#include <string>

#include "runtime/runtime.h"
#include "ui/main_window_description.h"

namespace win32_tests {
namespace {

StoreMode storeMode = StoreMode::kMainWindow;

void Log(std::string entry) { HandlerLog().push_back(std::move(entry)); }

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
    {ui::HandlerName::kOnWindowCreated, OnWindowCreated, nullptr},
    {ui::HandlerName::kClickTick, ClickTick, nullptr},
    {ui::HandlerName::kOnHotkeyFeedback, nullptr, OnHotkeyFeedback},
    {ui::HandlerName::kStopClicking, StopClicking, nullptr},
    {ui::HandlerName::kStartClicking, StartClicking, nullptr},
};

// Child output goes straight to the handle: the fatal paths end the process
// with ExitProcess, which would drop anything still in a stdio buffer.
void Say(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ExitRoutine() { Say("exit routine"); }

}  // namespace

std::vector<std::string>& HandlerLog() {
    static std::vector<std::string> log;
    return log;
}

std::function<void()> onCreated;

void SetStoreMode(StoreMode mode) { storeMode = mode; }

int RunChild(const char* mode) {
    const std::string m = mode;
    if (m == "null-store" || m == "no-windows") {
        SetStoreMode(m == "null-store" ? StoreMode::kNull : StoreMode::kNoWindows);
        // Registered ahead of InitRuntime only so that "not called" means
        // something for this path; the program itself registers it later.
        runtime::SetExitRoutine(ExitRoutine);
        runtime::InitRuntime();
        Say("init returned");
        return 0;
    }
    runtime::InitRuntime();
    if (m == "cwd") {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        Say(folder);
        return 0;
    }
    runtime::SetExitRoutine(ExitRoutine);
    if (m == "unknown-window") {
        runtime::LoadWindow(ui::kMainWindowId + 1);
        Say("load returned");
        return 0;
    }
    runtime::LoadWindow(ui::kMainWindowId);
    Say("window up");
    if (m == "allocation") {
        void* block = runtime::Allocate(0x7FFFFFF0);
        Say("allocated");
        runtime::Free(block);
        return 0;
    }
    if (m == "no-window-loop") {
        DestroyWindow(runtime::LookupHandle({ui::kMainWindowId, ui::kWindowUnit}));
        MSG msg;
        Say(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? "quit posted" : "no quit");
        PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
        runtime::RunMessageLoop();
        Say(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE) ? "loop took nothing" : "loop took messages");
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

const runtime::StoredProgram* runtime::ProgramStore() {
    static const ui::WindowDescription* const kWindows[] = {&ui::MainWindowDescription()};
    static const StoredProgram kMain = {kWindows, win32_tests::kHandlers};
    static const StoredProgram kEmpty = {{}, win32_tests::kHandlers};
    switch (win32_tests::storeMode) {
        case win32_tests::StoreMode::kMainWindow: return &kMain;
        case win32_tests::StoreMode::kNull: return nullptr;
        case win32_tests::StoreMode::kNoWindows: return &kEmpty;
    }
    return nullptr;
}
