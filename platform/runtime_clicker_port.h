#pragma once
// The clicker's operations: the status label, the delay box and the timer
// through the GUI runtime's controls, the cursor and the input stream
// through the platform's own calls (win32_port.cpp, x11_port.cpp). The
// delay text reaches the clicker in GBK on both.

#include "clicker/clicker_port.h"
#include "runtime/runtime.h"

namespace platform {

class RuntimeClickerPort final : public clicker::ClickerPort {
public:
    constexpr RuntimeClickerPort(runtime::ControlRef status, runtime::ControlRef delayBox, runtime::ControlRef timer)
        : status_(status), delayBox_(delayBox), timer_(timer) {}

    void WriteStatusCaption(const char* text) override;
    void FreeText(char* text) override;
    void WriteTimerPeriod(int32_t period) override;
    // One file per platform.
    char* ReadDelayText() override;
    bool GetCursorPos(clicker::ScreenPoint& point) override;
    void SetCursorPos(int32_t x, int32_t y) override;
    void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, uint32_t data, uintptr_t extraInfo) override;

private:
    runtime::ControlRef status_;
    runtime::ControlRef delayBox_;
    runtime::ControlRef timer_;
};

}  // namespace platform
