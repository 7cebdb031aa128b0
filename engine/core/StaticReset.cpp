/*
 * Collects reset functions in a function-local list, which exists by the time the first static
 * registers, and runs them by order.
 */
#include "engine/core/StaticReset.h"

#include <algorithm>
#include <vector>

namespace eng {
namespace {
struct Entry { int order; int seq; std::function<void()> fn; };
std::vector<Entry>& Entries() {
    static std::vector<Entry> e;
    return e;
}
}  // namespace

bool StaticReset::Register(std::function<void()> reset, int order) {
    auto& e = Entries();
    e.push_back({order, static_cast<int>(e.size()), std::move(reset)});
    return true;
}

void StaticReset::ResetAll() {
    // Runs from a copy, so a reset that registers another does not disturb the loop.
    auto copy = Entries();
    std::stable_sort(copy.begin(), copy.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (auto& e : copy) e.fn();
}

}  // namespace eng
