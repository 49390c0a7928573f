// The global hotkey service in a child process of its own (it is one per
// process): where its messages go, and what a key held elsewhere leaves.

#include <string>

#include "child_process.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

// The label hears of a hotkey of ours before the window's own procedure
// sees the message, which goes on unchanged; other identifiers go straight
// on; the label's feedback from any sender is the same event. With F5 held
// by another process, the registration of F5 fails and uses up 33001, and
// F6 still arrives as 33002.
TEST(HotkeyTest, TellsTheLabelFirstAndLeavesAKeyHeldElsewhereAlone) {
    const std::string common =
        "WM_HOTKEY 33001: feedback 33001 0, window hotkey 33001\n"
        "WM_HOTKEY 33000: window hotkey 33000\n"
        "WM_HOTKEY 33003: window hotkey 33003\n"
        "feedback from elsewhere: feedback 33002 7\n";
    const struct {
        const char* name;
        bool f5HeldElsewhere;
        std::string output;
    } cases[] = {
        {"both keys free", false,
         "window up\nF5 33001, F6 33002\n" + common +
             "F5 pressed: feedback 33001 0, window hotkey 33001\n"
             "F6 pressed: feedback 33002 0, window hotkey 33002\n"},
        {"F5 held by another process", true,
         "window up\nF5 0, F6 33002\n" + common +
             "F5 pressed: nothing\n"
             "F6 pressed: feedback 33002 0, window hotkey 33002\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kHeldHere = 1;
        if (c.f5HeldElsewhere) {
            ASSERT_TRUE(RegisterHotKey(nullptr, kHeldHere, 0, VK_F5));
        }
        Child child("hotkeys");
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.WaitForExit(), 0u);
        EXPECT_EQ(child.Output(), c.output);
        if (c.f5HeldElsewhere) UnregisterHotKey(nullptr, kHeldHere);
        DrainQueue();  // the F5 that came here instead
    }
}

}  // namespace
}  // namespace win32_tests
