#pragma once
// The global hotkeys as the clicker sees them: F5 starts, F6 stops. They
// are registered in this order, so that they get the first two identifiers
// of the process, whether or not the other registration succeeds.

#include <cstdint>

#include "clicker/clicker_port.h"

namespace clicker {

inline constexpr int32_t kNoModifier = 0;
inline constexpr int32_t kStartKey = 116;  // F5
inline constexpr int32_t kStopKey = 117;   // F6
inline constexpr int32_t kStartHotkeyId = 33001;
inline constexpr int32_t kStopHotkeyId = 33002;

// A hotkey's identifier arrived (first; second is not read): the start one
// starts and the stop one stops, as the buttons do. Anything else does
// nothing.
void OnHotkeyFeedback(ClickerPort& port, int32_t first, int32_t second);

}  // namespace clicker
