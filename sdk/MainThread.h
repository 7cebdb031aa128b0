#pragma once
// Runs actions posted by the service stand-ins (from any thread) on the main thread, during the
// next frame. Also holds the stand-ins' own timers, so that a "slow" SDK answer arrives after that
// much unscaled time on the same clock the game runs on.
#include <functional>

namespace sdk {

class MainThread {
public:
    /// Queues an action for the next drain; safe from any thread.
    static void Post(std::function<void()> action);
    /// Queues an action for the first drain at or after `seconds` of unscaled time from now.
    static void PostAfter(float seconds, std::function<void()> action);
    /// Makes sure the per-frame drain is hooked into the frame loop (main thread only).
    static void Start();
    /// Runs every due action; actions posted meanwhile wait for the next drain.
    static void Drain();
    /// Actions and timers not yet run.
    static size_t Pending();
    /// True on the thread that drives the frame loop.
    static bool IsMainThread();
};

}  // namespace sdk
