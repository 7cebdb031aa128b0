#pragma once
// Components live on objects; behaviours are the ones the frame loop calls.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    /// The registered type of this component (set when it is added).
    const TypeInfo* type() const { return type_; }
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponents() const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    /// Object name, shared with the owning object as in most engines.
    void SetName(std::string n) override;

protected:
    friend class GameObject;
    friend class Runtime;
    friend class HierarchyBuilder;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
};

/// Callbacks a behaviour type overrides; the loop only lists a behaviour for those it has.
enum CallbackBits : uint32_t {
    kCbStart = 1u << 0,
    kCbUpdate = 1u << 1,
    kCbFixedUpdate = 1u << 2,
    kCbLateUpdate = 1u << 3,
    kCbAnimatorIK = 1u << 4,
    kCbCollision = 1u << 5,  ///< any of OnCollisionEnter, Stay, Exit
    kCbTrigger = 1u << 6,    ///< any of OnTriggerEnter, Stay, Exit
};
enum class CallbackList { Update, FixedUpdate, LateUpdate, AnimatorIK, Count };

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    /// Enabled, on an object active in the hierarchy, and not being destroyed. Kept up to date by
    /// every change of those three (loops ask it of every object each frame).
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnAnimatorIK(int layer) {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnLowMemory() {}
    // Raised by the physics layer.
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& c) {}
    virtual void OnCollisionStay(const Collision& c) {}
    virtual void OnCollisionExit(const Collision& c) {}
    virtual void OnJointBreak(float breakForce) {}

    // Routines owned by this behaviour; they stop when its object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();
    /// Calls a registered method by name after a delay (scaled time), once or repeating.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;

    /// Creation order, used to order behaviours within one execution order.
    uint64_t creationSeq() const { return seq_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class Runtime;
    friend class GameObject;
    friend class HierarchyBuilder;
    /// Recomputes isActiveAndEnabled after enabled_, the object's activeInHierarchy or destroyRequested changed.
    void RefreshActive();
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startPending_ = false;
    bool live_ = false;  // OnEnable delivered and listed in the loop
    bool destroyCalled_ = false;
    uint64_t seq_ = 0;
};

}  // namespace eng
