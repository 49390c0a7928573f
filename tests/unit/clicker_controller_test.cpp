#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "clicker/clicker_controller.h"
#include "recording_port.h"

namespace {

using testing_support::CallLog;
using testing_support::RecordingPort;
using testing_support::SameCalls;

// The delay as typed (GBK bytes), the period that a start writes, and
// whether clicking follows. A start that gives no clicks shows "off".
TEST(StartClicking, TurnsTheTypedDelayIntoAPeriod) {
    struct Case {
        const char* delay;
        int32_t periodWritten;
        bool clicks;
    };
    const Case cases[] = {
        {"100", 100, true},
        {"１００", 100, true},
        {"\xA1\xA1" "100", 100, true},
        {" 100", 100, true},
        {"\t100", 100, true},
        {"+100", 100, true},
        {"１．５ｅ２", 150, true},
        {"1e3", 1000, true},
        {"1E3", 1000, true},
        {"1d3", 1000, true},
        {"1D3", 1000, true},
        {"100ms", 100, true},
        {"100毫秒", 100, true},
        {"100,5", 100, true},
        {"99.99", 99, true},
        {"0.9", 0, false},
        {"", 0, false},
        {"abc", 0, false},
        {"-", 0, false},
        {".", 0, false},
        {"- 100", 0, false},
        {"0x64", 0, false},
        {"-100", -100, false},
        {"2147483647", 2147483647, true},
        {"2147483648", 0, false},
        {"4294967396", 0, false},  // 2^32 + 100 must not become 100 ms
        {"4294967297", 0, false},  // nor 1 ms
        {"1e19", 0, false},
        {"1e400", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("delay \"") + c.delay + '"');
        RecordingPort port;
        port.delayText = c.delay;
        clicker::StartClicking(port);
        EXPECT_EQ(port.lastPeriodWritten, c.periodWritten);
        EXPECT_EQ(port.timer().Period() > 0, c.clicks);
        EXPECT_EQ(port.caption, c.clicks ? clicker::StatusOnText : clicker::StatusOffText);
    }
}

// Every start and stop from each state the clicker can be in, with the
// calls it makes in order. "on 100" is reached by a start with delay 100.
TEST(ClickerController, MakesExactlyTheseCallsFromEachState) {
    enum class Event { kStart, kStop, kTick };
    struct Case {
        const char* name;
        std::optional<int32_t> runningPeriod;  // empty: off
        Event event;
        const char* delay;
        CallLog calls;
        const char* caption;
        int32_t period;
    };
    const Case cases[] = {
        {"off, start with P > 0", {}, Event::kStart, "100",
         {"caption on", "read delay", "free delay", "SetTimer 100"}, clicker::StatusOnText, 100},
        {"off, start with P = 0", {}, Event::kStart, "abc",
         {"caption on", "read delay", "free delay", "caption off"}, clicker::StatusOffText, 0},
        {"off, start with an empty box", {}, Event::kStart, "",
         {"caption on", "read delay", "caption off"}, clicker::StatusOffText, 0},
        {"on Q, start with P = Q", 100, Event::kStart, "100",
         {"caption on", "read delay", "free delay"}, clicker::StatusOnText, 100},
        {"on Q, start with P != Q", 100, Event::kStart, "250",
         {"caption on", "read delay", "free delay", "KillTimer", "SetTimer 250"}, clicker::StatusOnText, 250},
        {"on Q, start with P = 0", 100, Event::kStart, "-100",
         {"caption on", "read delay", "free delay", "KillTimer", "caption off"}, clicker::StatusOffText, 0},
        {"on Q, start with an empty box", 100, Event::kStart, "",
         {"caption on", "read delay", "KillTimer", "caption off"}, clicker::StatusOffText, 0},
        {"on Q, stop", 100, Event::kStop, "100", {"KillTimer", "caption off"}, clicker::StatusOffText, 0},
        {"off, stop", {}, Event::kStop, "100", {"caption off"}, clicker::StatusOffText, 0},
        {"on Q, periodic event", 100, Event::kTick, "100",
         {"GetCursorPos", "GetCursorPos", "SetCursorPos 5 6", "mouse_event 2 5 6 0 0", "mouse_event 4 5 6 0 0"},
         clicker::StatusOnText, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPort port;
        if (c.runningPeriod) {
            port.delayText = std::to_string(*c.runningPeriod);
            clicker::StartClicking(port);
            ASSERT_EQ(port.timer().Period(), *c.runningPeriod);
            port.log.clear();
        }
        port.delayText = c.delay;
        port.cursorReads = {{5, 6}, {5, 6}};
        switch (c.event) {
            case Event::kStart: clicker::StartClicking(port); break;
            case Event::kStop: clicker::StopClicking(port); break;
            case Event::kTick: clicker::ClickTick(port); break;
        }
        EXPECT_TRUE(SameCalls(c.calls, port.log));
        EXPECT_EQ(port.caption, c.caption);
        EXPECT_EQ(port.timer().Period(), c.period);
    }
}

TEST(ClickTick, TakesXFromTheFirstReadAndYFromTheSecond) {
    RecordingPort port;
    port.cursorReads = {{10, 20}, {30, 40}};  // the cursor moved between the reads
    clicker::ClickTick(port);
    EXPECT_TRUE(SameCalls({"GetCursorPos", "GetCursorPos", "SetCursorPos 10 40", "mouse_event 2 10 40 0 0",
                           "mouse_event 4 10 40 0 0"},
                          port.log));
}

TEST(ClickTick, SkipsTheClickWhenTheCursorCannotBeRead) {
    for (size_t goodReads : {0u, 1u}) {
        RecordingPort port;
        port.cursorReads.assign(goodReads, {1, 2});
        clicker::ClickTick(port);
        EXPECT_TRUE(SameCalls({"GetCursorPos", "GetCursorPos"}, port.log)) << goodReads << " good reads";
    }
}

TEST(ClickAt, PressesAndReleasesByCode) {
    struct Case {
        int32_t code;
        CallLog calls;
    };
    const CallLog left = {"SetCursorPos -3 7", "mouse_event 2 -3 7 0 0", "mouse_event 4 -3 7 0 0"};
    const Case cases[] = {
        {0, left},
        {1, {"SetCursorPos -3 7", "mouse_event 2 -3 7 0 0", "mouse_event 4 -3 7 0 0", "mouse_event 2 -3 7 0 0",
             "mouse_event 4 -3 7 0 0"}},
        {2, {"SetCursorPos -3 7", "mouse_event 8 -3 7 0 0", "mouse_event 16 -3 7 0 0"}},
        {3, {"SetCursorPos -3 7", "mouse_event 8 -3 7 0 0", "mouse_event 16 -3 7 0 0", "mouse_event 8 -3 7 0 0",
             "mouse_event 16 -3 7 0 0"}},
        {4, left},
        {-1, left},
    };
    for (const Case& c : cases) {
        RecordingPort port;
        clicker::ClickAt(port, -3, 7, c.code);
        EXPECT_TRUE(SameCalls(c.calls, port.log)) << "code " << c.code;
    }
}

TEST(StatusTexts, AreTheFourteenGbkBytes) {
    const unsigned char on[] = {0xB5, 0xB1, 0xC7, 0xB0, 0xD7, 0xB4, 0xCC, 0xAC, 0xA3, 0xBA, 0xBF, 0xAA, 0xC6, 0xF4, 0};
    const unsigned char off[] = {0xB5, 0xB1, 0xC7, 0xB0, 0xD7, 0xB4, 0xCC, 0xAC, 0xA3, 0xBA, 0xB9, 0xD8, 0xB1, 0xD5, 0};
    static_assert(sizeof(clicker::StatusOnText) == sizeof(on));
    static_assert(sizeof(clicker::StatusOffText) == sizeof(off));
    EXPECT_EQ(0, std::memcmp(clicker::StatusOnText, on, sizeof(on)));
    EXPECT_EQ(0, std::memcmp(clicker::StatusOffText, off, sizeof(off)));
}

}  // namespace
