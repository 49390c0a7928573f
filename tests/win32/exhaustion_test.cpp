// Out of memory around the fatal error box (exhaustion_children.cpp): one
// box, always, with classic buttons where the skin had no memory to take
// them over; the program's handlers go on running while it is up, and the
// second fatal error that one of them meets inside it ends the process at
// once. Every way ends with -1 and without the exit routine.

#include <string>

#include "child_process.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

TEST(ExhaustionTest, ShowsOneFatalBoxAndEndsWithMinusOneWhereverMemoryRunsOut) {
    const struct {
        const char* mode;
        const char* output;
    } cases[] = {
        // Every allocation fails from before the error on: the skin takes
        // over nothing, and F5's handler, the first to allocate inside the
        // box, meets a second fatal error.
        {"exhausted-before-the-error",
         "window up\nbox, its OK button classic\nbox painted\nlong caption painted\nhandler feedback 33001 0\n"},
        // The buttons are the skin's; from then on the box, a caption too
        // long for the stack and F5's handler find no memory.
        {"exhausted-once-the-box-is-up",
         "window up\nbox, its OK button skinned\nbox painted\nlong caption painted\nhandler feedback 33001 0\n"},
        // Memory to spare: F5 and Start run their handlers, and the box is
        // confirmed.
        {"never-exhausted",
         "window up\nbox, its OK button skinned\nbox painted\nlong caption painted\nhandler feedback 33001 0\n"
         "handler start\nallocated in the box\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Child child(c.mode);
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.WaitForExit(), 0xFFFFFFFFu);
        EXPECT_EQ(child.Output(), c.output);
    }
}

}  // namespace
}  // namespace win32_tests
