#pragma once
// The GTK side's own bookkeeping, shared by its source files only.

#include <gtk/gtk.h>

#include "runtime/heap.h"
#include "runtime/runtime.h"
#include "runtime/timer_control.h"
#include "runtime/window_description.h"

namespace runtime::detail {

struct Control;
struct Window;

// A timer control's clock: a timerfd on CLOCK_MONOTONIC that the main loop
// watches. Its ticks keep an absolute grid from the moment it was set; a
// wake-up after several expirations raises one event, never a burst.
class TimerfdCalls final : public TimerCalls {
public:
    bool Open(Control& owner);  // false when the system gives no timer
    void Close();
    void SetSystemTimer(int32_t period) override;
    void KillSystemTimer() override;

private:
    static gboolean OnExpired(gint fd, GIOCondition condition, gpointer control);

    int fd_ = -1;
    guint source_ = 0;
};

// One control of a built window. Labels, edit boxes and buttons are
// widgets; a timer has none (its handle is 0), only its clock.
struct Control {
    Window* window = nullptr;
    const UnitDescription* unit = nullptr;
    size_t listPosition = 0;
    GtkWidget* widget = nullptr;  // owned by the window's content
    struct {
        int x, y, width, height;
    } rect = {};  // in the window's client area
    BoundEvents events;
    OwnedText tag;
    OwnedText caption;  // Label: the text it shows
    TimerfdCalls timerCalls;  // Timer only
    TimerControl timer{timerCalls};
};

// One built window and its controls, in list order (position 1 first).
struct Window {
    const WindowDescription* description = nullptr;
    GtkWidget* widget = nullptr;   // the GtkWindow
    GtkWidget* content = nullptr;  // the controls' parent, sized as the client area
    BoundEvents events;
    OwnedText tag;
    HeapArray<Control> controls;
    bool listed = false;  // in the runtime's list, which then frees it
    Window* next = nullptr;
};

struct State {
    const StoredProgram* program = nullptr;
    void (*exitRoutine)() = nullptr;
    bool loopStarted = false;
    bool loopEnded = false;
    bool ending = false;
    bool eventsSuspended = false;
    int quitCode = 0;
    Window* windows = nullptr;  // the built windows, newest first
};

State& Runtime();

// Runs the handler bound to an event, unless delivery is suspended.
void RaiseEvent(const HandlerEntry* handler, int32_t first = 0, int32_t second = 0);

Control* FindControl(ControlRef ref);
Control* FindControlByWidget(GtkWidget* widget);

// A unit's widget name, "u" and its identifier in hexadecimal: what the
// description's style sheet selects it by.
struct WidgetName {
    char text[12];
};
WidgetName UnitWidgetName(uint32_t identifier);

// Window building (window_builder.cpp), controls (controls.cpp), keyboard
// rules (window_keyboard.cpp).
bool BuildWindow(const WindowDescription& description);
bool CreateControl(Window& window, Control& control);
void WriteLabelCaption(Control& label, const char* text);
void AttachKeyboardRules(Window& window);
// The window has just been shown: the focus goes to the first control in
// Tab order.
void GiveInitialFocus(Window& window);

// The window is gone: its timers stop, its record goes, and the last
// window of the program ends the loop.
void AfterDestroy(Window* window);

// The runtime's fixed style sheet: sizes that let every control sit at its
// described rectangle, the font, the button face. Added once.
void AddBaseStyle();
// The style of one window's description: its background and its labels'
// colours, by the widgets' names.
void AddDescriptionStyle(const Window& window);

}  // namespace runtime::detail
