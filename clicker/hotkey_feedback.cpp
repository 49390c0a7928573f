#include "clicker/hotkey_feedback.h"

#include "clicker/clicker_controller.h"

namespace clicker {

void OnHotkeyFeedback(ClickerPort& port, int32_t first, int32_t /*second*/) {
    if (first == kStartHotkeyId) StartClicking(port);
    // A test of its own, not an alternative to the first.
    if (first == kStopHotkeyId) StopClicking(port);
}

}  // namespace clicker
