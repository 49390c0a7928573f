#include <gtest/gtest.h>

#include "recording_platform.h"

namespace {

using testing_support::CallLog;
using testing_support::RecordingPlatform;
using testing_support::SameCalls;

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
        RecordingPlatform platform;
        for (int32_t period : c.writes) platform.WriteTimerPeriod(period);
        EXPECT_TRUE(SameCalls(c.calls, platform.log));
        EXPECT_EQ(platform.timer().Period(), c.period);
        EXPECT_EQ(platform.timer().IsSet(), c.set);
    }
}

// A timer that failed to set still counts as set, so the next change kills
// it first; destroying the control kills a set timer once.
TEST(TimerControl, CountsAFailedSetAsSetAndKillsOnDestroy) {
    struct FailingCalls : platform::TimerCalls {
        CallLog log;
        void SetSystemTimer(int32_t) override { log.push_back("SetTimer (fails)"); }
        void KillSystemTimer() override { log.push_back("KillTimer"); }
    } calls;
    platform::TimerControl timer(calls);
    timer.WritePeriod(10);
    EXPECT_TRUE(timer.IsSet());
    timer.WritePeriod(20);
    timer.Destroy();
    timer.Destroy();
    EXPECT_TRUE(SameCalls({"SetTimer (fails)", "KillTimer", "SetTimer (fails)", "KillTimer"}, calls.log));
}

}  // namespace
