#include "platform/win32_clicker_port.h"

#include <windows.h>

namespace platform {

void Win32ClickerPort::WriteStatusCaption(const char* text) {
    runtime::WriteTextProperty(status_, runtime::kFirstTypeProperty, text);
}

char* Win32ClickerPort::ReadDelayText() { return runtime::ReadTextProperty(delayBox_, runtime::kFirstTypeProperty); }

void Win32ClickerPort::FreeText(char* text) { runtime::Free(text); }

void Win32ClickerPort::WriteTimerPeriod(int32_t period) {
    runtime::WriteIntProperty(timer_, runtime::kFirstTypeProperty, period);
}

bool Win32ClickerPort::GetCursorPos(clicker::ScreenPoint& point) {
    POINT cursor;
    if (!::GetCursorPos(&cursor)) return false;
    point = {cursor.x, cursor.y};
    return true;
}

void Win32ClickerPort::SetCursorPos(int32_t x, int32_t y) { ::SetCursorPos(x, y); }

void Win32ClickerPort::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, uint32_t data, uintptr_t extraInfo) {
    ::mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), data, extraInfo);
}

}  // namespace platform
