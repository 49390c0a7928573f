#include <vector>

#include <gtest/gtest.h>

#include "runtime/focus_order.h"

namespace {

using runtime::FocusCandidate;
using runtime::kNoFocus;

// A window shaped like the clicker's, by list position 1..8 (index 0..7):
// a hidden timer, four labels, then a box and two buttons that take the
// focus, every tab-order key 0.
std::vector<FocusCandidate> MainWindowControls() {
    std::vector<FocusCandidate> candidates;
    for (int32_t position = 1; position <= 8; ++position) {
        const bool takesFocus = position >= 6;
        candidates.push_back({position, 0, position != 1, true, takesFocus});
    }
    return candidates;
}

constexpr int kDelayBox = 5, kStop = 6, kStart = 7;

TEST(FocusOrder, StartsOnStartAndTabsThroughStopAndTheDelayBox) {
    const auto controls = MainWindowControls();
    EXPECT_EQ(runtime::InitialFocus(controls), kStart);
    EXPECT_EQ(runtime::NextFocus(controls, kStart, false), kStop);
    EXPECT_EQ(runtime::NextFocus(controls, kStop, false), kDelayBox);
    EXPECT_EQ(runtime::NextFocus(controls, kDelayBox, false), kStart);
    EXPECT_EQ(runtime::NextFocus(controls, kStart, true), kDelayBox);
    EXPECT_EQ(runtime::NextFocus(controls, kDelayBox, true), kStop);
    EXPECT_EQ(runtime::NextFocus(controls, kStop, true), kStart);
    // From a label (no focus stop) Tab goes to the first or last stop.
    EXPECT_EQ(runtime::NextFocus(controls, 2, false), kStart);
    EXPECT_EQ(runtime::NextFocus(controls, kNoFocus, true), kDelayBox);
}

TEST(FocusOrder, SkipsHiddenAndDisabledControlsAndHonoursKeys) {
    auto controls = MainWindowControls();
    controls[kStart].enabled = false;
    EXPECT_EQ(runtime::InitialFocus(controls), kStop);
    controls[kStop].visible = false;
    EXPECT_EQ(runtime::InitialFocus(controls), kDelayBox);
    EXPECT_EQ(runtime::NextFocus(controls, kDelayBox, false), kDelayBox);
    controls[kDelayBox].tabStop = false;
    EXPECT_EQ(runtime::InitialFocus(controls), kNoFocus);
    EXPECT_EQ(runtime::NextFocus(controls, kDelayBox, false), kNoFocus);

    // A lower key comes first whatever the list position.
    controls = MainWindowControls();
    controls[kDelayBox].tabOrderKey = -1;
    controls[kStart].tabOrderKey = 1;
    EXPECT_EQ(runtime::InitialFocus(controls), kDelayBox);
    EXPECT_EQ(runtime::NextFocus(controls, kDelayBox, false), kStop);
    EXPECT_EQ(runtime::NextFocus(controls, kStop, false), kStart);
}

}  // namespace
