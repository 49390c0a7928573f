#pragma once
// The clicker's operations on the runtime's controls and the system's
// cursor and input stream.

#include "clicker/clicker_port.h"
#include "runtime/win32/runtime.h"

namespace platform {

class Win32ClickerPort final : public clicker::ClickerPort {
public:
    constexpr Win32ClickerPort(runtime::ControlRef status, runtime::ControlRef delayBox, runtime::ControlRef timer)
        : status_(status), delayBox_(delayBox), timer_(timer) {}

    void WriteStatusCaption(const char* text) override;
    char* ReadDelayText() override;
    void FreeText(char* text) override;
    void WriteTimerPeriod(int32_t period) override;
    bool GetCursorPos(clicker::ScreenPoint& point) override;
    void SetCursorPos(int32_t x, int32_t y) override;
    void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, uint32_t data, uintptr_t extraInfo) override;

private:
    runtime::ControlRef status_;
    runtime::ControlRef delayBox_;
    runtime::ControlRef timer_;
};

}  // namespace platform
