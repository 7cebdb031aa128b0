/*
 * Collects actions from any thread in a mutex-guarded queue and timer list, and runs the due ones
 * when the pump's input step calls Drain. Posting hooks the pump into the runtime on demand, but
 * only from the main thread. A static reset drops the waiting actions and lets the next post hook
 * the pump in again.
 */
#include "sdk/MainThread.h"

#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

namespace sdk {
namespace {

struct Timer {
    double due;
    std::function<void()> action;
};

class Pump : public eng::EngineSystem {
public:
    Pump() { order = -100; }
    void OnInput() override { MainThread::Drain(); }
};

struct State {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    std::vector<Timer> timers;
    // The runtime gets this object by address, so it has to outlive the frame loop, and the reset
    // clears fields singly instead of replacing the whole state.
    Pump pump;
    bool registered = false;
    std::thread::id mainThread = std::this_thread::get_id();
};

State& S() {
    static State s;
    static bool reset = eng::StaticReset::Register([] {
        std::lock_guard lock(s.mutex);
        s.queue.clear();
        s.timers.clear();
        // Runtime::Reset has dropped every system; the next use hooks the pump in again.
        s.registered = false;
    });
    (void)reset;
    return s;
}

// The main thread is the one that starts the program.
const bool g_state = (S(), true);

}  // namespace

bool MainThread::IsMainThread() { return std::this_thread::get_id() == S().mainThread; }

void MainThread::Start() {
    auto& s = S();
    // Off the main thread this does nothing: a posted action waits in the queue until a call on
    // the main thread hooks the pump in.
    if (!IsMainThread() || s.registered) return;
    s.registered = true;
    eng::Runtime::AddSystem(&s.pump);
}

void MainThread::Post(std::function<void()> action) {
    if (!action) return;
    auto& s = S();
    {
        std::lock_guard lock(s.mutex);
        s.queue.push_back(std::move(action));
    }
    Start();
}

void MainThread::PostAfter(float seconds, std::function<void()> action) {
    if (!action) return;
    auto& s = S();
    {
        std::lock_guard lock(s.mutex);
        // The small amount taken off lets a frame whose clock falls just short through rounding
        // still count: 5 seconds asked at 10 are due at 14.999999. Negative delays count as 0.
        s.timers.push_back({eng::Time::unscaledTime() + std::max(0.0f, seconds) - 1e-6, std::move(action)});
    }
    Start();
}

void MainThread::Drain() {
    auto& s = S();
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(s.mutex);
        // Actions are taken out under the lock but run after it is released, so they can post
        // again without a deadlock. Queued actions come first, then due timers in the order they
        // were added, not by due time.
        run.swap(s.queue);
        double now = eng::Time::unscaledTime();
        for (auto it = s.timers.begin(); it != s.timers.end();) {
            if (it->due <= now) {
                run.push_back(std::move(it->action));
                it = s.timers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& a : run) {
        // Caught per action, so one that throws does not keep the rest of the batch from running.
        try {
            a();
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("MainThread: a posted action failed: ") + e.what());
        }
    }
}

size_t MainThread::Pending() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.queue.size() + s.timers.size();
}

}  // namespace sdk
