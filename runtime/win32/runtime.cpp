#include "runtime/win32/runtime.h"

#include "runtime/fatal_error_text.h"
#include "runtime/win32/memory.h"
#include "runtime/win32/runtime_state.h"

namespace runtime {
namespace detail {
namespace {

// Constant-initialised: no guard, no constructor at start-up.
constinit State state;

}  // namespace

State& Runtime() { return state; }

void RaiseEvent(const HandlerEntry* handler, int32_t first, int32_t second) {
    // Dropped, not queued, while a build runs; none after the end, when the
    // descriptions they were bound through are gone. While the fatal error
    // box is up they run as ever, through its loop.
    if (state.eventsSuspended || state.ending || handler == nullptr) return;
    if (handler->plain != nullptr) handler->plain();
    if (handler->feedback != nullptr) handler->feedback(first, second);
}

Window* FindWindowByHandle(HWND hwnd) {
    for (Window* window = state.windows; window != nullptr; window = window->next)
        if (window->hwnd == hwnd) return window;
    return nullptr;
}

Control* FindControlByHandle(Window& window, HWND hwnd) {
    for (Control& control : window.controls)
        if (control.hwnd == hwnd) return &control;
    return nullptr;
}

Control* FindControl(ControlRef ref) {
    for (Window* window = state.windows; window != nullptr; window = window->next) {
        if (window->description->identifier != ref.window) continue;
        for (Control& control : window->controls)
            if (control.unit->identifier == ref.unit) return &control;
    }
    return nullptr;
}

COLORREF ResolveColour(uint32_t colour) {
    return colour == kButtonFaceColour ? GetSysColor(COLOR_BTNFACE) : static_cast<COLORREF>(colour);
}

namespace {

// The working directory becomes the executable's folder. The path is taken
// in UTF-16: cut as ANSI bytes, a GBK character whose second byte is a
// backslash (誠 is D5 5C) would be cut in two, and a character outside the
// code page would not survive at all. A root folder keeps its backslash:
// "C:" alone would mean the drive's current folder.
void EnterExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;  // failed or cut short
    wchar_t* slash = nullptr;
    for (wchar_t* p = path; *p != L'\0'; ++p)
        if (*p == L'\\') slash = p;
    if (slash == nullptr) return;
    *slash = L'\0';
    if (slash == path + 2 && path[1] == L':') {
        slash[0] = L'\\';
        slash[1] = L'\0';
    }
    SetCurrentDirectoryW(path);
}

}  // namespace
}  // namespace detail

using detail::Runtime;

void InitRuntime(const StoredProgram* program) {
    detail::State& state = Runtime();
    detail::EnterExecutableFolder();
    state.guiThread = GetCurrentThreadId();
    if (program == nullptr || program->windows.empty()) FatalRuntimeError(kDescriptionsUnreadable, 0);
    state.program = program;
}

void SetExitRoutine(void (*routine)()) { Runtime().exitRoutine = routine; }

void LoadWindow(uint32_t windowId) {
    const detail::State& state = Runtime();
    const WindowDescription* found = nullptr;
    if (state.program != nullptr)
        for (const WindowDescription* window : state.program->windows)
            if (window->identifier == windowId) found = window;
    if (found == nullptr || !detail::BuildWindow(*found)) FatalRuntimeError(kStartWindowFailed, 0);
}

void RunMessageLoop() {
    detail::State& state = Runtime();
    state.loopStarted = true;
    if (state.windows == nullptr) return;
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
    state.program = nullptr;
    if (void (*const routine)() = state.exitRoutine) {
        state.exitRoutine = nullptr;
        routine();
    }
    state.bigIcon.reset();
    state.smallIcon.reset();
}

namespace {

// No exit routine, no EndProgram, no detaching of DLLs: nothing more of the
// process runs.
[[noreturn]] void EndAtOnce() {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
    ExitProcess(static_cast<UINT>(-1));  // not reached: the process ended with the call above
}

}  // namespace

void FatalRuntimeError(const char* message, int32_t code) {
    detail::State& state = Runtime();
    // At most one box. Out of memory, the box's own buttons, its paints and
    // whatever its modal loop dispatches can all fail again while it is up;
    // each box would open the next until the stack ran out.
    if (state.fatalErrorShown) EndAtOnce();
    state.fatalErrorShown = true;
    state.exitRoutine = nullptr;
    FixedText<kFatalErrorTextCapacity> text;  // composed without the heap, which may be what failed
    ComposeFatalErrorText(text, message, code);
    MessageBoxA(nullptr, text.c_str(), kFatalErrorTitle, MB_OK | MB_ICONHAND);
    EndProgram();
    ExitProcess(static_cast<UINT>(-1));
}

void* Allocate(size_t bytes) {
    void* const block = detail::TakeBlock(bytes);
    if (block == nullptr) {
        FixedText<64> message;
        ComposeAllocationFailedMessage(message, bytes);
        FatalRuntimeError(message.c_str(), 0);
    }
    return block;
}

void* TryAllocate(size_t bytes) { return detail::TakeBlock(bytes); }

void Free(void* block) {
    if (block != nullptr) detail::GiveBackBlock(block);
}

void ResetFloatingPoint() {
    const unsigned short controlWord = 0x037F;
    __asm__ __volatile__("fninit\n\tfldcw %0" : : "m"(controlWord));
}

}  // namespace runtime
