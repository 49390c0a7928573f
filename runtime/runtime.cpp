#include "runtime/runtime.h"

#include <cstring>
#include <string>

#include "app/fatal_error_text.h"
#include "runtime/runtime_state.h"

namespace runtime {
namespace detail {

State& Runtime() {
    static State state;
    return state;
}

void RaiseEvent(uint32_t window, uint32_t unit, ui::Event event, int32_t first, int32_t second) {
    State& state = Runtime();
    if (state.eventsSuspended) return;  // dropped, not queued
    for (const BoundEvent& bound : state.bindings) {
        if (bound.window != window || bound.unit != unit || bound.event != event) continue;
        if (bound.plain != nullptr) bound.plain();
        if (bound.feedback != nullptr) bound.feedback(first, second);
        return;
    }
}

Window* FindWindowByHandle(HWND hwnd) {
    for (const auto& window : Runtime().windows)
        if (window->hwnd == hwnd) return window.get();
    return nullptr;
}

Control* FindControlByHandle(Window& window, HWND hwnd) {
    for (const auto& control : window.controls)
        if (control->hwnd == hwnd) return control.get();
    return nullptr;
}

Control* FindControl(ControlRef ref) {
    for (const auto& window : Runtime().windows) {
        if (window->description->identifier != ref.window) continue;
        for (const auto& control : window->controls)
            if (control->unit->identifier == ref.unit) return control.get();
    }
    return nullptr;
}

COLORREF ResolveColour(uint32_t colour) {
    return colour == ui::kButtonFaceColour ? GetSysColor(COLOR_BTNFACE) : static_cast<COLORREF>(colour);
}

namespace {

// The working directory becomes the executable's folder. A root folder
// keeps its backslash: "C:" alone would mean the drive's current folder.
void EnterExecutableFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;  // failed or cut short
    char* const slash = std::strrchr(path, '\\');
    if (slash == nullptr) return;
    *slash = '\0';
    if (slash == path + 2 && path[1] == ':') {
        slash[0] = '\\';
        slash[1] = '\0';
    }
    SetCurrentDirectoryA(path);
}

void BindEvents(State& state) {
    for (const ui::WindowDescription* window : state.program->windows) {
        for (const ui::EventBinding& binding : window->bindings) {
            for (const HandlerEntry& handler : state.program->handlers) {
                if (handler.name != binding.handler) continue;
                state.bindings.push_back(
                    {window->identifier, binding.unit, binding.event, handler.plain, handler.feedback});
                break;
            }
        }
    }
}

}  // namespace
}  // namespace detail

using detail::Runtime;

void InitRuntime() {
    detail::State& state = Runtime();
    state.heap = GetProcessHeap();
    detail::EnterExecutableFolder();
    state.guiThread = GetCurrentThreadId();
    state.program = ProgramStore();
    if (state.program == nullptr || state.program->windows.empty()) {
        state.program = nullptr;
        FatalRuntimeError(app::kDescriptionsUnreadable, 0);
    }
    detail::BindEvents(state);
}

void SetExitRoutine(void (*routine)()) { Runtime().exitRoutine = routine; }

void LoadWindow(uint32_t windowId) {
    const detail::State& state = Runtime();
    const ui::WindowDescription* found = nullptr;
    if (state.program != nullptr)
        for (const ui::WindowDescription* window : state.program->windows)
            if (window->identifier == windowId) found = window;
    if (found == nullptr || !detail::BuildWindow(*found)) FatalRuntimeError(app::kStartWindowFailed, 0);
}

void RunMessageLoop() {
    detail::State& state = Runtime();
    state.loopStarted = true;
    if (state.windows.empty()) return;
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            state.lastQuitCode = static_cast<int>(msg.wParam);
            return;
        }
        if (got == -1) return;
        if (detail::OfferKeyboardMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int LastQuitCode() { return Runtime().lastQuitCode; }

void EndProgram() {
    detail::State& state = Runtime();
    state.ending = true;
    state.bindings.clear();
    state.program = nullptr;
    if (void (*const routine)() = state.exitRoutine) {
        state.exitRoutine = nullptr;
        routine();
    }
    if (state.bigIcon != nullptr) DestroyIcon(state.bigIcon);
    if (state.smallIcon != nullptr) DestroyIcon(state.smallIcon);
    state.bigIcon = state.smallIcon = nullptr;
}

void FatalRuntimeError(const char* message, int32_t code) {
    const std::string text = app::ComposeFatalErrorText(message, code);
    MessageBoxA(nullptr, text.c_str(), app::kFatalErrorTitle, MB_OK | MB_ICONHAND);
    Runtime().exitRoutine = nullptr;
    EndProgram();
    ExitProcess(static_cast<UINT>(-1));
}

void* Allocate(size_t bytes) {
    detail::State& state = Runtime();
    if (state.heap == nullptr) state.heap = GetProcessHeap();
    void* const block = HeapAlloc(state.heap, 0, bytes);
    if (block == nullptr) FatalRuntimeError(app::AllocationFailedMessage(bytes).c_str(), 0);
    return block;
}

void Free(void* block) {
    if (block != nullptr) HeapFree(Runtime().heap, 0, block);
}

void ResetFloatingPoint() {
    const unsigned short controlWord = 0x037F;
    __asm__ __volatile__("fninit\n\tfldcw %0" : : "m"(controlWord));
}

}  // namespace runtime
