#pragma once
// Start, stop and the per-period click. The clicker keeps no state of its
// own: the timer's period decides whether clicks happen, the status label
// shows the last word of a start or stop.

#include <cstdint>

#include "clicker/clicker_port.h"

namespace clicker {

// "当前状态：开启" and "当前状态：关闭", GBK.
inline constexpr char StatusOnText[] = "当前状态：开启";
inline constexpr char StatusOffText[] = "当前状态：关闭";

inline constexpr int32_t kStopPeriod = 0;

// Click codes of ClickAt. The clicker itself only ever asks for kLeftClick.
enum ClickCode : int32_t {
    kLeftClick = 0,
    kLeftDoubleClick = 1,
    kRightClick = 2,
    kRightDoubleClick = 3,
};

// Shows the on text, turns the typed delay into a period and gives it to the
// timer. A delay that gives no clicks (period 0) ends with the off text, so
// the status line never claims clicking that does not happen.
void StartClicking(ClickerPort& port);

// Stops the timer and shows the off text.
void StopClicking(ClickerPort& port);

// One click at the cursor: x and y are read by two separate cursor reads.
// A failed read skips this tick's click rather than clicking at a made-up
// point.
void ClickTick(ClickerPort& port);

// Moves the cursor to (x, y) and presses and releases there. Unknown codes
// act as kLeftClick.
void ClickAt(ClickerPort& port, int32_t x, int32_t y, int32_t code = kLeftClick);

}  // namespace clicker
