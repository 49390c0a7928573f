#pragma once
// The operations through which the clicker reaches the window's controls,
// the cursor and the system's input stream. The program implements them on
// its GUI runtime and Windows; tests implement them with a recording fake.

#include <cstdint>

namespace clicker {

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Flags of the system's mouse_event, as the clicker passes them.
inline constexpr uint32_t kMouseLeftDown = 0x0002;
inline constexpr uint32_t kMouseLeftUp = 0x0004;
inline constexpr uint32_t kMouseRightDown = 0x0008;
inline constexpr uint32_t kMouseRightUp = 0x0010;

// Never owned or deleted through this interface: its destructor is not
// virtual, so an implementation with nothing to release stays trivially
// destructible.
class ClickerPort {
public:

    // Caption of the status label: the label keeps a copy.
    virtual void WriteStatusCaption(const char* text) = 0;
    // Text of the delay box: a new zero-terminated copy that the caller
    // releases with FreeText, or null for an empty text.
    virtual char* ReadDelayText() = 0;
    virtual void FreeText(char* text) = 0;
    // Period of the clicking timer, in milliseconds. The timer stores a
    // negative period as 0 and ignores a write of the period it has.
    virtual void WriteTimerPeriod(int32_t period) = 0;

    // The system's GetCursorPos, SetCursorPos and mouse_event.
    virtual bool GetCursorPos(ScreenPoint& point) = 0;
    virtual void SetCursorPos(int32_t x, int32_t y) = 0;
    virtual void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, uint32_t data, uintptr_t extraInfo) = 0;

protected:
    constexpr ClickerPort() = default;
    ~ClickerPort() = default;
    ClickerPort(const ClickerPort&) = default;
    ClickerPort& operator=(const ClickerPort&) = default;
};

}  // namespace clicker
