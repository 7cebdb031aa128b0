/*
 * Completes an operation once, running the callbacks queued until then; later ones run at once.
 */
#include "engine/core/AsyncOperation.h"

namespace eng {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (done_) fn(*this);
    else completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    progress_ = 1;
    // Moved out so the loop does not depend on the member list while callbacks run.
    auto fns = std::move(completed_);
    completed_.clear();
    for (auto& f : fns) f(*this);
}

}  // namespace eng
