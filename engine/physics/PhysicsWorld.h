#pragma once
// The one simulation behind every loaded scene (internal to the physics layer).
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Physics.h"

namespace eng {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q.normalized()), ToBt(p)); }

// Collision object user index: what the user pointer is.
enum : int { kObjCollider = 1, kObjBody = 2 };

class PhysicsWorld : public EngineSystem {
public:
    /// The world, created and registered with the frame loop on first use.
    static PhysicsWorld& Get();
    /// The world if it exists.
    static PhysicsWorld* Instance();

    PhysicsWorld();
    ~PhysicsWorld() override;
    void OnFixedStep(float dt) override;
    /// Puts the stepped poses of interpolated bodies back before the frame's steps and scripts.
    void OnInput() override;
    /// Shows interpolated bodies between their last two steps, for late callbacks and rendering.
    void OnAnimate(float dt) override;

    /// Brings shapes, poses and settings up to date without stepping.
    void Sync(float dt);
    /// Collider behind a hit on a collision object (child index for bodies).
    static Collider* Resolve(const btCollisionObject* o, int childIndex);
    static Rigidbody* BodyOf(const btCollisionObject* o);
    bool LayersCollide(int a, int b) const;
    /// Whether any layer of set `a` collides with any of set `b` (bit i = layer i).
    bool LayerSetsCollide(uint32_t a, uint32_t b) const;
    void RefreshPairs();
    void RefreshPairs(btCollisionObject* o);

    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    /// Exits for every trigger and collision pair of a collider leaving the simulation.
    void RaiseExitsFor(Collider* c);
    /// Drops a collider's pairs without callbacks (teardown).
    void ForgetPairs(Collider* c);
    void MarkStructureDirty() { structureDirty_ = true; }
    bool structureDirty() const { return structureDirty_; }

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    std::vector<Joint*> joints;
    std::vector<WheelCollider*> wheels;

private:
    void RebuildStructure();
    /// Puts a collider back on the per-step list.
    void Unsettle(Collider* c);
    /// The transform change channel that wakes settled level geometry.
    static int MovedChannel();
    void RaiseCallbacks();

    struct PairKey {
        Collider* a;
        Collider* b;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    struct PairState {
        Handle<Collider> ha, hb;
        uint64_t stamp = 0;
    };
    std::map<PairKey, PairState> triggers_;    // a = trigger, b = other
    std::map<PairKey, PairState> collisions_;  // a < b
    uint64_t stamp_ = 0;
    std::vector<Rigidbody*> interpolated_;
    struct TouchingPair {
        Collider* a = nullptr;
        Collider* b = nullptr;
        std::vector<ContactPoint> pts;  // as seen from a
        Vector3 impulse;                // on a
        bool heardA = false, heardB = false;  // a side's objects take collision callbacks
    };
    std::vector<TouchingPair> touching_;                        // this step's touching pairs (reused)
    std::vector<std::pair<Collider*, Collider*>> overlapping_;  // this step's trigger, other pairs
    std::vector<Collider*> polled_;          // colliders looked at every step
    std::vector<Handle<Transform>> moved_;   // watched transforms that moved since the last sync  // bodies showing a pose between steps
    bool structureDirty_ = true;
    std::unique_ptr<btOverlapFilterCallback> filter_;
};

}  // namespace eng
