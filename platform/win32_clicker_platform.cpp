#include "platform/win32_clicker_platform.h"

#include <windows.h>

#include "ui/window_description.h"

namespace platform {

void Win32ClickerPlatform::WriteStatusCaption(const char* text) {
    runtime::WriteTextProperty(status_, ui::kFirstTypeProperty, text);
}

char* Win32ClickerPlatform::ReadDelayText() { return runtime::ReadTextProperty(delayBox_, ui::kFirstTypeProperty); }

void Win32ClickerPlatform::FreeText(char* text) { runtime::Free(text); }

void Win32ClickerPlatform::WriteTimerPeriod(int32_t period) {
    runtime::WriteIntProperty(timer_, ui::kFirstTypeProperty, period);
}

bool Win32ClickerPlatform::GetCursorPos(ScreenPoint& point) {
    POINT cursor;
    if (!::GetCursorPos(&cursor)) return false;
    point = {cursor.x, cursor.y};
    return true;
}

void Win32ClickerPlatform::SetCursorPos(int32_t x, int32_t y) { ::SetCursorPos(x, y); }

void Win32ClickerPlatform::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, uint32_t data, uintptr_t extraInfo) {
    ::mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), data, extraInfo);
}

}  // namespace platform
