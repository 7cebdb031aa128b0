#pragma once
// The frame loop and the object world behind it: lifecycle dispatch, deferred destroys and the
// engine systems (physics, animation, audio, rendering) that plug into fixed phases.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class GameObject;

/// An engine service with hooks at the frame loop's phases.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnInput() {}
    /// After the behaviours' physics-step callbacks: wheels, the physics step, contact callbacks.
    virtual void OnFixedStep(float dt) {}
    virtual void OnAnimate(float dt) {}
    /// After the behaviours' IK callbacks (the goals of this frame are set), before late frames.
    virtual void OnAfterIK() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    /// Lower runs first within a phase.
    int order = 0;
};

class Runtime {
public:
    /// One frame of `realDelta` seconds of wall (or virtual) time.
    static void Tick(float realDelta);
    /// Virtual clock: advances `frames` frames of `dt` seconds each.
    static void AdvanceFrames(int frames, float dt = 1.0f / 30.0f);
    /// Virtual clock: advances at least `seconds` of unscaled time in frames of `dt`.
    static void AdvanceSeconds(float seconds, float dt = 1.0f / 30.0f);

    static void AddSystem(EngineSystem* s);
    static void RemoveSystem(EngineSystem* s);

    // Application events to every active behaviour.
    static void SendApplicationPause(bool paused);
    static void SendApplicationFocus(bool focused);
    static void SendApplicationQuit();
    static void SendLowMemory();

    /// Deferred-destroy queue, run at the end of each frame.
    static void RequestDestroy(Object* o, float delay);
    /// Runs the pending destroys now (the end-of-frame step, also used by scene unloads).
    static void FlushDestroys();
    /// Destroys an object and its hierarchy now, with disable and destroy callbacks.
    static void DestroyImmediate(GameObject* go);

    // Object-model hooks used by GameObject and Behaviour.
    static void OnBehaviourAdded(Behaviour* b);
    static void ActivateBehaviour(Behaviour* b);    // Awake if needed, OnEnable, listing
    static void DeactivateBehaviour(Behaviour* b);  // OnDisable, unlisting
    static void CountListeners(GameObject* go, const TypeInfo* t, int delta);
    static uint64_t NextSeq();
    /// First-frame callbacks of behaviours enabled since the last flush.
    static void FlushStarts();

    /// Calls `fn` on every active and enabled behaviour of the object.
    static void ForEachLiveBehaviour(GameObject* go, const std::function<void(Behaviour*)>& fn);
    /// Number of behaviours listed for a callback (for tests and benchmarks).
    static size_t ListedCount(CallbackList list);

    /// Drops every object, routine and system without callbacks (tests, shutdown).
    static void Reset();
    static bool InFrame();
};

}  // namespace eng
