#include "ui/main_window_bindings.h"

#include "clicker/clicker_controller.h"
#include "clicker/hotkey_feedback.h"
#include "platform/runtime_clicker_port.h"
#include "runtime/runtime.h"
#include "ui/main_window_description.h"

namespace ui {
namespace {

constexpr int32_t kSkinStyle = 1;

constinit platform::RuntimeClickerPort port({kMainWindowId, kStatusLabelUnit}, {kMainWindowId, kDelayBoxUnit},
                                            {kMainWindowId, kTimerUnit});

void StartClicking() { clicker::StartClicking(port); }
void StopClicking() { clicker::StopClicking(port); }
void ClickTick() { clicker::ClickTick(port); }

// The status label's feedback event carries the global hotkeys.
void OnHotkeyFeedback(int32_t first, int32_t second) { clicker::OnHotkeyFeedback(port, first, second); }

// F5 and then F6, without modifiers, for MainWindow, told to the status
// label. The handles are looked up afresh for each, and a key that another
// program holds is silently absent.
void RegisterHotkeys() {
    for (const int32_t key : {clicker::kStartKey, clicker::kStopKey}) {
        const runtime::WindowHandle window = runtime::LookupHandle({kMainWindowId, kWindowUnit});
        const runtime::WindowHandle label = runtime::LookupHandle({kMainWindowId, kStatusLabelUnit});
        runtime::RegisterGlobalHotkey(window, label, clicker::kNoModifier, key);
    }
}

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

// Before the window is first shown: the buttons and the delay box are never
// seen without the skin. Its result is of no use here.
void OnWindowCreated() {
    runtime::SetSkinStyle(kSkinStyle);
    RegisterHotkeys();
}

}  // namespace ui
