#include "ui/main_window_bindings.h"

#include "clicker/clicker_controller.h"
#include "platform/win32_clicker_port.h"
#include "ui/main_window_description.h"

namespace ui {
namespace {

constinit platform::Win32ClickerPort port({kMainWindowId, kStatusLabelUnit}, {kMainWindowId, kDelayBoxUnit},
                                          {kMainWindowId, kTimerUnit});

void StartClicking() { clicker::StartClicking(port); }
void StopClicking() { clicker::StopClicking(port); }
void ClickTick() { clicker::ClickTick(port); }

// The label's feedback channel carries the global hotkeys' identifiers;
// they are not registered yet, so nothing arrives here for now.
void OnHotkeyFeedback(int32_t /*first*/, int32_t /*second*/) {}

constexpr runtime::HandlerEntry kHandlers[] = {
    {kOnWindowCreated, OnWindowCreated, nullptr},
    {kClickTick, ClickTick, nullptr},
    {kOnHotkeyFeedback, nullptr, OnHotkeyFeedback},
    {kStopClicking, StopClicking, nullptr},
    {kStartClicking, StartClicking, nullptr},
};

constexpr const runtime::WindowDescription* kWindows[] = {&kMainWindow};

constinit const runtime::StoredProgram kProgram = {kWindows, kHandlers};

}  // namespace

const runtime::StoredProgram& MainWindowProgram() { return kProgram; }

void OnWindowCreated() {
    // 1. The control skin, style 1: the buttons and the delay box take its
    //    look before the window is first shown. (Not built yet.)
    // 2. The global hotkeys F5 and F6. (Not built yet.)
}

}  // namespace ui
