#include "runtime/focus_order.h"

#include <cstddef>

namespace runtime {
namespace {

bool TakesFocus(const FocusCandidate& c) { return c.visible && c.enabled && c.tabStop; }

// Tab order as a strict order: ascending key, then descending list position.
bool ComesBefore(const FocusCandidate& a, const FocusCandidate& b) {
    if (a.tabOrderKey != b.tabOrderKey) return a.tabOrderKey < b.tabOrderKey;
    return a.listPosition > b.listPosition;
}

// The focus stop that comes first (last, when backward) in Tab order among
// those after (before) bound, or among all when bound is null. Walking the
// list once per question needs no sorted copy of it.
int Extreme(std::span<const FocusCandidate> candidates, const FocusCandidate* bound, bool backward) {
    int best = kNoFocus;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const FocusCandidate& c = candidates[i];
        if (!TakesFocus(c)) continue;
        if (bound != nullptr && !(backward ? ComesBefore(c, *bound) : ComesBefore(*bound, c))) continue;
        const FocusCandidate* const chosen = best == kNoFocus ? nullptr : &candidates[static_cast<size_t>(best)];
        if (chosen == nullptr || (backward ? ComesBefore(*chosen, c) : ComesBefore(c, *chosen)))
            best = static_cast<int>(i);
    }
    return best;
}

}  // namespace

int InitialFocus(std::span<const FocusCandidate> candidates) { return Extreme(candidates, nullptr, false); }

int NextFocus(std::span<const FocusCandidate> candidates, int current, bool backward) {
    const bool isStop = current >= 0 && static_cast<size_t>(current) < candidates.size() &&
                        TakesFocus(candidates[static_cast<size_t>(current)]);
    if (!isStop) return Extreme(candidates, nullptr, backward);
    const int next = Extreme(candidates, &candidates[static_cast<size_t>(current)], backward);
    return next != kNoFocus ? next : Extreme(candidates, nullptr, backward);
}

}  // namespace runtime
