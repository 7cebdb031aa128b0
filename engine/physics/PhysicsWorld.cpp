/*
 * Runs the Bullet simulation for the engine's physics components and turns its contacts into
 * behaviour callbacks. Components register here by raw pointer; each fixed step Sync brings
 * Bullet's objects up to date with them, wheels push, Bullet steps once, broken joints are handled
 * and callbacks go out last. Gravity and the layer matrix sit in a settings record outside the
 * world, so they can be set before a world exists and the constructor picks the gravity up.
 * Bullet's global hooks and the filter classes find the world through Instance(), which may be
 * null. Touching and overlapping pairs are remembered between steps, and that memory tells enter,
 * stay and exit apart.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace eng {

namespace {

// Kept apart from PhysicsWorld so that setting gravity or layers does not create a world. The
// ignore matrix is held symmetric by IgnoreLayerCollision, so a lookup may read either row.
struct Settings {
    Vector3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    uint32_t ignore[32] = {};  // bit b of ignore[a]: layers a and b do not collide
};
Settings& settings() {
    static Settings s;
    return s;
}

// The one owner of the world. A function-local static is built at first use, so it does not depend
// on the initialisation order of other source files.
std::unique_ptr<PhysicsWorld>& instance() {
    static std::unique_ptr<PhysicsWorld> w;
    return w;
}

const bool resetRegistered = StaticReset::Register(
    [] {
        // Objects may already be gone (their destructors unregistered) or still be alive; either
        // way they find no world afterwards and keep their hands off Bullet.
        if (auto& w = instance()) {
            // Runtime was given a raw pointer in Get(), so the system is taken out before the
            // world is destroyed.
            Runtime::RemoveSystem(w.get());
            w.reset();
        }
        settings() = Settings{};
    },
    50);

int LayerOf(const Collider* c) { return c->gameObject() ? c->gameObject()->layer() : 0; }

// With 0.6 and 0.2, Average gives 0.4, Minimum 0.2, Multiply 0.12 and Maximum 0.6.
float Combine(PhysicMaterialCombine mode, float a, float b) {
    switch (mode) {
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
        default: return 0.5f * (a + b);
    }
}

// Bullet calls this when a contact point is added to an object that asks for custom materials. The
// indices name the child inside a compound, so each child collider of a body brings its own
// material. If a side has no collider, the values Bullet combined itself stay in place.
bool MaterialCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                      const btCollisionObjectWrapper* w1, int, int i1) {
    Collider* a = PhysicsWorld::Resolve(w0->getCollisionObject(), i0);
    Collider* b = PhysicsWorld::Resolve(w1->getCollisionObject(), i1);
    if (!a || !b) return false;
    const auto& ma = a->material;
    const auto& mb = b->material;
    // Taking the larger enumerator works because PhysicMaterialCombine is declared in rank order:
    // Average against Multiply gives Multiply. Reordering the enum would change which side
    // decides.
    auto fm = std::max(ma.frictionCombine, mb.frictionCombine);
    auto bm = std::max(ma.bounceCombine, mb.bounceCombine);
    // A Bullet contact point has a single sliding friction coefficient, and the dynamic one fills
    // it.
    cp.m_combinedFriction = Combine(fm, ma.dynamicFriction, mb.dynamicFriction);
    cp.m_combinedRestitution = Combine(bm, ma.bounciness, mb.bounciness);
    return true;
}

// Broadphase: the usual group/mask test, triggers never pair with triggers, a body's trigger
// never pairs with its own body. Layers are checked in the dispatcher so matrix changes apply
// without re-pairing.
struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must accept each other; one matching mask is not enough.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        Rigidbody* b0 = PhysicsWorld::BodyOf(o0);
        Rigidbody* b1 = PhysicsWorld::BodyOf(o1);
        // The null test matters: two colliders without a body both give null and must not be taken
        // for parts of the same body.
        if (b0 && b0 == b1) return false;
        // The user index says what the user pointer points to, so it is tested before the cast.
        bool t0 = o0->getUserIndex() == kObjCollider && static_cast<Collider*>(o0->getUserPointer())->isTrigger;
        bool t1 = o1->getUserIndex() == kObjCollider && static_cast<Collider*>(o1->getUserPointer())->isTrigger;
        return !(t0 && t1);
    }
};

// The layers an object's shapes sit on: a body's compound holds each child's own layer.
uint32_t ObjectLayers(const btCollisionObject* o) {
    if (o->getUserIndex() == kObjBody) return static_cast<Rigidbody*>(o->getUserPointer())->shapeLayers();
    // The mask keeps the shift within 32 bits whatever the layer number is.
    if (o->getUserIndex() == kObjCollider) return 1u << (LayerOf(static_cast<Collider*>(o->getUserPointer())) & 31);
    return 1u;
}

// Adds the layer matrix to Bullet's own narrowphase test. For compounds this is the coarse answer,
// true if some pair of layers may collide; ChildShapesCollide then decides for each pair of
// children.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!btCollisionDispatcher::needsCollision(a, b)) return false;
        auto* w = PhysicsWorld::Instance();
        return !w || w->LayerSetsCollide(ObjectLayers(a), ObjectLayers(b));
    }
};

// Inside a compound, each child pair is checked by the children's own layers (shapes carry
// their collider as user pointer; shapes of our own queries carry none).
bool ChildShapesCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* w = PhysicsWorld::Instance();
    auto* a = static_cast<const Collider*>(s0->getUserPointer());
    auto* b = static_cast<const Collider*>(s1->getUserPointer());
    return !w || !a || !b || w->LayersCollide(LayerOf(a), LayerOf(b));
}

// Whether any object a callback for this collider goes to (its own, its body's) may take it.
bool Heard(const Collider* c, bool trigger) {
    auto hears = [trigger](const GameObject* go) { return go && (trigger ? go->hearsTriggers() : go->hearsCollisions()); };
    GameObject* go = c->gameObject();
    if (hears(go)) return true;
    Rigidbody* rb = c->attachedRigidbody();
    return rb && rb->gameObject() != go && hears(rb->gameObject());
}

// Calls the collider's own object first, then the body's object if that is a different one, so a
// collider sitting on the body's object is not served twice. Heard() must follow the same routing,
// or events would be built for nobody or skipped for a listener.
void Deliver(Collider* c, const std::function<void(Behaviour*)>& fn) {
    GameObject* go = c->gameObject();
    Runtime::ForEachLiveBehaviour(go, fn);
    if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != go)
        Runtime::ForEachLiveBehaviour(rb->gameObject(), fn);
}

// Bullet scales a body's world inverse inertia by its angular factor on one side only
// (I^-1 F): for a turned body with a frozen axis that matrix is not positive, a contact's
// effective mass can come out near zero or negative and the solver throws the body away at
// 1e11 m/s. Before each sub-step, the solver gets the projection F I^-1 F instead.
void ProjectFrozenInertia(btDynamicsWorld* world, btScalar) {
    auto& bodies = static_cast<btDiscreteDynamicsWorld*>(world)->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody* rb = bodies[i];
        // Zero inverse mass means the body does not respond to forces, so there is nothing to
        // project.
        if (rb->getInvMass() == 0) continue;
        const btVector3& f = rb->getAngularFactor();
        if (f == btVector3(1, 1, 1)) continue;
        btMatrix3x3 scale(f.x(), 0, 0, 0, f.y(), 0, 0, 0, f.z());
        auto& inv = const_cast<btMatrix3x3&>(rb->getInvInertiaTensorWorld());
        // Entry (i, j) is multiplied by both factors i and j. With the y axis frozen, f = (1, 0,
        // 1) clears row y and column y, which keeps the matrix symmetric; for factors of 0 and 1 a
        // second pass changes nothing. Bullet exposes the matrix only as const, hence the cast.
        inv = scale * inv * scale;
    }
}

// Ids give a repeatable order, while addresses can differ from run to run.
bool ByInstance(const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); }

// Bullet keeps the motion of kinematic bodies for the next step by walking every collision object,
// the level's thousands of static boxes included; only our bodies can be kinematic.
struct World : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void saveKinematicState(btScalar timeStep) override {
        auto* w = PhysicsWorld::Instance();
        // Until PhysicsWorld's constructor has returned, Instance() is still null and the body
        // list cannot be reached, so Bullet's own walk is used.
        if (!w || w->world.get() != this) {
            btDiscreteDynamicsWorld::saveKinematicState(timeStep);
            return;
        }
        for (Rigidbody* b : w->bodies)
            if (btRigidBody* body = b->bt(); body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
    }
};

}  // namespace

// ---------------------------------------------------------------- world

PhysicsWorld* PhysicsWorld::Instance() { return instance().get(); }

// Creates the world on first use and hands it to Runtime to be driven. Callers that should not
// start physics use Instance() and accept null.
PhysicsWorld& PhysicsWorld::Get() {
    auto& w = instance();
    if (!w) {
        (void)resetRegistered;
        w = std::make_unique<PhysicsWorld>();
        Runtime::AddSystem(w.get());
    }
    return *w;
}

// The parts are built in dependency order: the dispatcher refers to the configuration, and the
// Bullet world refers to all of them by raw pointer, so they have to outlive it.
PhysicsWorld::PhysicsWorld() {
    order = 0;
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<World>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(ToBt(settings().gravity));
    // Static boxes of a city need no bounds refresh every step; ours are refreshed when they move.
    world->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<Filter>();
    world->getPairCache()->setOverlapFilterCallback(filter_.get());
    // These hooks are globals of Bullet rather than members of one world; the destructor takes
    // them back.
    gContactAddedCallback = MaterialCallback;
    gCompoundChildShapePairCallback = ChildShapesCollide;
    gCompoundCompoundChildShapePairCallback = ChildShapesCollide;
    // The final true asks for a call before each sub-step; without it Bullet would call after the
    // solver had already used the unprojected inertia.
    world->setInternalTickCallback(ProjectFrozenInertia, nullptr, true);
}

// Tears down in order of dependence: constraints leave first because they refer to bodies, then
// objects leave the world before they are deleted, and each object goes before the shape it uses.
// Pointers in surviving components are nulled so that their later clean-up finds nothing to free
// twice.
PhysicsWorld::~PhysicsWorld() {
    // Components still alive keep no pointers into this world.
    for (int i = world->getNumConstraints() - 1; i >= 0; --i) world->removeConstraint(world->getConstraint(i));
    for (auto* j : joints) j->Remove();
    for (auto* c : colliders) {
        if (c->object_) world->removeCollisionObject(c->object_);
        delete c->object_;
        delete c->shape_;
        c->object_ = nullptr;
        c->shape_ = nullptr;
        c->hasParams_ = false;
        c->inWorld_ = false;
        c->body_ = nullptr;
    }
    for (auto* b : bodies) {
        if (b->body_) world->removeRigidBody(b->body_);
        delete b->body_;
        delete b->compound_;
        b->body_ = nullptr;
        b->compound_ = nullptr;
        b->children_.clear();
    }
    // Cleared only while the hook is still ours, so a hook installed by someone else is left
    // alone.
    if (gContactAddedCallback == MaterialCallback) gContactAddedCallback = nullptr;
    if (gCompoundChildShapePairCallback == ChildShapesCollide) gCompoundChildShapePairCallback = nullptr;
    if (gCompoundCompoundChildShapePairCallback == ChildShapesCollide) gCompoundCompoundChildShapePairCallback = nullptr;
}

// Maps a Bullet object and child index back to a collider. It relies on shapeColliders() having
// the same order as the compound's children. With three children, index 1 gives the second, while
// an index out of range such as -1 falls back to the first; a body without shapes gives null.
Collider* PhysicsWorld::Resolve(const btCollisionObject* o, int childIndex) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kObjCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kObjBody) {
        auto* b = static_cast<Rigidbody*>(o->getUserPointer());
        const auto& ch = b->shapeColliders();
        if (childIndex >= 0 && childIndex < static_cast<int>(ch.size())) return ch[static_cast<size_t>(childIndex)];
        return ch.empty() ? nullptr : ch.front();
    }
    return nullptr;
}

// A trigger below a body has a collision object of its own, so its body is found through the
// collider.
Rigidbody* PhysicsWorld::BodyOf(const btCollisionObject* o) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kObjBody) return static_cast<Rigidbody*>(o->getUserPointer());
    if (o->getUserIndex() == kObjCollider) return static_cast<Collider*>(o->getUserPointer())->attachedRigidbody();
    return nullptr;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    // Layers outside 0..31 have no row in the matrix; they count as colliding, which also avoids
    // an invalid index or shift.
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !(settings().ignore[a] & (1u << b));
}

// True if at least one layer of a may meet one of b. Suppose a holds layers 1 and 2, b holds layer
// 5, and only 1 ignores 5: i = 1 leaves nothing of b, i = 2 leaves bit 5, so the answer is true.
// An empty set on either side gives false.
bool PhysicsWorld::LayerSetsCollide(uint32_t a, uint32_t b) const {
    const auto& ignore = settings().ignore;
    for (int i = 0; i < 32; ++i)
        if ((a & (1u << i)) && (b & ~ignore[i])) return true;
    return false;
}

// Drops the cached contact algorithms of the object's pairs, and their manifolds with them; the
// pairs themselves stay. The next step then asks needsCollision again, and a pair that is now
// ignored leaves no old contacts behind.
void PhysicsWorld::RefreshPairs(btCollisionObject* o) {
    if (o && o->getBroadphaseHandle())
        world->getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher.get());
}

void PhysicsWorld::RefreshPairs() {
    auto& objs = world->getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) RefreshPairs(objs[i]);
}

// Only registers the component; its Bullet body is created by the next RebuildStructure. Adding a
// body twice is harmless.
void PhysicsWorld::AddBody(Rigidbody* b) {
    if (std::find(bodies.begin(), bodies.end(), b) == bodies.end()) bodies.push_back(b);
    structureDirty_ = true;
}
void PhysicsWorld::RemoveBody(Rigidbody* b) {
    bodies.erase(std::remove(bodies.begin(), bodies.end(), b), bodies.end());
    // OnInput walks this list, so a removed body must leave it too.
    interpolated_.erase(std::remove(interpolated_.begin(), interpolated_.end(), b), interpolated_.end());
    for (auto* j : joints)
        if (j->Joins(b)) j->Remove();  // rebuilt against the remaining bodies at the next sync
    structureDirty_ = true;
}
void PhysicsWorld::AddCollider(Collider* c) {
    // registry_ is the collider's index in colliders, or -1 while unregistered, which makes a
    // second call cheap and free of duplicates.
    if (c->registry_ < 0) {
        c->registry_ = static_cast<int>(colliders.size());
        colliders.push_back(c);
        if (auto* w = dynamic_cast<WheelCollider*>(c)) wheels.push_back(w), c->isWheel_ = true;
    }
    Unsettle(c);
    structureDirty_ = true;
}
void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->registry_ >= 0) {
        // Swap-remove: registration and removal cost the same whatever the world holds.
        Collider* last = colliders.back();
        colliders[static_cast<size_t>(c->registry_)] = last;
        // Removing index 2 of five moves the collider at index 4 into slot 2 and sets its
        // registry_ to 2.
        last->registry_ = c->registry_;
        colliders.pop_back();
        // This has to come after the move: when c is itself the last element, the line that
        // updates last writes to c as well.
        c->registry_ = -1;
    }
    // The same swap-remove for the polling list, where polled_ holds the index, or -1 when the
    // collider is settled.
    if (c->polled_ >= 0) {
        Collider* last = polled_.back();
        polled_[static_cast<size_t>(c->polled_)] = last;
        last->polled_ = c->polled_;
        polled_.pop_back();
        c->polled_ = -1;
    }
    if (c->isWheel_) wheels.erase(std::remove(wheels.begin(), wheels.end(), c), wheels.end());
    structureDirty_ = true;
}

// Registers the transform change channel once, at first use. The callback looks the world up each
// time instead of capturing it, so the channel stays valid after a world is destroyed and another
// is made.
int PhysicsWorld::MovedChannel() {
    static const int channel = Transform::AddChangeChannel([](Transform* t) {
        if (auto* w = Instance()) w->moved_.emplace_back(t);
    });
    return channel;
}

// Puts a collider back on the list that Sync examines. Calling it for one already there does
// nothing.
void PhysicsWorld::Unsettle(Collider* c) {
    if (c->polled_ >= 0) return;
    c->polled_ = static_cast<int>(polled_.size());
    polled_.push_back(c);
}

void PhysicsWorld::AddJoint(Joint* j) {
    if (std::find(joints.begin(), joints.end(), j) == joints.end()) joints.push_back(j);
}
void PhysicsWorld::RemoveJoint(Joint* j) { joints.erase(std::remove(joints.begin(), joints.end(), j), joints.end()); }

// Walks from the collider's own transform up through its parents and returns the nearest body that
// is registered here. A Rigidbody component that is not in the list is passed over and the search
// goes on above it.
static Rigidbody* FindBody(Collider* c, const std::vector<Rigidbody*>& bodies) {
    for (Transform* t = c->transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>())
            if (std::find(bodies.begin(), bodies.end(), rb) != bodies.end()) return rb;
    return nullptr;
}

// Assigns each collider to its body and collects the solid ones as that body's compound children.
// Bodies are created first, and a body whose child list differs is only marked; Sync rebuilds the
// compound afterwards.
void PhysicsWorld::RebuildStructure() {
    // Cleared before the work, so a change signalled while it runs asks for another rebuild.
    structureDirty_ = false;
    for (auto* b : bodies) {
        if (!b->body_) b->Create();
    }
    std::map<Rigidbody*, std::vector<Collider*>> kids;
    for (auto* c : colliders) {
        Rigidbody* rb = FindBody(c, bodies);
        // Triggers stay out of the compound even below a body, because a child shape would collide
        // as part of the solid body.
        bool compound = rb && !c->isTrigger && c->HasShape();
        if (c->body_ != rb || c->triggerApplied_ != c->isTrigger) {
            // Moving between a body's compound and an object of its own: build afresh.
            c->poseVersion_ = ~0ul;
            c->hasParams_ = false;
        }
        c->body_ = rb;
        c->triggerApplied_ = c->isTrigger;
        if (rb) Unsettle(c);  // a body's children are looked at every step
        if (compound) {
            kids[rb].push_back(c);
            // The shape now takes part through the body's compound; keeping the separate object
            // would put it in the world twice.
            if (c->object_) {
                world->removeCollisionObject(c->object_);
                delete c->object_;
                c->object_ = nullptr;
            }
        }
    }
    for (auto* b : bodies) {
        // Indexing creates an empty list for a body without colliders, so a body that lost its
        // last child is noticed as well. The comparison includes order, on which Resolve depends.
        auto& k = kids[b];
        if (k != b->children_) {
            b->children_ = k;
            b->shapeDirty_ = true;
        }
    }
}

// Brings Bullet in line with the components without stepping. The order matters: structure first,
// since it sets body_, which selects the branch for each collider; then shapes and child poses,
// which mark bodies dirty; then the compounds; and joints last, when the bodies they join are up
// to date.
void PhysicsWorld::Sync(float dt) {
    // Settled level geometry is only looked at again when its transform moves.
    if (!moved_.empty()) {
        // Handles are used because a transform may have been destroyed since it reported its move.
        for (const auto& h : moved_)
            if (Transform* t = h.get()) {
                t->ClearChanged(MovedChannel());
                bool any = false;
                for (auto& comp : t->gameObject()->components())
                    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->registry_ >= 0) Unsettle(c), any = true;
                // No registered collider is left on this object, so its moves no longer need
                // reporting.
                if (!any) t->Watch(MovedChannel(), false);
            }
        moved_.clear();
    }
    // A collider changing between trigger and solid also moves between an object of its own and a
    // compound, so the structure has to be rebuilt before shapes are touched.
    for (auto* c : polled_)
        if (c->triggerApplied_ != c->isTrigger) structureDirty_ = true;
    if (structureDirty_) RebuildStructure();
    // The index advances inside the loop, because settling a collider moves the last one into slot
    // i and that one still has to be visited.
    for (size_t i = 0; i < polled_.size();) {
        Collider* c = polled_[i];
        // Wheels are left alone here; OnFixedStep simulates them after the sync.
        if (c->isWheel_) {
            ++i;
            continue;
        }
        bool changed = c->RebuildShapeIfChanged();
        // A solid collider below a body has no object to place. Its changes are passed on as
        // flags, so several changed children cost the body one rebuild.
        if (c->body_ && !c->isTrigger) {
            if (changed) c->body_->shapeDirty_ = true;
            if (c->gameObject()->layer() != c->layer_) {
                c->layer_ = c->gameObject()->layer();
                c->body_->layersDirty_ = true;
            }
            ++i;
            continue;
        }
        c->SyncObjectPose();
        // Level geometry marked static keeps the shape it was built with until it is moved or
        // scaled: polling thousands of level colliders each step would cost more than the step.
        if (!c->body_ && !c->isTrigger && c->shape_ && c->gameObject()->isStatic && MovedChannel() >= 0) {
            c->transform()->Watch(MovedChannel());
            c->transform()->ClearChanged(MovedChannel());
            Collider* last = polled_.back();
            polled_[i] = last;
            last->polled_ = static_cast<int>(i);
            polled_.pop_back();
            c->polled_ = -1;
            continue;
        }
        ++i;
    }
    for (auto* b : bodies) {
        if (!b->body_) continue;
        // Child placement relative to the pivot (scripts may move child colliders).
        Vector3 bp;
        Quaternion inv;
        // The pivot pose is read and inverted only once a child needs it, so a body whose children
        // did not change skips that work.
        bool pivotRead = false;
        for (auto* c : b->children_) {
            if (c->transform()->changeVersion() == c->poseVersion_ && !b->shapeDirty_) continue;
            if (!pivotRead) {
                bp = b->transform()->position();
                inv = Quaternion::Inverse(b->transform()->rotation());
                pivotRead = true;
            }
            Vector3 p;
            Quaternion q;
            c->ShapeWorldPose(p, q);
            // World pose to body frame. For an unrotated body at (10, 0, 0), a shape at (12, 1, 0)
            // gets the relative position (2, 1, 0).
            Vector3 rp = inv * (p - bp);
            Quaternion rq = inv * q;
            // Body and child moving together leave the relative pose equal up to rounding, and the
            // tolerances keep that from rebuilding the compound. The absolute value is needed
            // because q and -q are the same rotation.
            if (!Vector3::Approximately(rp, c->relPos_, 1e-5f) || std::abs(Quaternion::Dot(rq, c->relRot_)) < 1 - 1e-7f) {
                c->relPos_ = rp;
                c->relRot_ = rq;
                b->shapeDirty_ = true;
            }
            // Stored even when the pose was within tolerance, so the same version is not examined
            // again.
            c->poseVersion_ = c->transform()->changeVersion();
        }
        if (b->shapeDirty_) b->RebuildShape();
        else if (b->layersDirty_) b->UpdateShapeLayers(true);
        b->PreStep(dt);
    }
    for (auto* j : joints) j->Sync();
}

void PhysicsWorld::OnFixedStep(float dt) {
    // Written as a negation so that NaN is refused together with zero and negative steps.
    if (!(dt > 0)) return;
    Sync(dt);
    // Wheels act on the synchronised poses and push their bodies before the step.
    for (auto* b : bodies) b->wheelCount_ = 0;
    // Counted in a pass of its own so that each wheel sees the final number: on a body with four
    // wheels all of them are given 4, not 1 to 4. A wheel without a body is given 0.
    for (auto* w : wheels)
        if (Rigidbody* rb = w->attachedRigidbody()) ++rb->wheelCount_;
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider* w = wheels[i];
        w->Simulate(dt, w->attachedRigidbody() ? w->attachedRigidbody()->wheelCount_ : 0);
    }

    // Zero for the sub-step limit makes Bullet take one step of exactly dt, with no time
    // accumulated on its side.
    world->stepSimulation(dt, 0, dt);

    for (auto* b : bodies) b->PostStep();
    // Works on a copy because a breaking joint raises a callback, and the joint list may change
    // while the loop runs.
    std::vector<Joint*> js = joints;
    for (auto* j : js) j->CheckBreak(dt);
    RaiseCallbacks();
}

// Undoes the poses shown by OnAnimate, so that code running from here on sees the poses of the
// last step, not the blended ones.
void PhysicsWorld::OnInput() {
    for (auto* b : interpolated_) b->RestoreStepPose();
}

void PhysicsWorld::OnAnimate(float) {
    interpolated_.clear();
    float step = Time::fixedDeltaTime();
    // How far the frame is past the last step, as a fraction of a step: with a step of 0.02, time
    // 1.015 and fixed time 1.0 give 0.75. A step of zero gives 1, and the clamp below keeps the
    // result within 0..1.
    float alpha = step > 0 ? static_cast<float>((Time::time() - Time::fixedTime()) / step) : 1.0f;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    for (auto* b : bodies)
        if (b->interpolation != RigidbodyInterpolation::None && b->body_) {
            b->ShowInterpolated(alpha);
            if (b->Showing()) interpolated_.push_back(b);
        }
}

// ---------------------------------------------------------------- callbacks

namespace {
enum class Ev { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
// Holds handles because a callback for an earlier event can destroy either collider before this
// one is fired.
struct Event {
    Ev kind;
    Handle<Collider> self, other;
    Collision collision;  // for collisions, as seen from `self`
};

void Fire(const Event& e) {
    Collider* self = e.self.get();
    Collider* other = e.other.get();
    // If either side has gone in the meantime, the event is dropped.
    if (!self || !other) return;
    switch (e.kind) {
        case Ev::TriggerEnter: Deliver(self, [&](Behaviour* b) { b->OnTriggerEnter(other); }); break;
        case Ev::TriggerStay: Deliver(self, [&](Behaviour* b) { b->OnTriggerStay(other); }); break;
        case Ev::TriggerExit: Deliver(self, [&](Behaviour* b) { b->OnTriggerExit(other); }); break;
        case Ev::CollisionEnter: Deliver(self, [&](Behaviour* b) { b->OnCollisionEnter(e.collision); }); break;
        case Ev::CollisionStay: Deliver(self, [&](Behaviour* b) { b->OnCollisionStay(e.collision); }); break;
        case Ev::CollisionExit: Deliver(self, [&](Behaviour* b) { b->OnCollisionExit(e.collision); }); break;
    }
}

// Fills in only who the other side is. Contacts, impulse and relative velocity stay empty for the
// caller to set, and exits are sent that way.
Collision MakeCollision(Collider* self, Collider* other) {
    Collision c;
    c.collider = other;
    c.rigidbody = other->attachedRigidbody();
    c.gameObject = other->gameObject();
    c.transform = c.rigidbody ? c.rigidbody->transform() : other->transform();
    return c;
}

// Velocity of the body's point at p as it was before the step, since the solver has already
// changed the current one. It is v + w x r: with v = 0, w = (0, 0, 2) and r = (0, -1, 0) the point
// moves at (2, 0, 0). A missing body counts as standing still.
Vector3 PrePointVelocity(Rigidbody* rb, const Vector3& p) {
    if (!rb || !rb->bt()) return {};
    Vector3 v, w;
    rb->PreStepVelocities(v, w);
    return v + Vector3::Cross(w, p - rb->worldCenterOfMass());
}
}  // namespace

// Gathers this step's pairs from Bullet's manifolds, sorts them by id, and compares them with the
// remembered pairs: an unknown pair is an enter, a known one a stay, and one not seen this step an
// exit. Events are collected first and fired at the end.
void PhysicsWorld::RaiseCallbacks() {
    // Pairs seen in this step are marked with the new stamp; an older stamp later means the
    // contact has ended.
    ++stamp_;
    // Pairs of this step in reused storage, in the order of their instance ids (as before, when
    // they were kept in maps), so callbacks run in the same order every run.
    auto& touching = touching_;
    auto& overlapping = overlapping_;
    // Only the first used entries of touching belong to this step. The rest are leftovers whose
    // contact vectors keep their memory for reuse.
    size_t used = 0;
    overlapping.clear();
    auto entryFor = [&](Collider* a, Collider* b) -> TouchingPair& {
        // Searches from the newest entry because the points of one manifold follow each other, so
        // the pair is usually found at once.
        for (size_t i = used; i-- > 0;)
            if (touching[i].a == a && touching[i].b == b) return touching[i];
        // Growing the vector can move its entries, so a reference returned earlier must not be
        // kept across another call.
        if (used == touching.size()) touching.emplace_back();
        TouchingPair& e = touching[used++];
        e.a = a;
        e.b = b;
        e.pts.clear();
        e.impulse = {};
        e.heardA = Heard(a, false);
        e.heardB = Heard(b, false);
        return e;
    };

    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            Collider* c0 = Resolve(o0, pt.m_index0);
            Collider* c1 = Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->isTrigger || c1->isTrigger) {
                if (c0->isTrigger && c1->isTrigger) continue;
                // A positive distance is a gap; a trigger counts only real overlap.
                if (pt.getDistance() > 0) continue;
                Collider* t = c0->isTrigger ? c0 : c1;
                Collider* o = t == c0 ? c1 : c0;
                // A trigger needs a body on one side.
                if (!t->attachedRigidbody() && !o->attachedRigidbody()) continue;
                // Stored with the trigger first. Several points of one pair add the same entry
                // repeatedly, and the sort and unique below reduce them to one.
                overlapping.push_back({t, o});
                continue;
            }
            // A gap of up to 0.01 still counts as touching, so a resting contact that lifts
            // slightly does not alternate between exit and enter.
            if (pt.getDistance() > 0.01f) continue;
            // The lower id becomes a, so a pair has the same key whichever way round Bullet lists
            // its objects.
            bool swap = !ByInstance(c0, c1);
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            TouchingPair& entry = entryFor(a, b);
            if (!entry.heardA && !entry.heardB) continue;  // the pair is tracked; nobody reads its points
            // Bullet's normal points from body1 to body0, i.e. it pushes body0.
            Vector3 nrm = FromBt(pt.m_normalWorldOnB);
            // From here on the normal pushes a. With the ground as id 3 and a box on it as id 7, a
            // is the ground and its normal is (0, -1, 0); the box gets the negated copy later.
            if (swap) nrm = -nrm;
            Vector3 p = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            entry.pts.push_back({p, nrm, pt.getDistance(), a, b});
            // Sums the impulses along the normals over all points of the pair; friction impulses
            // are not included.
            entry.impulse += nrm * pt.getAppliedImpulse();
        }
    }
    auto byIds = [](Collider* a0, Collider* b0, Collider* a1, Collider* b1) {
        int x0 = a0->GetInstanceID(), x1 = a1->GetInstanceID();
        return x0 != x1 ? x0 < x1 : b0->GetInstanceID() < b1->GetInstanceID();
    };
    // Stops at used, so leftovers from earlier steps are not mixed in.
    std::sort(touching.begin(), touching.begin() + static_cast<std::ptrdiff_t>(used),
              [&](const TouchingPair& x, const TouchingPair& y) { return byIds(x.a, x.b, y.a, y.b); });
    std::sort(overlapping.begin(), overlapping.end(),
              [&](const auto& x, const auto& y) { return byIds(x.first, x.second, y.first, y.second); });
    // unique removes only neighbours, so it depends on the sort just before it.
    overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
    using Contacts = TouchingPair;

    // Pairs are tracked whoever listens (a listener enabled later sees stays, not enters); events
    // are built only for the sides whose objects take them.
    std::vector<Event> events;
    auto triggerEvents = [&](Ev kind, Collider* t, Collider* o) {
        if (Heard(t, true)) events.push_back({kind, t, o, {}});
        if (Heard(o, true)) events.push_back({kind, o, t, {}});
    };
    for (auto& pair : overlapping) {
        PairKey k{pair.first, pair.second};
        auto it = triggers_.find(k);
        if (it == triggers_.end()) {
            triggers_[k] = {pair.first, pair.second, stamp_};
            triggerEvents(Ev::TriggerEnter, pair.first, pair.second);
        } else {
            it->second.stamp = stamp_;
            triggerEvents(Ev::TriggerStay, pair.first, pair.second);
        }
    }
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        if (it->second.stamp != stamp_) {
            // The handles are asked, not the key's raw pointers, which may belong to a destroyed
            // collider. A pair with a side gone is erased without an event.
            Collider* t = it->second.ha.get();
            Collider* o = it->second.hb.get();
            if (t && o) triggerEvents(Ev::TriggerExit, t, o);
            it = triggers_.erase(it);
        } else {
            ++it;
        }
    }

    auto collisionEvents = [&](Ev kind, Contacts& c) {
        if (!c.heardA && !c.heardB) return;
        Vector3 va, vb;
        if (!c.pts.empty()) {
            Vector3 p = c.pts.front().point;
            va = PrePointVelocity(c.a->attachedRigidbody(), p);
            vb = PrePointVelocity(c.b->attachedRigidbody(), p);
        }
        if (c.heardA) {
            Collision ca = MakeCollision(c.a, c.b);
            ca.contacts = c.pts;
            ca.impulse = c.impulse;
            // Other side minus this side: if a is a box falling at (0, -5, 0) onto static ground,
            // this is 0 - (0, -5, 0) = (0, 5, 0).
            if (!c.pts.empty()) ca.relativeVelocity = vb - va;
            events.push_back({kind, c.a, c.b, std::move(ca)});
        }
        if (c.heardB) {
            Collision cb = MakeCollision(c.b, c.a);
            // The view from b is the mirror image: impulse and normals change sign and the two
            // colliders swap places, while point and separation stay as they are.
            cb.impulse = -c.impulse;
            cb.contacts.reserve(c.pts.size());
            for (const auto& p : c.pts) cb.contacts.push_back({p.point, -p.normal, p.separation, c.b, c.a});
            if (!c.pts.empty()) cb.relativeVelocity = va - vb;
            events.push_back({kind, c.b, c.a, std::move(cb)});
        }
    };
    for (size_t i = 0; i < used; ++i) {
        Contacts& c = touching[i];
        PairKey k{c.a, c.b};
        auto it = collisions_.find(k);
        if (it == collisions_.end()) {
            collisions_[k] = {c.a, c.b, stamp_};
            collisionEvents(Ev::CollisionEnter, c);
        } else {
            it->second.stamp = stamp_;
            collisionEvents(Ev::CollisionStay, c);
        }
    }
    for (auto it = collisions_.begin(); it != collisions_.end();) {
        if (it->second.stamp != stamp_) {
            Collider* a = it->second.ha.get();
            Collider* b = it->second.hb.get();
            if (a && b) {
                // A pair that has parted has no points, so the exit carries no contacts, zero
                // impulse and zero relative velocity.
                Contacts c{a, b, {}, {}, Heard(a, false), Heard(b, false)};
                collisionEvents(Ev::CollisionExit, c);
            }
            it = collisions_.erase(it);
        } else {
            ++it;
        }
    }
    // Fired only after the pair maps are finished with, because a callback may lead to
    // RaiseExitsFor or ForgetPairs, which erase from those maps.
    for (const auto& e : events) Fire(e);
}

// Ends all pairs of one collider at once, telling both sides, without waiting for a step. The
// pairs are erased before anything fires, so the next step cannot report the same exit again.
void PhysicsWorld::RaiseExitsFor(Collider* c) {
    std::vector<Event> events;
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        if (it->first.a == c || it->first.b == c) {
            Collider* t = it->second.ha.get();
            Collider* o = it->second.hb.get();
            if (t && o) {
                events.push_back({Ev::TriggerExit, t, o, {}});
                events.push_back({Ev::TriggerExit, o, t, {}});
            }
            it = triggers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = collisions_.begin(); it != collisions_.end();) {
        if (it->first.a == c || it->first.b == c) {
            Collider* a = it->second.ha.get();
            Collider* b = it->second.hb.get();
            if (a && b) {
                events.push_back({Ev::CollisionExit, a, b, MakeCollision(a, b)});
                events.push_back({Ev::CollisionExit, b, a, MakeCollision(b, a)});
            }
            it = collisions_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& e : events) Fire(e);
}

// Drops the collider's pairs without any callback. Keys are compared by address only and are not
// followed.
void PhysicsWorld::ForgetPairs(Collider* c) {
    for (auto* m : {&triggers_, &collisions_})
        for (auto it = m->begin(); it != m->end();)
            it = (it->first.a == c || it->first.b == c) ? m->erase(it) : std::next(it);
}

// ---------------------------------------------------------------- settings

Vector3 Physics::gravity() { return settings().gravity; }
void Physics::SetGravity(const Vector3& g) {
    if (!IsFinite(g)) {
        Log::Error("Physics: gravity must be finite; ignored");
        return;
    }
    settings().gravity = g;
    // Without a world the value just waits in the settings, and the constructor applies it.
    if (auto* w = PhysicsWorld::Instance()) w->world->setGravity(ToBt(g));
}
bool Physics::queriesHitTriggers() { return settings().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { settings().queriesHitTriggers = on; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::ErrorF("Physics: IgnoreLayerCollision layers must be 0..31 (got {} and {})", a, b);
        return;
    }
    auto& s = settings();
    if (ignore) {
        // Both rows are written to keep the matrix symmetric: for layers 3 and 5, bit 5 of
        // ignore[3] and bit 3 of ignore[5].
        s.ignore[a] |= 1u << b;
        s.ignore[b] |= 1u << a;
    } else {
        s.ignore[a] &= ~(1u << b);
        s.ignore[b] &= ~(1u << a);
    }
    // Pairs that already overlap keep their cached contacts, so they have to be refreshed for the
    // new matrix to reach them.
    if (auto* w = PhysicsWorld::Instance()) w->RefreshPairs();
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // Layers out of range report as not ignored, in agreement with LayersCollide.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (settings().ignore[a] & (1u << b)) != 0;
}

// Runs the sync with a zero time step, so nothing is simulated and no contact callbacks are
// raised. If no world exists it does nothing and does not create one.
void Physics::SyncTransforms() {
    if (auto* w = PhysicsWorld::Instance()) w->Sync(0);
}

}  // namespace eng
