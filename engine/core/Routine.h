#pragma once
// Routines: timed behaviour written as C++20 coroutines, owned by a behaviour and resumed by the
// frame loop. A routine runs synchronously up to its first wait; a wait whose condition already
// holds does not suspend.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace eng {

class Behaviour;
class AsyncOperation;

struct WaitForSeconds { float seconds; };          ///< scaled game time
struct WaitForSecondsRealtime { float seconds; };  ///< unscaled time; runs while the game is paused
struct WaitForFixedUpdate {};                      ///< after the next physics step
struct WaitForEndOfFrame {};                       ///< after rendering of this frame
struct NextFrame {};                               ///< the routine phase of the next frame
struct WaitFrames { int frames; };                 ///< that many routine phases from now
struct WaitUntil { std::function<bool()> condition; };
struct WaitWhile { std::function<bool()> condition; };

enum class WaitKind { None, Frame, Seconds, RealSeconds, Fixed, EndOfFrame, Condition, Async, Routine };

/// Names a started routine; reads as not running once it has finished or been stopped.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
    bool running() const;
};

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;               // seconds waits: target time
        long long frame = 0;            // frame waits: frame to reach
        std::function<bool()> condition;
        bool conditionValue = true;     // WaitUntil resumes on true, WaitWhile on false
        std::shared_ptr<AsyncOperation> operation;
        uint64_t awaited = 0;           // routine waits: the child's id
        Behaviour* owner = nullptr;     // set when started

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(WaitForFixedUpdate);
        Awaiter await_transform(WaitForEndOfFrame);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitFrames w);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitWhile w);
        Awaiter await_transform(std::shared_ptr<AsyncOperation> op);
        /// Starts the child on the same owner and waits for it to end.
        Awaiter await_transform(Routine child);
        Awaiter await_transform(RoutineHandle other);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    /// Gives up ownership of the coroutine (to the scheduler).
    Handle release() { auto h = h_; h_ = nullptr; return h; }
    bool valid() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

/// The scheduler behind every routine and delayed call. The frame loop drives its phases.
class Routines {
public:
    static RoutineHandle Start(Behaviour* owner, Routine r);
    static void Stop(RoutineHandle h);
    static void StopAll(const Behaviour* owner);
    static bool Running(RoutineHandle h);
    static size_t Count();

    /// Resumes routines whose wait is over; `phase` is Frame (covers seconds, conditions,
    /// async operations and routines too), Fixed or EndOfFrame.
    static void Resume(WaitKind phase);

    // Delayed calls by method name.
    static void Invoke(Behaviour* owner, const std::string& method, float delay, float repeat);
    static void CancelInvoke(const Behaviour* owner, const std::string* method);
    static bool IsInvoking(const Behaviour* owner, const std::string* method);
    static void RunInvokes();

    /// Drops everything without running it (owner destroyed, or a reset).
    static void Clear();
};

}  // namespace eng
