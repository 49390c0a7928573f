#pragma once
// The period rules of the runtime's timer control, kept free of Windows so
// that the order of its system calls can be proven natively.

#include <cstdint>

namespace runtime {

// The two system calls of a timer control, bound to its own window and
// timer identifier by the implementation (SetTimer / KillTimer on Win32).
// Never deleted through this interface, so its destructor is not virtual.
class TimerCalls {
public:
    virtual void SetSystemTimer(int32_t period) = 0;
    virtual void KillSystemTimer() = 0;

protected:
    TimerCalls() = default;
    ~TimerCalls() = default;
    TimerCalls(const TimerCalls&) = default;
    TimerCalls& operator=(const TimerCalls&) = default;
};

class TimerControl {
public:
    explicit TimerControl(TimerCalls& calls) : calls_(calls) {}
    TimerControl(const TimerControl&) = delete;
    TimerControl& operator=(const TimerControl&) = delete;

    // A negative period is stored as 0; writing the current period changes
    // nothing, so a running timer keeps its rhythm. Otherwise a set timer is
    // killed, and a period above 0 sets a new one. The timer counts as set
    // whatever SetTimer returned, so the next change kills it first.
    void WritePeriod(int32_t period);

    // The window of the control is going away: a set timer is killed.
    void Destroy();

    int32_t Period() const { return period_; }
    bool IsSet() const { return set_; }

private:
    TimerCalls& calls_;
    int32_t period_ = 0;
    bool set_ = false;
};

}  // namespace runtime
