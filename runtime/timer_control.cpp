/*
 * Applies period changes to a timer control, killing any set system timer before setting a new
 * one.
 */
#include "runtime/timer_control.h"

namespace runtime {

void TimerControl::WritePeriod(int32_t period) {
    if (period < 0) period = 0;
    if (period == period_) return;
    period_ = period;
    if (set_) {
        // Killing first keeps at most one system timer set.
        calls_.KillSystemTimer();
        set_ = false;
    }
    if (period > 0) {
        calls_.SetSystemTimer(period);
        set_ = true;
    }
}

void TimerControl::Destroy() {
    if (set_) {
        calls_.KillSystemTimer();
        set_ = false;
    }
}

}  // namespace runtime
