#include "ui/main_window_bindings.h"

#include "clicker/clicker_controller.h"
#include "platform/win32_clicker_platform.h"
#include "ui/main_window_description.h"

namespace ui {
namespace {

platform::Win32ClickerPlatform& Clicker() {
    static platform::Win32ClickerPlatform clicker({kMainWindowId, kStatusLabelUnit}, {kMainWindowId, kDelayBoxUnit},
                                                  {kMainWindowId, kTimerUnit});
    return clicker;
}

void StartClicking() { clicker::StartClicking(Clicker()); }
void StopClicking() { clicker::StopClicking(Clicker()); }
void ClickTick() { clicker::ClickTick(Clicker()); }

// The label's feedback channel carries the global hotkeys' identifiers;
// they are not registered yet, so nothing arrives here for now.
void OnHotkeyFeedback(int32_t /*first*/, int32_t /*second*/) {}

constexpr runtime::HandlerEntry kHandlers[] = {
    {HandlerName::kOnWindowCreated, OnWindowCreated, nullptr},
    {HandlerName::kClickTick, ClickTick, nullptr},
    {HandlerName::kOnHotkeyFeedback, nullptr, OnHotkeyFeedback},
    {HandlerName::kStopClicking, StopClicking, nullptr},
    {HandlerName::kStartClicking, StartClicking, nullptr},
};

}  // namespace

std::span<const runtime::HandlerEntry> MainWindowHandlers() { return kHandlers; }

void OnWindowCreated() {
    // 1. The control skin, style 1: the buttons and the delay box take its
    //    look before the window is first shown. (Not built yet.)
    // 2. The global hotkeys F5 and F6. (Not built yet.)
}

}  // namespace ui
