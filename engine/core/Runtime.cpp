/*
 * Runs each frame as a fixed sequence of phases over lists of behaviours, and carries out their
 * activation, deactivation and destruction. Activating a behaviour puts it in the pending part of
 * its lists; the next dispatch merges it in by execution order and sequence number, and
 * deactivating takes it out again. Start calls queued by activation are flushed between phases,
 * and requested destroys at the end of the frame. This state lives in the one World that W()
 * returns, apart from the roots of destroys under way. Nothing here takes a lock.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/RuntimeInternal.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace eng {
namespace detail {

World& W() {
    static World w;
    // Initialising a static registers the reset once, on the first call. Order -20 puts it ahead
    // of resets registered at the default 0, such as that of Time.
    static bool registered = StaticReset::Register([] { Runtime::Reset(); }, -20);
    (void)registered;
    return w;
}

// Compares execution order first, then sequence number: order -5, seq 20 comes before order 0, seq
// 7, which comes before order 0, seq 9.
static bool Before(const ListEntry& a, int order, uint64_t seq) {
    return a.order != order ? a.order < order : a.seq < seq;
}

void DispatchList::Remove(const Behaviour* b, int order, uint64_t seq) {
    // Pending entries are not sorted yet and no dispatch walks them, so a plain search and a real
    // erase will do.
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (it->b == b) {
            pending.erase(it);
            return;
        }
    // The binary search needs the same order and seq that Add was given, or it misses the entry.
    // Emptied entries keep both values, so they do not disturb the search.
    auto it = std::lower_bound(items.begin(), items.end(), 0,
                               [&](const ListEntry& e, int) { return Before(e, order, seq); });
    if (it != items.end() && it->b == b) {
        // The slot is emptied, not erased, because Dispatch may be walking items by index and an
        // erase would shift the entries it has yet to reach.
        it->b = nullptr;
        ++nulls;
    }
}

// Moves entries around, so it runs before a pass over items and not during one.
void DispatchList::Merge() {
    if (nulls) {
        std::erase_if(items, [](const ListEntry& e) { return e.b == nullptr; });
        nulls = 0;
    }
    if (pending.empty()) return;
    auto less = [](const ListEntry& a, const ListEntry& b) { return Before(a, b.order, b.seq); };
    std::sort(pending.begin(), pending.end(), less);
    size_t mid = items.size();
    items.insert(items.end(), pending.begin(), pending.end());
    pending.clear();
    // Both halves are sorted by now. Items (0,1), (10,2) with pending (0,3), (-5,4) become (-5,4),
    // (0,1), (0,3), (10,2), each pair being order and seq.
    std::inplace_merge(items.begin(), items.begin() + static_cast<long>(mid), items.end(), less);
}

}  // namespace detail

using namespace detail;

namespace {

const char* kListNames[] = {"Update", "FixedUpdate", "LateUpdate", "OnAnimatorIK"};

// Entry i is the callback bit of list i, so the sequence must match CallbackList, as must that of
// kListNames; otherwise behaviours land in the wrong list.
constexpr uint32_t kListBits[] = {kCbUpdate, kCbFixedUpdate, kCbLateUpdate, kCbAnimatorIK};

// Stops an exception at the callback that threw it, so that the caller's remaining work, such as
// the rest of a start batch or of a destroy, still runs.
template <typename F>
void Guard(Behaviour* b, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::ErrorF("{}.{} failed: {}", b->type() ? b->type()->name : std::string("?"), what, e.what());
    } catch (...) {
        Log::ErrorF("{}.{} failed", b->type() ? b->type()->name : std::string("?"), what);
    }
}

template <typename F>
void Dispatch(CallbackList which, F&& call) {
    auto& L = W().lists[static_cast<int>(which)];
    L.Merge();
    const size_t n = L.items.size();  // behaviours enabled during the pass join the next one
    for (size_t i = 0; i < n; ++i) {
        // Read from the list at each turn: if an earlier callback of this pass disabled the
        // behaviour, its slot is null by now and it is skipped.
        Behaviour* b = L.items[i].b;
        if (!b) continue;
        try {
            call(b);
        } catch (const std::exception& e) {
            Log::ErrorF("{}.{} failed: {}", b->type() ? b->type()->name : std::string("?"),
                        kListNames[static_cast<int>(which)], e.what());
        }
    }
}

}  // namespace

void Runtime::FlushStarts() {
    auto& q = W().startQueue;
    // A Start callback can enable further behaviours, which queue up again; the loop ends when a
    // batch adds none.
    while (!q.empty()) {
        // The queue is emptied before the batch runs, so callbacks can append to it without
        // disturbing the loop below.
        auto batch = std::move(q);
        q.clear();
        for (Behaviour* b : batch) {
            // Null marks a behaviour deactivated while queued. One switched off and on again by an
            // earlier Start in the batch is queued a second time; the started check keeps it from
            // starting twice.
            if (!b || b->started() || !b->isActiveAndEnabled()) continue;
            // Set before the call, so a Start that disables and enables its own behaviour does not
            // queue it again.
            b->started_ = true;
            b->startPending_ = false;
            Guard(b, "Start", [&] { b->Start(); });
        }
    }
}

namespace {
// Fills a copy, because hooks may add or remove systems while it is walked; such a change shows
// from the next call on. Systems of equal order keep the order they were added in.
void SortedSystems(std::vector<EngineSystem*>& out) {
    out = W().systems;
    auto byOrder = [](auto* a, auto* b) { return a->order < b->order; };
    // Usually in order already; stable_sort would take a buffer from the heap four times a frame.
    if (!std::is_sorted(out.begin(), out.end(), byOrder)) std::stable_sort(out.begin(), out.end(), byOrder);
}

}  // namespace

uint64_t Runtime::NextSeq() { return W().nextSeq++; }

bool Runtime::InFrame() { return W().inFrame; }

void Runtime::AddSystem(EngineSystem* s) {
    // Null and systems already present are ignored, so a system added twice still gets each hook
    // once per phase.
    if (s && std::find(W().systems.begin(), W().systems.end(), s) == W().systems.end()) W().systems.push_back(s);
}

void Runtime::RemoveSystem(EngineSystem* s) { std::erase(W().systems, s); }

void Runtime::OnBehaviourAdded(Behaviour* b) {
    // Assigned before activation, because the list entries carry it and Remove later searches by
    // it.
    b->seq_ = NextSeq();
    if (b->gameObject()->activeInHierarchy()) ActivateBehaviour(b);
}

void Runtime::ActivateBehaviour(Behaviour* b) {
    GameObject* go = b->gameObject();
    if (!go->activeInHierarchy() || b->destroyRequested()) return;
    // Tested ahead of enabled_, so a disabled behaviour on an active object still gets its one
    // Awake.
    if (!b->awoken_) {
        b->awoken_ = true;
        Guard(b, "Awake", [&] { b->Awake(); });
    }
    // Checked again after Awake, which may have disabled the behaviour, deactivated its object or
    // requested its destroy. live_ also covers an Awake that led to a nested activation.
    if (!b->enabled_ || b->live_ || !go->activeInHierarchy() || b->destroyRequested()) return;
    b->live_ = true;
    const TypeInfo* t = b->type();
    uint32_t cb = t ? t->callbacks : 0;
    int order = t ? t->executionOrder : 0;
    CountListeners(go, t, 1);
    for (int i = 0; i < static_cast<int>(CallbackList::Count); ++i)
        if (cb & kListBits[i]) W().lists[i].Add(b, order, b->seq_);
    if (!b->started_) {
        if (cb & kCbStart) {
            if (!b->startPending_) {
                b->startPending_ = true;
                W().startQueue.push_back(b);
            }
        } else {
            // A type without the Start bit counts as started at once and never enters the queue.
            b->started_ = true;
        }
    }
    // Runs last, so an OnEnable that disables the behaviour finds its list entries and queue slot
    // in place to be removed.
    Guard(b, "OnEnable", [&] { b->OnEnable(); });
}

void Runtime::DeactivateBehaviour(Behaviour* b) {
    if (!b->live_) return;
    // Cleared before OnDisable, so a nested call returns at the test above and the listener counts
    // drop only once.
    b->live_ = false;
    const TypeInfo* t = b->type();
    uint32_t cb = t ? t->callbacks : 0;
    int order = t ? t->executionOrder : 0;
    CountListeners(b->gameObject(), t, -1);
    for (int i = 0; i < static_cast<int>(CallbackList::Count); ++i)
        if (cb & kListBits[i]) W().lists[i].Remove(b, order, b->seq_);
    if (b->startPending_) {
        // Blanked in place; FlushStarts skips nulls. started_ stays false, so enabling the
        // behaviour again before its Start queues it anew.
        std::replace(W().startQueue.begin(), W().startQueue.end(), b, static_cast<Behaviour*>(nullptr));
        b->startPending_ = false;
    }
    Guard(b, "OnDisable", [&] { b->OnDisable(); });
}

void Runtime::CountListeners(GameObject* go, const TypeInfo* t, int delta) {
    // A type the registry does not know may take any callback.
    uint32_t cb = t ? t->callbacks : kCbCollision | kCbTrigger;
    // Activation passes 1 and deactivation -1 for the same type, so the counts return to zero once
    // the last listener is off.
    if (cb & kCbCollision) go->collisionListeners_ += delta;
    if (cb & kCbTrigger) go->triggerListeners_ += delta;
}

// Collects the live behaviours before calling fn, since fn may add or remove components and upset
// a walk over them.
void Runtime::ForEachLiveBehaviour(GameObject* go, const std::function<void(Behaviour*)>& fn) {
    if (!go || !go->activeInHierarchy()) return;
    // Physics callbacks come here for every touching pair each step: no heap list for the usual few.
    constexpr size_t kInline = 16;
    Behaviour* inlineLive[kInline];
    std::vector<Behaviour*> more;
    size_t n = 0;
    for (auto& c : go->components()) {
        const TypeInfo* t = c->type();
        // The registry flag spares the dynamic_cast for known types; only an unregistered type
        // pays for it.
        auto* b = t ? (t->isBehaviour ? static_cast<Behaviour*>(c.get()) : nullptr) : dynamic_cast<Behaviour*>(c.get());
        if (!b || !b->live_) continue;
        // With 18 live behaviours the first 16 go inline and the last two to more[0] and more[1].
        if (n < kInline) inlineLive[n] = b;
        else more.push_back(b);
        ++n;
    }
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = i < kInline ? inlineLive[i] : more[i - kInline];
        Handle<Behaviour> h(b);
        if (h && b->live_) Guard(b, "callback", [&] { fn(b); });
    }
}

size_t Runtime::ListedCount(CallbackList list) {
    auto& L = W().lists[static_cast<int>(list)];
    // Five items of which one is emptied, plus two pending, count as 6.
    return L.items.size() - L.nulls + L.pending.size();
}

namespace {
// First-frame callbacks of whatever was created or enabled since the last phase. Start sees the
// frame's time values, also when it runs between two physics steps.
void StartsBeforeNextPhase() {
    if (W().startQueue.empty()) return;
    auto& ts = Time::state();
    bool fixed = ts.inFixedStep;
    // The Time getters follow this flag: at time scale 1, with a 1/30 s frame and a 0.02 s step,
    // Start reads a delta of 0.033 and not 0.02.
    ts.inFixedStep = false;
    Runtime::FlushStarts();
    ts.inFixedStep = fixed;
}
}  // namespace

void Runtime::Tick(float realDelta) {
    auto& ts = Time::state();
    // Written as a negated test so that NaN becomes 0 as well as negative values.
    if (!(realDelta >= 0)) realDelta = 0;
    W().inFrame = true;
    ts.unscaledDeltaTime = realDelta;
    // The cap applies before the scale: 0.5 s at the default cap of 1/3 and time scale 2 gives
    // 0.667 scaled seconds, while the unscaled delta stays 0.5.
    ts.deltaTime = std::min(realDelta, ts.maximumDeltaTime) * ts.timeScale;
    ++ts.frameCount;

    std::vector<EngineSystem*> systems;
    SortedSystems(systems);
    for (auto* s : systems) s->OnInput();
    // What exists when the frame begins starts at the time it was created by: a second waited for
    // from Start of an object made at time 0 ends on the frame that reaches 1 s.
    StartsBeforeNextPhase();
    ts.unscaledTime += realDelta;
    ts.time += ts.deltaTime;

    // Physics steps catch up with scaled time; none run while time is stopped.
    if (ts.timeScale > 0) {
        int guard = 0;
        // From a fresh start, 1/30 s frames with a 0.02 s step run one step in the first frame
        // (0.02) and two in the second (0.04, 0.06). The small tolerance keeps rounding from
        // postponing a step that is just due. At most 1000 steps run per frame; the rest wait for
        // the next.
        while (ts.fixedTime + ts.fixedDeltaTime <= ts.time + 1e-7 && guard++ < 1000) {
            // Advanced before the callbacks, so Time::time() inside the step gives the time at the
            // step's end.
            ts.fixedTime += ts.fixedDeltaTime;
            StartsBeforeNextPhase();
            ts.inFixedStep = true;
            Dispatch(CallbackList::FixedUpdate, [](Behaviour* b) { b->FixedUpdate(); });
            StartsBeforeNextPhase();
            SortedSystems(systems);
            for (auto* s : systems) s->OnFixedStep(ts.fixedDeltaTime);
            StartsBeforeNextPhase();
            Routines::Resume(WaitKind::Fixed);
            ts.inFixedStep = false;
        }
    } else {
        // Keeps fixed time level with scaled time, so no backlog of steps is waiting when time
        // runs again.
        ts.fixedTime = ts.time;
    }

    StartsBeforeNextPhase();
    Dispatch(CallbackList::Update, [](Behaviour* b) { b->Update(); });
    // An object created in Update gets its Start here and its LateUpdate still in this frame; its
    // first Update comes in the next.
    StartsBeforeNextPhase();
    Routines::RunInvokes();
    StartsBeforeNextPhase();
    Routines::Resume(WaitKind::Frame);
    StartsBeforeNextPhase();
    SortedSystems(systems);
    for (auto* s : systems) s->OnAnimate(ts.deltaTime);
    StartsBeforeNextPhase();
    Dispatch(CallbackList::AnimatorIK, [](Behaviour* b) { b->OnAnimatorIK(0); });
    StartsBeforeNextPhase();
    SortedSystems(systems);
    for (auto* s : systems) s->OnAfterIK();
    StartsBeforeNextPhase();
    Dispatch(CallbackList::LateUpdate, [](Behaviour* b) { b->LateUpdate(); });
    SortedSystems(systems);
    for (auto* s : systems) s->OnRender();
    Routines::Resume(WaitKind::EndOfFrame);
    for (auto* s : systems) s->OnEndOfFrame();
    // Runs after the phases, so an object whose destroy was requested during them stays allocated
    // until here. Starts queued from LateUpdate on wait for the next flush.
    FlushDestroys();
    W().inFrame = false;
}

void Runtime::AdvanceFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Tick(dt);
}

void Runtime::AdvanceSeconds(float seconds, float dt) {
    // A zero or NaN dt would never bring the clock to the end.
    if (!(dt > 0)) return;
    // The slack absorbs float rounding: fifty frames of 0.02f add up to slightly less than 1 s and
    // would otherwise cost a 51st.
    double end = Time::unscaledTime() + seconds - 1e-6;
    while (Time::unscaledTime() < end) Tick(dt);
}

namespace {
void SendAll(const std::function<void(Behaviour*)>& fn) {
    for (auto* go : GameObject::All(false)) Runtime::ForEachLiveBehaviour(go, fn);
}
}  // namespace

void Runtime::SendApplicationPause(bool p) { SendAll([p](Behaviour* b) { b->OnApplicationPause(p); }); }
void Runtime::SendApplicationFocus(bool f) { SendAll([f](Behaviour* b) { b->OnApplicationFocus(f); }); }
void Runtime::SendApplicationQuit() { SendAll([](Behaviour* b) { b->OnApplicationQuit(); }); }
void Runtime::SendLowMemory() { SendAll([](Behaviour* b) { b->OnLowMemory(); }); }

void Runtime::RequestDestroy(Object* o, float delay) {
    if (!o) {
        Log::Warning("Destroy: nothing to destroy");
        return;
    }
    if (delay < 0) {
        Log::WarningF("Destroy: negative delay {} for '{}' refused", delay, o->name());
        return;
    }
    if (dynamic_cast<Transform*>(o)) {
        Log::Warning("Destroying the transform component is not allowed; destroy the object instead");
        return;
    }
    if (delay == 0) {
        // Without a delay the flag takes effect now, and ActivateBehaviour refuses the behaviour
        // from here on; the memory stays until the flush. With a delay the object works on until
        // it is due.
        o->destroyRequested_ = true;
        if (auto* b = dynamic_cast<Behaviour*>(o)) b->RefreshActive();
    }
    // Due times are in scaled time: a delay of 2 requested at time 3 falls due at 5, however long
    // time stands still in between.
    W().destroys.push_back({Handle<Object>(o), Time::time() + delay});
}

namespace {
void DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        Runtime::DeactivateBehaviour(b);
        // Only a behaviour that had its Awake gets OnDestroy.
        if (b->awoken()) Guard(b, "OnDestroy", [&] { b->OnDestroy(); });
        Routines::StopAll(b);
    }
    auto& comps = const_cast<std::vector<std::unique_ptr<Component>>&>(go->components());
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            // Ownership leaves the vector first, so the destructor does not run in the middle of
            // the erase.
            auto keep = std::move(*it);
            comps.erase(it);
            break;  // keep goes out of scope: the component is freed
        }
}
}  // namespace

void Runtime::FlushDestroys() {
    // Destroys requested by destroy callbacks run in the same flush.
    for (int round = 0; round < 16 && !W().destroys.empty(); ++round) {
        std::vector<DestroyEntry> due, later;
        for (auto& d : W().destroys) (Time::time() + 1e-6 >= d.time ? due : later).push_back(d);
        // Stored before the callbacks run, so that their new requests are appended here and looked
        // at in the next round.
        W().destroys = std::move(later);
        if (due.empty()) break;
        for (auto& d : due) {
            Object* o = d.target.get();
            // An earlier entry may have freed the target, for example its parent object or a
            // second request for the same one.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) DestroyImmediate(go);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
        }
    }
}

namespace {
// Roots of the destroys under way; a destroy callback may start another destroy.
std::vector<Handle<GameObject>> g_destroying;

// True for a root under destruction and for everything now below it.
bool BeingDestroyed(GameObject* go) {
    for (auto& r : g_destroying)
        if (r && (r.get() == go || go->transform()->IsChildOf(r->transform()))) return true;
    return false;
}

std::vector<Handle<Behaviour>> BehavioursOf(GameObject* g) {
    std::vector<Handle<Behaviour>> bs;
    for (auto& c : g->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) bs.emplace_back(b);
    return bs;
}
}  // namespace

void Runtime::DestroyImmediate(GameObject* go) {
    if (!go) return;
    if (BeingDestroyed(go)) return;  // the destroy under way frees it
    Handle<GameObject> h(go);
    g_destroying.push_back(h);
    // Callbacks may move objects out of the hierarchy, destroy others or free this one: every
    // step works on handles and on the hierarchy as it stands, never on a list of raw pointers.
    std::vector<Handle<GameObject>> all;
    std::vector<Handle<Object>> marked;
    go->ForEachInHierarchy(true, [&](GameObject* g) {
        all.emplace_back(g);
        // Only flags set by this call are recorded, so a survivor that had its own destroy request
        // before keeps it.
        if (!g->destroyRequested_) marked.emplace_back(g);
        g->destroyRequested_ = true;
        for (auto& c : g->components()) {
            if (!c->destroyRequested_) marked.emplace_back(c.get());
            c->destroyRequested_ = true;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->RefreshActive();
        }
    });
    // Asks the hierarchy as it stands at each call, so an object that a callback moved out stops
    // counting as dying.
    auto dying = [&](GameObject* g) { return h && (g == h.get() || g->transform()->IsChildOf(h->transform())); };
    // All disabling comes before the first OnDestroy, and behaviours already switched off above
    // are passed over by DeactivateBehaviour.
    for (auto& hg : all)
        if (hg && dying(hg.get()))
            for (auto& hb : BehavioursOf(hg.get()))
                if (hb) DeactivateBehaviour(hb.get());
    for (auto& hg : all)
        if (hg && dying(hg.get()))
            for (auto& hb : BehavioursOf(hg.get())) {
                Behaviour* b = hb.get();
                if (!b || b->destroyCalled_) continue;
                // Set before the call, so neither a nested destroy nor the late pass below
                // delivers OnDestroy twice.
                b->destroyCalled_ = true;
                if (b->awoken()) Guard(b, "OnDestroy", [&] { b->OnDestroy(); });
                if (hb) Routines::StopAll(b);
            }

    // Objects moved out of the hierarchy before their destroy callback live on; those moved out
    // after it are destroyed where they now are.
    auto delivered = [](GameObject* g) {
        for (auto& c : g->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->destroyCalled_) return true;
        return false;
    };
    auto survives = [&](GameObject* g) { return !dying(g) && !delivered(g); };
    std::vector<Handle<GameObject>> late;
    // Gathered before anything is freed, but destroyed only after this root is gone.
    for (auto& hg : all)
        if (hg && !dying(hg.get()) && delivered(hg.get())) late.push_back(hg);
    for (auto& o : marked)
        if (Object* obj = o.get()) {
            auto* c = dynamic_cast<Component*>(obj);
            if (survives(c ? c->gameObject() : static_cast<GameObject*>(obj))) {
                obj->destroyRequested_ = false;
                if (auto* b = dynamic_cast<Behaviour*>(obj)) b->RefreshActive();
            }
        }
    auto listedSurvivor = [&](GameObject* g) {
        return std::any_of(all.begin(), all.end(), [&](const Handle<GameObject>& x) { return x.get() == g; }) &&
               survives(g);
    };
    for (auto& hg : all) {
        GameObject* g = hg.get();
        if (!g || !survives(g)) continue;
        Transform* p = g->transform()->parent();
        // The walk from the topmost survivor covers those below it, so each branch is refreshed
        // once.
        if (p && listedSurvivor(p->gameObject())) continue;  // revived with its moved-out ancestor
        g->ForEachInHierarchy(true, [](GameObject* k) {
            // The branch is set inactive first, then computed anew from its present parent;
            // without a parent it counts as under an active one.
            k->activeInHierarchy_ = false;
            for (auto& c : k->components())
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->RefreshActive();
        });
        g->UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
    }

    if (h) {
        Transform* t = go->transform();
        // Unlinked before the delete, so neither the parent nor the scene keeps a pointer to freed
        // memory.
        if (t->parent()) std::erase(t->parent()->children_, t);
        else RemoveRoot(go);
        t->parent_ = nullptr;
        std::vector<GameObject*> doomed;
        // Collected after the callbacks, so objects they moved into the hierarchy are freed too.
        go->ForEachInHierarchy(true, [&](GameObject* g) { doomed.push_back(g); });
        // Children are freed before their parents.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) delete *it;
    }
    // The freed root no longer resolves and drops out; roots of enclosing destroys that still
    // exist stay listed.
    std::erase_if(g_destroying, [&](const Handle<GameObject>& r) { return !r || r == h; });
    for (auto& l : late)
        if (l) DestroyImmediate(l.get());
}

void Runtime::Reset() {
    auto& w = W();
    Routines::Clear();
    // Taken out of the world first, so the scene table is already empty while the objects are
    // deleted.
    auto scenes = std::move(w.scenes);
    w.scenes.clear();
    for (auto& s : scenes)
        for (auto* root : s.roots) {
            std::vector<GameObject*> all;
            root->ForEachInHierarchy(true, [&](GameObject* g) { all.push_back(g); });
            for (auto it = all.rbegin(); it != all.rend(); ++it) delete *it;
        }
    for (auto& l : w.lists) l = DispatchList{};
    w.startQueue.clear();
    w.destroys.clear();
    g_destroying.clear();
    w.systems.clear();
    // nextSceneHandle and nextSeq keep counting, so a Scene value from before the reset cannot
    // match a scene created after it.
    w.activeScene = 0;
    w.ddolHandle = 0;
    w.inFrame = false;
}

}  // namespace eng
