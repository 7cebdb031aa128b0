// Scene queries on the Bullet world.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {

struct QueryFilter {
    int mask;
    bool triggers;
    const Rigidbody* ignoreBody = nullptr;
    bool Accept(const Collider* c) const {
        if (!c || !c->HasShape()) return false;
        if (c->isTrigger && !triggers) return false;
        if (!(mask & (1 << (c->gameObject()->layer() & 31)))) return false;
        if (ignoreBody && c->attachedRigidbody() == ignoreBody) return false;
        return true;
    }
};

bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
}

PhysicsWorld* ReadyWorld() {
    auto* w = PhysicsWorld::Instance();
    if (w && w->structureDirty()) w->Sync(0);
    return w;
}

RaycastHit MakeHit(Collider* c, const Vector3& p, const Vector3& n, float d) {
    RaycastHit h;
    h.point = p;
    h.normal = n;
    h.distance = d;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.transform = h.rigidbody ? h.rigidbody->transform() : c->transform();  // the body's, when there is one
    return h;
}

// Every hit along a ray, nearest per collider. Hits whose surface faces along the ray are the
// ray leaving a collider it started in (or a mesh's back face): those are not reported.
struct AllRay : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    std::vector<RaycastHit> hits;
    float length;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kObjCollider) return filter.Accept(static_cast<Collider*>(o->getUserPointer()));
        return o->getUserIndex() == kObjBody;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btCollisionObject* o = r.m_collisionObject;
        Collider* c = o->getUserIndex() == kObjBody ? PhysicsWorld::Resolve(o, child) : PhysicsWorld::Resolve(o, 0);
        if (!filter.Accept(c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 dir = to - from;
        if (n.dot(dir) >= 0) return m_closestHitFraction;
        float d = r.m_hitFraction * length;
        btVector3 p = from.lerp(to, r.m_hitFraction);
        for (auto& h : hits)
            if (h.collider == c) {
                if (d < h.distance) h = MakeHit(c, FromBt(p), FromBt(n.normalized()), d);
                return m_closestHitFraction;
            }
        hits.push_back(MakeHit(c, FromBt(p), FromBt(n.normalized()), d));
        m_collisionObject = o;
        return m_closestHitFraction;  // keep going: we want every hit
    }
};

std::vector<RaycastHit> RayAll(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& f) {
    std::vector<RaycastHit> out;
    auto* w = ReadyWorld();
    if (!w || !IsFinite(origin) || !IsFinite(dir) || std::isnan(maxDistance)) return out;
    Vector3 d = dir.normalized();
    if (d.sqrMagnitude() == 0 || maxDistance <= 0) return out;
    float len = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    AllRay cb;
    cb.filter = f;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + d * len);
    cb.length = len;
    w->world->rayTest(cb.from, cb.to, cb);
    out = std::move(cb.hits);
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    return out;
}

struct Contacts : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == probe) return false;
        if (o->getUserIndex() == kObjCollider) return filter.Accept(static_cast<Collider*>(o->getUserPointer()));
        return o->getUserIndex() == kObjBody;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        bool first = w0->getCollisionObject() == probe;
        const btCollisionObject* o = first ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = PhysicsWorld::Resolve(o, first ? i1 : i0);
        if (filter.Accept(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

std::vector<Collider*> Overlap(btCollisionShape& shape, const Vector3& p, const Quaternion& q, const QueryFilter& f) {
    auto* w = ReadyWorld();
    if (!w || !IsFinite(p)) return {};
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(ToBt(p, q));
    Contacts cb;
    cb.filter = f;
    cb.probe = &probe;
    w->world->contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return cb.found;
}

struct Sweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    std::vector<RaycastHit> hits;
    std::vector<Collider*> skip;
    btVector3 from, to;
    float length;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kObjCollider) return filter.Accept(static_cast<Collider*>(o->getUserPointer()));
        return o->getUserIndex() == kObjBody;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btCollisionObject* o = r.m_hitCollisionObject;
        Collider* c = o->getUserIndex() == kObjBody ? PhysicsWorld::Resolve(o, child) : PhysicsWorld::Resolve(o, 0);
        if (!filter.Accept(c) || std::find(skip.begin(), skip.end(), c) != skip.end()) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        float d = r.m_hitFraction * length;
        for (auto& h : hits)
            if (h.collider == c) {
                if (d < h.distance) h = MakeHit(c, FromBt(r.m_hitPointLocal), FromBt(n.normalized()), d);
                return m_closestHitFraction;
            }
        hits.push_back(MakeHit(c, FromBt(r.m_hitPointLocal), FromBt(n.normalized()), d));
        return m_closestHitFraction;
    }
};

std::vector<RaycastHit> SphereAll(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                                  const QueryFilter& f) {
    std::vector<RaycastHit> out;
    auto* w = ReadyWorld();
    if (!w || !IsFinite(origin) || !IsFinite(dir) || !(radius > 0) || std::isnan(maxDistance)) return out;
    Vector3 d = dir.normalized();
    if (d.sqrMagnitude() == 0 || maxDistance < 0) return out;
    btSphereShape sphere(radius);
    // Colliders the sphere starts in are hit at distance 0.
    std::vector<Collider*> inside = Overlap(sphere, origin, Quaternion::identity, f);
    for (auto* c : inside) out.push_back(MakeHit(c, origin, -d, 0));
    float len = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    Sweep cb;
    cb.filter = f;
    cb.skip = inside;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + d * len);
    cb.length = len;
    btTransform a(btQuaternion::getIdentity(), cb.from), b(btQuaternion::getIdentity(), cb.to);
    w->world->convexSweepTest(&sphere, a, b, cb);
    out.insert(out.end(), cb.hits.begin(), cb.hits.end());
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->GetInstanceID() < y.collider->GetInstanceID();
    });
    return out;
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& dir, RaycastHit& hit, float maxDistance, int layerMask,
                      QTI q) {
    auto all = RayAll(origin, dir, maxDistance, {layerMask, HitTriggers(q)});
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, int layerMask, QTI q) {
    RaycastHit h;
    return Raycast(origin, dir, h, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, int layerMask,
                                            QTI q) {
    return RayAll(origin, dir, maxDistance, {layerMask, HitTriggers(q)});
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& dir, std::span<RaycastHit> buffer,
                             float maxDistance, int layerMask, QTI q) {
    auto all = RayAll(origin, dir, maxDistance, {layerMask, HitTriggers(q)});
    size_t n = std::min(all.size(), buffer.size());
    std::copy_n(all.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask, QTI q) {
    Vector3 d = end - start;
    float len = d.magnitude();
    if (len <= 0) return false;
    return Raycast(start, d / len, hit, len, layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QTI q) {
    RaycastHit h;
    return Linecast(start, end, h, layerMask, q);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& dir, RaycastHit& hit, float maxDistance,
                         int layerMask, QTI q) {
    auto all = SphereAll(origin, radius, dir, maxDistance, {layerMask, HitTriggers(q)});
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& dir,
                                               float maxDistance, int layerMask, QTI q) {
    return SphereAll(origin, radius, dir, maxDistance, {layerMask, HitTriggers(q)});
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask, QTI q) {
    if (!(radius > 0) || !std::isfinite(radius)) return {};
    btSphereShape s(radius);
    return Overlap(s, center, Quaternion::identity, {layerMask, HitTriggers(q)});
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, QTI q) {
    if (!IsFinite(halfExtents) || halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0) return {};
    btBoxShape s(ToBt(halfExtents));
    return Overlap(s, center, orientation, {layerMask, HitTriggers(q)});
}

bool Physics::RaycastIgnoring(const Vector3& origin, const Vector3& dir, float maxDistance, int layerMask,
                              const Rigidbody* ignoreBody, RaycastHit& hit) {
    QueryFilter f{layerMask, false, ignoreBody};
    auto all = RayAll(origin, dir, maxDistance, f);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

}  // namespace eng
