#pragma once
// The stand-ins' asynchronous results. A continuation added with ContinueWithOnMainThread runs on
// the main thread during the frame after the result is set (or after it was added, if the result
// was already there), never inside the call that set it.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/MainThread.h"

namespace sdk {

/// Why an SDK call failed; `argumentOutOfRange` marks the date-conversion failure some SDKs throw.
struct SdkError {
    std::string message;
    bool argumentOutOfRange = false;
};

template <typename T>
class Future {
public:
    struct State {
        std::mutex mutex;
        bool done = false;
        std::optional<T> value;
        std::optional<SdkError> error;
        std::vector<std::function<void(const Future&)>> continuations;
    };

    Future() : s_(std::make_shared<State>()) {}
    explicit Future(std::shared_ptr<State> s) : s_(std::move(s)) {}

    bool IsCompleted() const { std::lock_guard l(s_->mutex); return s_->done; }
    bool IsFaulted() const { std::lock_guard l(s_->mutex); return s_->done && s_->error.has_value(); }
    /// The value; a default T while not completed or faulted.
    T Result() const { std::lock_guard l(s_->mutex); return s_->value.value_or(T{}); }
    SdkError Error() const { std::lock_guard l(s_->mutex); return s_->error.value_or(SdkError{}); }

    void ContinueWithOnMainThread(std::function<void(const Future&)> fn) {
        if (!fn) return;
        // Continuations are added on the main thread; hook the drain in now, since the result
        // may be set from a thread that cannot.
        MainThread::Start();
        bool done;
        {
            std::lock_guard l(s_->mutex);
            done = s_->done;
            if (!done) s_->continuations.push_back(std::move(fn));
        }
        if (done) MainThread::Post([self = *this, fn = std::move(fn)] { fn(self); });
    }

    // The SDK side: the first completion wins.
    void SetResult(T value) { Finish(std::move(value), std::nullopt); }
    void SetError(SdkError error) { Finish(std::nullopt, std::move(error)); }

private:
    void Finish(std::optional<T> value, std::optional<SdkError> error) {
        std::vector<std::function<void(const Future&)>> run;
        {
            std::lock_guard l(s_->mutex);
            if (s_->done) return;
            s_->done = true;
            s_->value = std::move(value);
            s_->error = std::move(error);
            run.swap(s_->continuations);
        }
        for (auto& fn : run) MainThread::Post([self = *this, fn = std::move(fn)] { fn(self); });
    }

    std::shared_ptr<State> s_;
};

}  // namespace sdk
