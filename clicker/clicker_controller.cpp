#include "clicker/clicker_controller.h"

#include "clicker/delay_conversion.h"

namespace clicker {

void StartClicking(ClickerPort& port) {
    port.WriteStatusCaption(StatusOnText);
    char* const text = port.ReadDelayText();
    const double number = TextToNumber(text != nullptr ? text : "");
    if (text != nullptr) port.FreeText(text);
    const int32_t period = TruncateToPeriod(number);
    port.WriteTimerPeriod(period);
    // The timer stores a negative period as 0: either way nothing clicks.
    if (period <= 0) port.WriteStatusCaption(StatusOffText);
}

void StopClicking(ClickerPort& port) {
    port.WriteTimerPeriod(kStopPeriod);
    port.WriteStatusCaption(StatusOffText);
}

void ClickTick(ClickerPort& port) {
    ScreenPoint first;
    ScreenPoint second;
    const bool gotX = port.GetCursorPos(first);
    const bool gotY = port.GetCursorPos(second);
    if (!gotX || !gotY) return;
    ClickAt(port, first.x, second.y);
}

void ClickAt(ClickerPort& port, int32_t x, int32_t y, int32_t code) {
    const bool right = code == kRightClick || code == kRightDoubleClick;
    const int presses = (code == kLeftDoubleClick || code == kRightDoubleClick) ? 2 : 1;
    const uint32_t down = right ? kMouseRightDown : kMouseLeftDown;
    const uint32_t up = right ? kMouseRightUp : kMouseLeftUp;

    port.SetCursorPos(x, y);
    for (int i = 0; i < presses; ++i) {
        port.MouseEvent(down, x, y, 0, 0);
        port.MouseEvent(up, x, y, 0, 0);
    }
}

}  // namespace clicker
