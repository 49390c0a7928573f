#include "clicker/clicker_controller.h"

#include "clicker/delay_conversion.h"

namespace clicker {

void StartClicking(platform::ClickerPlatform& platform) {
    platform.WriteStatusCaption(StatusOnText);
    char* const text = platform.ReadDelayText();
    const double number = TextToNumber(text != nullptr ? text : "");
    if (text != nullptr) platform.FreeText(text);
    const int32_t period = TruncateToPeriod(number);
    platform.WriteTimerPeriod(period);
    // The timer stores a negative period as 0: either way nothing clicks.
    if (period <= 0) platform.WriteStatusCaption(StatusOffText);
}

void StopClicking(platform::ClickerPlatform& platform) {
    platform.WriteTimerPeriod(kStopPeriod);
    platform.WriteStatusCaption(StatusOffText);
}

void ClickTick(platform::ClickerPlatform& platform) {
    platform::ScreenPoint first;
    platform::ScreenPoint second;
    const bool gotX = platform.GetCursorPos(first);
    const bool gotY = platform.GetCursorPos(second);
    if (!gotX || !gotY) return;
    ClickAt(platform, first.x, second.y);
}

void ClickAt(platform::ClickerPlatform& platform, int32_t x, int32_t y, int32_t code) {
    const bool right = code == kRightClick || code == kRightDoubleClick;
    const int presses = (code == kLeftDoubleClick || code == kRightDoubleClick) ? 2 : 1;
    const uint32_t down = right ? platform::kMouseRightDown : platform::kMouseLeftDown;
    const uint32_t up = right ? platform::kMouseRightUp : platform::kMouseLeftUp;

    platform.SetCursorPos(x, y);
    for (int i = 0; i < presses; ++i) {
        platform.MouseEvent(down, x, y, 0, 0);
        platform.MouseEvent(up, x, y, 0, 0);
    }
}

}  // namespace clicker
