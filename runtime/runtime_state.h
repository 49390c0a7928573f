#pragma once
// The runtime's own bookkeeping, shared by its source files only.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/timer_control.h"
#include "runtime/runtime.h"
#include "ui/window_description.h"

namespace runtime::detail {

struct Window;

// SetTimer and KillTimer on the timer control's own window.
class Win32TimerCalls final : public platform::TimerCalls {
public:
    HWND hwnd = nullptr;
    void SetSystemTimer(int32_t period) override { ::SetTimer(hwnd, kTimerId, static_cast<UINT>(period), nullptr); }
    void KillSystemTimer() override { ::KillTimer(hwnd, kTimerId); }
};

struct TimerState {
    Win32TimerCalls calls;
    platform::TimerControl control{calls};
};

// One control of a built window.
struct Control {
    Window* window = nullptr;
    const ui::UnitDescription* unit = nullptr;
    size_t listPosition = 0;
    HWND hwnd = nullptr;
    std::string tag;
    std::string caption;                // Label: the text it paints
    std::unique_ptr<TimerState> timer;  // Timer only
};

// One built window and its controls, in list order (position 1 first).
struct Window {
    const ui::WindowDescription* description = nullptr;
    HWND hwnd = nullptr;
    std::string tag;
    std::vector<std::unique_ptr<Control>> controls;
    HWND rememberedFocus = nullptr;
    HBRUSH editBrush = nullptr;  // the edit boxes' background, if not white
};

struct BoundEvent {
    uint32_t window;
    uint32_t unit;
    ui::Event event;
    PlainHandler plain;
    FeedbackHandler feedback;
};

struct State {
    HANDLE heap = nullptr;
    DWORD guiThread = 0;
    const StoredProgram* program = nullptr;
    std::vector<BoundEvent> bindings;
    void (*exitRoutine)() = nullptr;
    bool loopStarted = false;
    bool ending = false;
    bool eventsSuspended = false;
    int lastQuitCode = 0;
    std::vector<std::unique_ptr<Window>> windows;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
};

State& Runtime();

void RaiseEvent(uint32_t window, uint32_t unit, ui::Event event, int32_t first = 0, int32_t second = 0);

Window* FindWindowByHandle(HWND hwnd);
Control* FindControl(ControlRef ref);
Control* FindControlByHandle(Window& window, HWND hwnd);

// 0xFF000000 stands for the button face, taken now.
COLORREF ResolveColour(uint32_t colour);

// Window building (window_builder.cpp) and controls (controls.cpp).
bool BuildWindow(const ui::WindowDescription& description);
bool CreateControl(Window& window, Control& control, int childId);
bool RegisterRuntimeClass(HINSTANCE instance, const char* name, WNDPROC procedure, UINT style, bool arrowCursor);
void RegisterControlClasses(HINSTANCE instance);
bool OfferKeyboardMessage(const MSG& msg);
void WriteLabelCaption(Control& label, const char* text);
void PaintLabel(const Control& label, HDC dc);

}  // namespace runtime::detail
