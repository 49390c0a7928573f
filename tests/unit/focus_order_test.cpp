#include <vector>

#include <gtest/gtest.h>

#include "ui/focus_order.h"
#include "ui/main_window_description.h"

namespace {

using ui::FocusCandidate;
using ui::kNoFocus;

// MainWindow's controls as the runtime sees them after the build, by list
// position 1..8 (index 0..7).
std::vector<FocusCandidate> MainWindowControls() {
    std::vector<FocusCandidate> candidates;
    const auto units = ui::MainWindowDescription().units;
    for (size_t i = 1; i < units.size(); ++i)
        candidates.push_back({static_cast<int32_t>(i), units[i].tabOrderKey,
                              units[i].visible, !units[i].disabled, units[i].tabStop});
    return candidates;
}

constexpr int kDelayBox = 5, kStop = 6, kStart = 7;

TEST(FocusOrder, StartsOnStartAndTabsThroughStopAndTheDelayBox) {
    const auto controls = MainWindowControls();
    EXPECT_EQ(ui::InitialFocus(controls), kStart);
    EXPECT_EQ(ui::NextFocus(controls, kStart, false), kStop);
    EXPECT_EQ(ui::NextFocus(controls, kStop, false), kDelayBox);
    EXPECT_EQ(ui::NextFocus(controls, kDelayBox, false), kStart);
    EXPECT_EQ(ui::NextFocus(controls, kStart, true), kDelayBox);
    EXPECT_EQ(ui::NextFocus(controls, kDelayBox, true), kStop);
    EXPECT_EQ(ui::NextFocus(controls, kStop, true), kStart);
    // From a label (no focus stop) Tab goes to the first or last stop.
    EXPECT_EQ(ui::NextFocus(controls, 2, false), kStart);
    EXPECT_EQ(ui::NextFocus(controls, kNoFocus, true), kDelayBox);
}

TEST(FocusOrder, SkipsHiddenAndDisabledControlsAndHonoursKeys) {
    auto controls = MainWindowControls();
    controls[kStart].enabled = false;
    EXPECT_EQ(ui::InitialFocus(controls), kStop);
    controls[kStop].visible = false;
    EXPECT_EQ(ui::InitialFocus(controls), kDelayBox);
    EXPECT_EQ(ui::NextFocus(controls, kDelayBox, false), kDelayBox);
    controls[kDelayBox].tabStop = false;
    EXPECT_EQ(ui::InitialFocus(controls), kNoFocus);
    EXPECT_EQ(ui::NextFocus(controls, kDelayBox, false), kNoFocus);

    // A lower key comes first whatever the list position.
    controls = MainWindowControls();
    controls[kDelayBox].tabOrderKey = -1;
    controls[kStart].tabOrderKey = 1;
    EXPECT_EQ(ui::InitialFocus(controls), kDelayBox);
    EXPECT_EQ(ui::NextFocus(controls, kDelayBox, false), kStop);
    EXPECT_EQ(ui::NextFocus(controls, kStop, false), kStart);
}

}  // namespace
