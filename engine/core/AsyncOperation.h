#pragma once
// An operation that completes over frames (scene loads, resource loads, asset release).
#include <functional>
#include <memory>
#include <vector>

namespace eng {

enum class ThreadPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    /// While false, a scene load stops at 0.9 and does not activate.
    bool allowSceneActivation = true;
    ThreadPriority priority = ThreadPriority::Normal;
    /// Runs once when the operation completes (at once if it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

    /// For the engine side that drives the operation.
    void SetProgress(float p) { progress_ = p; }
    void Complete();

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace eng
