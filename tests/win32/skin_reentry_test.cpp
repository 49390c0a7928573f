// A handler run from inside the skin's procedure for a control ends the
// skin's record of it: the checked heap would report any later use of the
// freed record, and the control must end up as it now stands, skinned or
// not, on the screen too.

#include <string>

#include "child_process.h"
#include "runtime/win32/checked_heap.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

TEST(SkinReentryTest, AHandlerThatEndsTheRecordOfTheControlItRunsForLeavesNoUseOfItBehind) {
    const struct {
        const char* mode;
        const char* after;
    } cases[] = {
        // The click handler destroys the window, and with it the button.
        {"click-destroys-window", "window gone"},
        // The click handler switches the skin off, or off and on again: a
        // new record takes the button over.
        {"click-switches-skin-off", "own procedure, own look"},
        {"click-switches-skin-anew", "skinned, skinned look"},
        // The window, told that the delay box took the focus, switches the
        // skin off: the box's frame is not painted over afterwards.
        {"box-focus-switches-skin-off", "own procedure, own look"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Child child(c.mode);
        ASSERT_TRUE(child.started());
        const DWORD code = child.WaitForExit();
        EXPECT_EQ(child.Output(), std::string("window up\n") + c.after + "\n");
        EXPECT_EQ(code, 0u) << (code == runtime::checked_heap::kMisuseExitCode ? "the checked heap saw freed memory used"
                                                                               : "");
    }
}

}  // namespace
}  // namespace win32_tests
