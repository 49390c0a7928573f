#pragma once
// Which control of a window takes the focus first, and where Tab and
// Shift+Tab move it: ascending tab-order key, and among equal keys the
// later unit in the description's list first.

#include <cstdint>
#include <span>

namespace runtime {

struct FocusCandidate {
    int32_t listPosition = 0;
    int32_t tabOrderKey = 0;
    bool visible = false;
    bool enabled = false;
    bool tabStop = false;
};

inline constexpr int kNoFocus = -1;

// Index into candidates of the control that takes the initial focus, or
// kNoFocus when none can.
int InitialFocus(std::span<const FocusCandidate> candidates);

// Index of the control after (or, backward, before) current in Tab order,
// wrapping around. A current index that is no focus stop starts from the
// first (or last) one.
int NextFocus(std::span<const FocusCandidate> candidates, int current, bool backward);

}  // namespace runtime
