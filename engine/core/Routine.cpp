/*
 * Runs coroutines phase by phase and calls methods by name after a delay, all from one static
 * state. Start takes the coroutine over, gives it a record and an id, and steps it to its first
 * wait. An await_transform that has to suspend writes the wait into the promise, and Resume later
 * steps the routines whose wait Ready reports as over. When a step ends a routine, those awaiting
 * it are stepped in the same pass. Ended records and cancelled calls are marked first and erased
 * by Compact once no pass is active, so indices hold during nested calls.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace eng {
namespace {

// Tolerance for seconds waits, so that 120 frames of 1/30 s reach a 4 s wait.
constexpr double kTimeEpsilon = 1e-6;

// Kept behind a unique_ptr, so a Record& stays valid when a routine starts others and the vector
// grows.
struct Record {
    uint64_t id = 0;
    Behaviour* owner = nullptr;
    Routine::Handle h;
    bool done = false;
    // True while the coroutine is on the call stack; destroying its frame then would be undefined
    // behaviour.
    bool running = false;
    bool stopRequested = false;
};

struct InvokeRecord {
    Behaviour* owner = nullptr;
    std::string method;
    double next = 0;
    float repeat = 0;
    bool cancelled = false;
};

struct State {
    std::vector<std::unique_ptr<Record>> records;
    // Holds unfinished routines only, so the presence of an id is the test for running.
    std::unordered_map<uint64_t, Record*> byId;
    std::vector<InvokeRecord> invokes;
    uint64_t nextId = 1;
    int passDepth = 0;
};

State& S() {
    static State s;
    static bool registered = StaticReset::Register([] { Routines::Clear(); }, -10);
    (void)registered;
    return s;
}

Routine::promise_type& P(Record& r) { return r.h.promise(); }

// Ends a routine for id lookups at once. A suspended frame is destroyed here; a running one is
// left to Step, which sees stopRequested after the next suspension.
void Finish(Record& r) {
    if (r.done) return;
    r.done = true;
    S().byId.erase(r.id);
    if (r.h && !r.running) {
        r.h.destroy();
        r.h = nullptr;
    }
}

bool Ready(Record& r, WaitKind phase) {
    auto& p = P(r);
    switch (p.wait) {
        case WaitKind::Fixed: return phase == WaitKind::Fixed;
        case WaitKind::EndOfFrame: return phase == WaitKind::EndOfFrame;
        case WaitKind::None: return phase == WaitKind::Frame;
        default: break;
    }
    if (phase != WaitKind::Frame) return false;
    switch (p.wait) {
        case WaitKind::Frame: return Time::frameCount() >= p.frame;
        case WaitKind::Seconds: return Time::time() + kTimeEpsilon >= p.until;
        case WaitKind::RealSeconds: return Time::unscaledTime() + kTimeEpsilon >= p.until;
        case WaitKind::Condition: return !p.condition || p.condition() == p.conditionValue;
        case WaitKind::Async: return !p.operation || p.operation->isDone();
        // Stop wakes no waiters, so the parent of a stopped child goes on here, in a Frame pass
        // that finds the id gone.
        case WaitKind::Routine: return !S().byId.count(p.awaited);
        default: return false;
    }
}

// Resumes one routine; returns true when it has ended.
bool Step(Record& r) {
    auto& p = P(r);
    // The old wait is cleared before resuming because the coroutine writes its next one during
    // resume; clearing afterwards would erase it.
    p.wait = WaitKind::None;
    p.condition = nullptr;
    p.operation.reset();
    r.running = true;
    r.h.resume();
    r.running = false;
    if (r.h.done() || r.stopRequested) {
        r.h.destroy();
        r.h = nullptr;
        if (!r.done) {
            r.done = true;
            S().byId.erase(r.id);
        }
        return true;
    }
    return false;
}

// A finished child wakes a parent that waits on it in the same pass.
void WakeWaiters(uint64_t finished) {
    auto& recs = S().records;
    // The size is read again each round, since a step may append records. A chain unwinds by
    // recursion: if C ends, B awaiting C is stepped, and if B ends too, A awaiting B follows.
    for (size_t i = 0; i < recs.size(); ++i) {
        Record& r = *recs[i];
        if (r.done || r.running || !r.h) continue;
        auto& p = P(r);
        if (p.wait == WaitKind::Routine && p.awaited == finished) {
            uint64_t id = r.id;
            if (Step(r)) WakeWaiters(id);
        }
    }
}

void Compact() {
    // A Start inside Resume raises the depth from 1 to 2 and back to 1, so its Compact returns
    // here and the outer pass erases later.
    if (S().passDepth > 0) return;
    auto& recs = S().records;
    std::erase_if(recs, [](const std::unique_ptr<Record>& r) { return r->done && !r->running; });
    std::erase_if(S().invokes, [](const InvokeRecord& i) { return i.cancelled; });
}

}  // namespace

// Rethrows to learn the exception's type and then swallows it, so the coroutine goes on to its
// final suspension and counts as ended, waking its waiters.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine failed with an unknown exception");
    }
}

using Awaiter = Routine::promise_type::Awaiter;

Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    // Written as a negation so that NaN, like zero and negative times, continues without
    // suspending.
    if (!(w.seconds > 0)) return {true};
    wait = WaitKind::Seconds;
    until = Time::time() + w.seconds;
    return {false};
}
Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    if (!(w.seconds > 0)) return {true};
    wait = WaitKind::RealSeconds;
    until = Time::unscaledTime() + w.seconds;
    return {false};
}
Awaiter Routine::promise_type::await_transform(WaitForFixedUpdate) {
    wait = WaitKind::Fixed;
    return {false};
}
Awaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
    wait = WaitKind::EndOfFrame;
    return {false};
}
Awaiter Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::Frame;
    // At frame 10 the target is 11, so a further Frame pass in frame 10 does not resume it.
    frame = Time::frameCount() + 1;
    return {false};
}
Awaiter Routine::promise_type::await_transform(WaitFrames w) {
    if (w.frames <= 0) return {true};
    wait = WaitKind::Frame;
    frame = Time::frameCount() + w.frames;
    return {false};
}
Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    if (!w.condition || w.condition()) return {true};
    wait = WaitKind::Condition;
    condition = std::move(w.condition);
    conditionValue = true;
    return {false};
}
Awaiter Routine::promise_type::await_transform(WaitWhile w) {
    if (!w.condition || !w.condition()) return {true};
    wait = WaitKind::Condition;
    condition = std::move(w.condition);
    // Ready compares the result with this value, which lets both condition waits share one kind.
    conditionValue = false;
    return {false};
}
Awaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    if (!op || op->isDone()) return {true};
    wait = WaitKind::Async;
    operation = std::move(op);
    return {false};
}
Awaiter Routine::promise_type::await_transform(Routine child) {
    // Start runs the child to its first wait right here. If it has ended by then, or was refused
    // and gave id 0, the parent continues without suspending.
    RoutineHandle h = Routines::Start(owner, std::move(child));
    return await_transform(h);
}
Awaiter Routine::promise_type::await_transform(RoutineHandle other) {
    if (!Routines::Running(other)) return {true};
    wait = WaitKind::Routine;
    awaited = other.id;
    return {false};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

bool RoutineHandle::running() const { return Routines::Running(*this); }

// A refused routine is destroyed with the parameter r, before any of its body has run.
RoutineHandle Routines::Start(Behaviour* owner, Routine r) {
    if (!r.valid()) {
        Log::Warning("StartRoutine: no routine given");
        return {};
    }
    if (!owner) {
        Log::Warning("StartRoutine: no owner");
        return {};
    }
    if (owner->destroyRequested() || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::WarningF("Coroutine couldn't be started because the game object '{}' is inactive!",
                      owner->gameObject() ? owner->gameObject()->name() : std::string("?"));
        return {};
    }
    auto rec = std::make_unique<Record>();
    rec->id = S().nextId++;
    rec->owner = owner;
    rec->h = r.release();
    // Set before the first step, because awaiting a child routine starts it on this owner.
    rec->h.promise().owner = owner;
    Record* raw = rec.get();
    S().records.push_back(std::move(rec));
    // Registered before the first step, so the routine already counts as running and can be
    // stopped from within.
    S().byId[raw->id] = raw;
    uint64_t id = raw->id;
    ++S().passDepth;
    if (Step(*raw)) WakeWaiters(id);
    --S().passDepth;
    Compact();
    return {id};
}

void Routines::Stop(RoutineHandle h) {
    auto it = S().byId.find(h.id);
    if (it == S().byId.end()) return;
    Record& r = *it->second;
    if (r.running) r.stopRequested = true;
    Finish(r);
}

void Routines::StopAll(const Behaviour* owner) {
    for (auto& r : S().records)
        if (r->owner == owner && !r->done) {
            if (r->running) r->stopRequested = true;
            Finish(*r);
        }
    CancelInvoke(owner, nullptr);
}

bool Routines::Running(RoutineHandle h) { return h.id != 0 && S().byId.count(h.id) > 0; }

size_t Routines::Count() { return S().byId.size(); }

void Routines::Resume(WaitKind phase) {
    auto& recs = S().records;
    ++S().passDepth;
    size_t n = recs.size();  // routines started during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Record& r = *recs[i];
        if (r.done || r.running || !r.h) continue;
        if (!Ready(r, phase)) continue;
        uint64_t id = r.id;
        if (Step(r)) WakeWaiters(id);
    }
    --S().passDepth;
    Compact();
}

void Routines::Invoke(Behaviour* owner, const std::string& method, float delay, float repeat) {
    if (!owner) return;
    if (delay < 0) delay = 0;
    // The name is checked at request time, so an unknown method is reported now and not queued.
    if (!owner->type() || !owner->type()->FindMethod(method)) {
        Log::WarningF("Trying to Invoke method: {}.{} couldn't be called.",
                      owner->type() ? owner->type()->name : std::string("?"), method);
        return;
    }
    S().invokes.push_back({owner, method, Time::time() + delay, repeat, false});
}

void Routines::CancelInvoke(const Behaviour* owner, const std::string* method) {
    for (auto& i : S().invokes)
        if (i.owner == owner && (!method || i.method == *method)) i.cancelled = true;
}

bool Routines::IsInvoking(const Behaviour* owner, const std::string* method) {
    for (auto& i : S().invokes)
        if (!i.cancelled && i.owner == owner && (!method || i.method == *method)) return true;
    return false;
}

void Routines::RunInvokes() {
    auto& inv = S().invokes;
    // Calls due this frame run in due order, ties in the order they were asked for. A call may
    // start routines, ask for or cancel calls: the list is not compacted until the pass ends.
    std::vector<size_t> due;
    for (size_t k = 0; k < inv.size(); ++k)
        if (!inv[k].cancelled && Time::time() + kTimeEpsilon >= inv[k].next) due.push_back(k);
    if (due.empty()) return;
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) { return inv[a].next < inv[b].next; });
    ++S().passDepth;
    for (size_t k : due) {
        if (inv[k].cancelled) continue;  // cancelled by an earlier call of this pass
        Behaviour* owner = inv[k].owner;
        // Owner and name are copied because the call may append to the list and move its elements.
        std::string method = inv[k].method;
        // Counts from the due time, not from now: due at 1.0 with repeat 0.5 and run at 1.2, the
        // next is 1.5. It precedes the call, so a one-time entry no longer counts as pending while
        // its method runs.
        if (inv[k].repeat > 0) inv[k].next += inv[k].repeat;
        else inv[k].cancelled = true;
        // An inactive owner misses this call, yet a repeating one keeps its schedule.
        if (owner->gameObject() && owner->gameObject()->activeInHierarchy())
            if (auto* m = owner->type()->FindMethod(method)) m->Call(owner, {});
    }
    --S().passDepth;
    Compact();
}

void Routines::Clear() {
    auto& s = S();
    for (auto& r : s.records)
        if (r->h && !r->running) {
            // A coroutine handle does not own its frame, so clearing the records alone would leak
            // it.
            r->h.destroy();
            r->h = nullptr;
        }
    s.records.clear();
    s.byId.clear();
    s.invokes.clear();
    s.nextId = 1;
}

}  // namespace eng
