#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/timer_control.h"

namespace {

using CallLog = std::vector<std::string>;

// The system calls of one timer control, as lines.
struct RecordingCalls final : runtime::TimerCalls {
    CallLog log;
    void SetSystemTimer(int32_t period) override { log.push_back("SetTimer " + std::to_string(period)); }
    void KillSystemTimer() override { log.push_back("KillTimer"); }
};

// Each row writes a series of periods to a fresh timer control and names
// the system calls that the whole series makes.
TEST(TimerControl, CallsTheSystemOnlyWhenThePeriodChanges) {
    struct Case {
        const char* name;
        std::vector<int32_t> writes;
        CallLog calls;
        int32_t period;
        bool set;
    };
    const Case cases[] = {
        {"first positive period sets", {100}, {"SetTimer 100"}, 100, true},
        {"zero on a fresh timer does nothing", {0}, {}, 0, false},
        {"negative is stored as zero", {-5}, {}, 0, false},
        {"same period keeps the rhythm", {100, 100}, {"SetTimer 100"}, 100, true},
        {"new period kills first", {100, 250}, {"SetTimer 100", "KillTimer", "SetTimer 250"}, 250, true},
        {"zero kills", {100, 0}, {"SetTimer 100", "KillTimer"}, 0, false},
        {"negative kills like zero", {100, -1}, {"SetTimer 100", "KillTimer"}, 0, false},
        {"negative after zero does nothing", {100, 0, -7}, {"SetTimer 100", "KillTimer"}, 0, false},
        {"restart after stop", {100, 0, 100}, {"SetTimer 100", "KillTimer", "SetTimer 100"}, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCalls calls;
        runtime::TimerControl timer(calls);
        for (int32_t period : c.writes) timer.WritePeriod(period);
        EXPECT_EQ(calls.log, c.calls);
        EXPECT_EQ(timer.Period(), c.period);
        EXPECT_EQ(timer.IsSet(), c.set);
    }
}

// SetTimer's result never reaches the control: a timer that failed to set
// counts as set, so the next change kills it first. Destroying the control
// kills a set timer once.
TEST(TimerControl, CountsEverySetAsSetAndKillsOnDestroy) {
    RecordingCalls calls;
    runtime::TimerControl timer(calls);
    timer.WritePeriod(10);
    EXPECT_TRUE(timer.IsSet());
    timer.WritePeriod(20);
    timer.Destroy();
    timer.Destroy();
    EXPECT_EQ(calls.log, (CallLog{"SetTimer 10", "KillTimer", "SetTimer 20", "KillTimer"}));
}

}  // namespace
