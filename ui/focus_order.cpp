#include "ui/focus_order.h"

#include <algorithm>
#include <vector>

namespace ui {
namespace {

bool TakesFocus(const FocusCandidate& c) { return c.visible && c.enabled && c.tabStop; }

// The focus stops, as indices into candidates, in Tab order.
std::vector<int> TabOrder(std::span<const FocusCandidate> candidates) {
    std::vector<int> order;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (TakesFocus(candidates[i])) order.push_back(static_cast<int>(i));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const FocusCandidate& x = candidates[static_cast<size_t>(a)];
        const FocusCandidate& y = candidates[static_cast<size_t>(b)];
        if (x.tabOrderKey != y.tabOrderKey) return x.tabOrderKey < y.tabOrderKey;
        return x.listPosition > y.listPosition;
    });
    return order;
}

}  // namespace

int InitialFocus(std::span<const FocusCandidate> candidates) {
    const std::vector<int> order = TabOrder(candidates);
    return order.empty() ? kNoFocus : order.front();
}

int NextFocus(std::span<const FocusCandidate> candidates, int current, bool backward) {
    const std::vector<int> order = TabOrder(candidates);
    if (order.empty()) return kNoFocus;
    const auto at = std::find(order.begin(), order.end(), current);
    if (at == order.end()) return backward ? order.back() : order.front();
    const size_t n = order.size();
    const size_t i = static_cast<size_t>(at - order.begin());
    return order[backward ? (i + n - 1) % n : (i + 1) % n];
}

}  // namespace ui
