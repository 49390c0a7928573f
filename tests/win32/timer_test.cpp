// The timer control against the system's real SetTimer and KillTimer:
// periods written through the runtime, ticks counted by the bound handler.
// Waits only ever bound how long a tick may take to come; a tick that must
// not come is given a fixed chance to come instead.

#include <algorithm>

#include "window_fixture.h"

namespace win32_tests {
namespace {

constexpr int32_t kPeriod = runtime::kFirstTypeProperty;
constexpr DWORD kChanceToTick = 200;  // 25 periods of 8 ms

int Ticks() { return static_cast<int>(std::count(HandlerLog().begin(), HandlerLog().end(), "tick")); }

class TimerTest : public MainWindowTest {
protected:
    static runtime::ControlRef Timer() { return Ref(ui::kTimerUnit); }
    static HWND TimerWindow() { return Unit(ui::kTimerUnit); }

    // Ticks already queued before a stop are no evidence either way.
    static void ForgetTicks() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        }
        HandlerLog().clear();
    }
    static bool TicksCome(int count) {
        return PumpUntil([count] { return Ticks() >= count; });
    }
    static bool StaysQuiet() {
        ForgetTicks();
        PumpFor(kChanceToTick);
        return Ticks() == 0;
    }
};

TEST_F(TimerTest, TicksAtItsPeriodUntilZeroOrANegativePeriodStopsIt) {
    EXPECT_EQ(runtime::ReadIntProperty(Timer(), kPeriod), 0);
    EXPECT_TRUE(StaysQuiet()) << "ticks before any period was written";

    const int32_t stops[] = {0, -1};
    for (const int32_t stop : stops) {
        SCOPED_TRACE(stop);
        runtime::WriteIntProperty(Timer(), kPeriod, 8);
        EXPECT_EQ(runtime::ReadIntProperty(Timer(), kPeriod), 8);
        EXPECT_TRUE(TicksCome(3));
        runtime::WriteIntProperty(Timer(), kPeriod, stop);
        EXPECT_EQ(runtime::ReadIntProperty(Timer(), kPeriod), 0);
        EXPECT_TRUE(StaysQuiet());
    }
    runtime::WriteIntProperty(Timer(), kPeriod, -5);
    EXPECT_EQ(runtime::ReadIntProperty(Timer(), kPeriod), 0);
    EXPECT_TRUE(StaysQuiet());
}

// Writing the running period again must not touch the system timer. Pulling
// the system timer away first makes any new SetTimer show up as ticks.
TEST_F(TimerTest, WritingTheSamePeriodAgainLeavesTheSystemTimerAlone) {
    runtime::WriteIntProperty(Timer(), kPeriod, 8);
    ASSERT_TRUE(TicksCome(1));
    ASSERT_TRUE(KillTimer(TimerWindow(), runtime::kTimerId)) << "the timer is not set under the identifier 1000";
    runtime::WriteIntProperty(Timer(), kPeriod, 8);
    EXPECT_TRUE(StaysQuiet());
    // A different period does reach the system again.
    runtime::WriteIntProperty(Timer(), kPeriod, 9);
    EXPECT_TRUE(TicksCome(1));
}

// Right after the timer's window has handled WM_DESTROY it still exists, and
// a KillTimer there says whether the control left its system timer set.
HWND timerBeingDestroyed = nullptr;
BOOL timerStillSetAfterDestroy = FALSE;

LRESULT CALLBACK CheckTimerAfterDestroy(int code, WPARAM wParam, LPARAM lParam) {
    const CWPRETSTRUCT& call = *reinterpret_cast<CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call.message == WM_DESTROY && call.hwnd == timerBeingDestroyed)
        timerStillSetAfterDestroy = KillTimer(call.hwnd, runtime::kTimerId);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(TimerTest, ClosingTheWindowKillsTheTimerAndEndsTheTicks) {
    runtime::WriteIntProperty(Timer(), kPeriod, 8);
    ASSERT_TRUE(TicksCome(2));
    timerBeingDestroyed = TimerWindow();
    timerStillSetAfterDestroy = TRUE;
    const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, CheckTimerAfterDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    DestroyWindow(window_);
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(timerStillSetAfterDestroy);
    EXPECT_FALSE(IsWindow(timerBeingDestroyed));
    EXPECT_TRUE(StaysQuiet());
    EXPECT_EQ(runtime::LookupHandle(Timer()), 0u);
}

TEST_F(TimerTest, EachTimerMessageRunsTheHandlerOnceWhateverItsIdentifier) {
    for (const WPARAM id : {WPARAM{runtime::kTimerId}, WPARAM{7}}) {
        SCOPED_TRACE(id);
        HandlerLog().clear();
        SendMessageA(TimerWindow(), WM_TIMER, id, 0);
        EXPECT_TRUE(SameSequence({"tick"}, HandlerLog()));
    }
    // The period stays 0: a message is no period.
    EXPECT_EQ(runtime::ReadIntProperty(Timer(), kPeriod), 0);
}

}  // namespace
}  // namespace win32_tests
