#pragma once
// The runtime's own bookkeeping, shared by its source files only.

#include <windows.h>

#include "runtime/timer_control.h"
#include "runtime/win32/handles.h"
#include "runtime/heap.h"
#include "runtime/win32/runtime.h"
#include "runtime/window_description.h"

namespace runtime::detail {

struct Window;

// SetTimer and KillTimer on the timer control's own window.
class Win32TimerCalls final : public TimerCalls {
public:
    HWND hwnd = nullptr;
    void SetSystemTimer(int32_t period) override { ::SetTimer(hwnd, kTimerId, static_cast<UINT>(period), nullptr); }
    void KillSystemTimer() override { ::KillTimer(hwnd, kTimerId); }
};

// One control of a built window.
struct Control {
    Window* window = nullptr;
    const UnitDescription* unit = nullptr;
    size_t listPosition = 0;
    HWND hwnd = nullptr;
    BoundEvents events;
    OwnedText tag;
    OwnedText caption;  // Label: the text it paints
    Win32TimerCalls timerCalls;  // Timer only
    TimerControl timer{timerCalls};
};

// One built window and its controls, in list order (position 1 first).
struct Window {
    const WindowDescription* description = nullptr;
    HWND hwnd = nullptr;
    BoundEvents events;
    OwnedText tag;
    HeapArray<Control> controls;
    HWND rememberedFocus = nullptr;
    Brush editBrush;  // the edit boxes' background, if not white
    // Set once the build has succeeded: from then on the window's list owns
    // the record and its destruction frees it. Before, the builder does.
    bool listed = false;
    Window* next = nullptr;
};

struct State {
    DWORD guiThread = 0;
    const StoredProgram* program = nullptr;
    void (*exitRoutine)() = nullptr;
    bool loopStarted = false;
    bool ending = false;
    bool eventsSuspended = false;
    bool fatalErrorShown = false;  // the one fatal error box is up
    int lastQuitCode = 0;
    Window* windows = nullptr;  // the built windows, newest first
    Icon bigIcon;
    Icon smallIcon;
};

State& Runtime();

// Runs the handler bound to an event, unless delivery is suspended.
void RaiseEvent(const HandlerEntry* handler, int32_t first = 0, int32_t second = 0);

Window* FindWindowByHandle(HWND hwnd);
Control* FindControl(ControlRef ref);
Control* FindControlByHandle(Window& window, HWND hwnd);

// 0xFF000000 stands for the button face, taken now.
COLORREF ResolveColour(uint32_t colour);

// Window building (window_builder.cpp) and controls (controls.cpp).
bool BuildWindow(const WindowDescription& description);
bool CreateControl(Window& window, Control& control, int childId);
bool RegisterRuntimeClass(HINSTANCE instance, const char* name, WNDPROC procedure, UINT style, bool arrowCursor);
void RegisterControlClasses(HINSTANCE instance);
bool OfferKeyboardMessage(const MSG& msg);
// The window has the focus: it hands it to the control it remembers, or
// else to the first one in Tab order.
void PassFocusOn(Window& window);
void WriteLabelCaption(Control& label, const char* text);
void PaintLabel(const Control& label, HDC dc);

// The record that WM_NCCREATE's creation parameters carry, or null when
// someone else created a window of the runtime's class without one.
template <typename Record>
Record* RecordFromCreateParams(LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    return create != nullptr ? static_cast<Record*>(create->lpCreateParams) : nullptr;
}

}  // namespace runtime::detail
