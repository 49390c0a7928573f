#include <gtest/gtest.h>

#include "clicker/hotkey_feedback.h"
#include "recording_port.h"

namespace {

using testing_support::CallLog;
using testing_support::RecordingPort;
using testing_support::SameCalls;

// The start identifier runs exactly a start, the stop one exactly a stop;
// the second argument is never read and nothing else does anything.
TEST(HotkeyFeedback, StartsOnTheStartKeyAndStopsOnTheStopKey) {
    const CallLog start = {"caption on", "read delay", "free delay", "SetTimer 100"};
    const CallLog stop = {"KillTimer", "caption off"};
    struct Case {
        int32_t first;
        int32_t second;
        CallLog calls;
    };
    const Case cases[] = {
        {33001, 0, start},
        {33001, 12345, start},
        {33002, 0, stop},
        {33002, -1, stop},
        {33000, 0, {}},
        {33003, 0, {}},
        {0, 33001, {}},
        {-33001, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        RecordingPort port;
        port.delayText = "100";
        if (c.first == 33002) {  // clicking, so that a stop has a timer to kill
            clicker::StartClicking(port);
            port.log.clear();
        }
        clicker::OnHotkeyFeedback(port, c.first, c.second);
        EXPECT_TRUE(SameCalls(c.calls, port.log));
    }
}

}  // namespace
