// Scene queries on the Bullet world.
#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {

// Shared by the ray, overlap and sweep queries. It is brace-built as {mask, triggers} or {mask,
// triggers, ignoreBody}, so the field order matters; a null ignoreBody ignores nothing.
struct QueryFilter {
    int mask;
    bool triggers;
    const Rigidbody* ignoreBody = nullptr;
    bool Accept(const Collider* c) const {
        // Resolve's result is passed in unchecked by the contact and sweep callbacks, so null has
        // to be rejected here.
        if (!c || !c->HasShape()) return false;
        if (c->isTrigger && !triggers) return false;
        // The & 31 keeps the shift inside the int's 32 bits. A collider on layer 3 tests bit 8, so
        // a mask of 8 accepts it and a mask of 7 does not.
        if (!(mask & (1 << (c->gameObject()->layer() & 31)))) return false;
        // Drops every collider attached to the ignored body, not just one of its shapes.
        if (ignoreBody && c->attachedRigidbody() == ignoreBody) return false;
        return true;
    }
};

// Turns the per-call option into a plain bool before the filter is built. The global setting is
// read only for UseGlobal; a value other than Collide or UseGlobal excludes triggers.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
}

// Asks for the instance rather than Get(), so a query does not create the world; callers treat
// null as "nothing hit". Only a dirty structure causes a sync here, with dt 0. A transform that
// merely moved does not.
PhysicsWorld* ReadyWorld() {
    auto* w = PhysicsWorld::Instance();
    if (w && w->structureDirty()) w->Sync(0);
    return w;
}

// The collider must not be null: its body and transform are read here. The normal is stored as
// given, so callers normalise it first.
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

// ---------------------------------------------------------------- rays
//
// Candidates come from the broadphase; each collider is then tested on its own, so that a body's
// children are filtered (layer, ignored body) before any shape test. Boxes, spheres and capsules
// are intersected exactly: Bullet's general convex ray test is approximate and misses or lands
// centimetres off on large boxes. A ray that starts inside a shape, or meets a mesh or terrain
// from behind, does not report it.

// Entry of a ray (origin o, unit direction d, local frame) into a box of half extents h.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, double len, double& t, btVector3& n) {
    // Clips the ray against three pairs of parallel planes: tmin is the latest entry, tmax the
    // earliest exit. From (-5,0,0) along +x into half extents of 1, x gives entry 4 and exit 6,
    // while y and z set no limit, so the hit is at 4 with normal -x.
    double tmin = -INFINITY, tmax = INFINITY;
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        double oi = o[i], di = d[i], hi = h[i];
        // The ray runs parallel to this pair of planes, so dividing by di is useless. Either it
        // starts outside them and can never enter, or this axis sets no limit.
        if (std::abs(di) < 1e-12) {
            if (oi < -hi || oi > hi) return false;
            continue;
        }
        double t0 = (-hi - oi) / di, t1 = (hi - oi) / di;
        // Sign of the entry face's normal. A ray going up the axis enters at -h, whose normal
        // points down; a ray going down it gets its two crossings swapped and enters at +h.
        double s = -1;
        if (t0 > t1) std::swap(t0, t1), s = 1;
        if (t0 > tmin) tmin = t0, axis = i, sign = s;
        tmax = std::min(tmax, t1);
    }
    // No axis means the direction was practically zero. tmin > tmax means the ray leaves one pair
    // of planes before entering another. A negative tmin means the box is behind or the ray starts
    // inside; a start exactly on a face, tmin 0, still counts.
    if (axis < 0 || tmin > tmax || tmin < 0 || tmin > len) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = static_cast<btScalar>(sign);
    return true;
}

// Entry into a sphere of radius r centred at c (local frame).
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, double r, double len, double& t,
               btVector3& n) {
    // With d of unit length the quadratic reduces to t² + 2bt + cc = 0. For oc = (0,0,-5), d = +z
    // and r = 1: b is -5, cc is 24, disc is 1, and the entry is 5 - 1 = 4.
    btVector3 oc = o - c;
    double b = oc.dot(d);
    double cc = static_cast<double>(oc.length2()) - r * r;
    if (cc < 0) return false;  // starts inside
    double disc = b * b - cc;
    if (disc < 0) return false;
    double tt = -b - std::sqrt(disc);
    // The smaller root is the entry. Starts inside have already returned, so a negative value here
    // means the sphere lies behind the origin.
    if (tt < 0 || tt > len) return false;
    t = tt;
    // The hit point relative to the centre has length r, so dividing by r gives a unit normal
    // without a square root.
    n = (oc + d * static_cast<btScalar>(tt)) / static_cast<btScalar>(r);
    return true;
}

// Entry into a capsule around local axis `a`: the first entry into its cylinder or end spheres.
bool RayCapsule(const btVector3& o, const btVector3& d, int a, double r, double hh, double len, double& t,
                btVector3& n) {
    // hh is half the length of the straight part, without the end caps. The start is inside
    // exactly when it is closer than r to the segment from -hh to hh, so its axis coordinate is
    // clamped to that segment.
    double along = std::clamp(static_cast<double>(o[a]), -hh, hh);
    btVector3 nearest(0, 0, 0);
    nearest[a] = static_cast<btScalar>(along);
    if (static_cast<double>((o - nearest).length2()) < r * r) return false;  // starts inside
    bool hit = false;
    double best = len;
    // Removing the axis component turns the cylinder into a circle in a plane. The flattened
    // direction is no longer of unit length, so the full quadratic with A is needed, yet tt is
    // still measured along the original ray.
    btVector3 op = o, dp = d;
    op[a] = 0;
    dp[a] = 0;
    double A = dp.length2(), B = op.dot(dp), C = static_cast<double>(op.length2()) - r * r;
    // When A is about zero the ray runs along the axis and can enter only through an end sphere.
    if (A > 1e-12) {
        double disc = B * B - A * C;
        if (disc >= 0) {
            double tt = (-B - std::sqrt(disc)) / A;
            double y = o[a] + tt * d[a];
            // The quadratic describes an endless cylinder. An entry beyond ±hh is not on the
            // capsule, and the end spheres decide there.
            if (tt >= 0 && tt <= best && std::abs(y) <= hh) {
                best = tt, hit = true;
                n = (op + dp * static_cast<btScalar>(tt)) / static_cast<btScalar>(r);
            }
        }
    }
    // Passing best as the length rejects a sphere entered beyond the hit already found. This also
    // drops the part of an end sphere that lies within the cylinder, since the ray reaches the
    // cylinder wall first.
    for (double s : {-1.0, 1.0}) {
        btVector3 c(0, 0, 0);
        c[a] = static_cast<btScalar>(s * hh);
        double tt;
        btVector3 nn;
        if (RaySphere(o, d, c, r, best, tt, nn) && (!hit || tt < best)) best = tt, n = nn, hit = true;
    }
    if (hit) t = best;
    return hit;
}

// Meshes, terrain and hulls through Bullet, keeping only surfaces that face the ray.
struct ShapeRay : btCollisionWorld::RayResultCallback {
    // World direction of the ray. basis is the shape's rotation and brings local normals to world
    // space, so that the two can be compared.
    btVector3 dir;
    btMatrix3x3 basis;
    bool terrain = false;
    bool convex = false;
    bool found = false;
    btVector3 normal;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
        // A height field's surface faces up in its own frame, whichever way its triangles wind.
        if (terrain && (basis.transpose() * n).y() < 0) n = -n;
        // Rejected surfaces return the current fraction unchanged, so the ray is not shortened and
        // a facing surface farther on can still be found. For a convex shape, fraction 0 means the
        // ray began inside it.
        if (n.dot(dir) >= 0 || (convex && r.m_hitFraction <= 0)) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            // Lowering the fraction makes Bullet skip anything farther. The base class's hit
            // object is not set here, so callers must test found rather than hasHit().
            m_closestHitFraction = r.m_hitFraction;
            normal = n;
            found = true;
        }
        return m_closestHitFraction;
    }
};

// length is finite even for an infinite query, because CastRay substitutes a cap.
struct Ray {
    btVector3 from, dir;  // world origin and unit direction
    double length;
};

// The ray against one collider's shape at a world pose; distance in metres along the ray.
bool RayShape(const Ray& ray, const btCollisionObject* owner, const btCollisionShape* shape, const btTransform& pose,
              double maxDist, double& dist, btVector3& normal) {
    // The pose is a rotation and an offset without scale, so distances found in the local frame
    // are also world distances. The direction is only rotated; applying the offset to it would
    // bend the ray.
    btTransform inv = pose.inverse();
    btVector3 o = inv * ray.from;
    btVector3 d = pose.getBasis().transpose() * ray.dir;
    btVector3 n;
    bool hit = false;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            // Bullet keeps a box's inner extents reduced by its collision margin; this getter
            // returns the full size.
            hit = RayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), maxDist, dist, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = RaySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), maxDist,
                            dist, n);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            hit = RayCapsule(o, d, c->getUpAxis(), c->getRadius(), c->getHalfHeight(), maxDist, dist, n);
            break;
        }
        default: {
            ShapeRay cb;
            cb.dir = ray.dir;
            cb.basis = pose.getBasis();
            cb.terrain = shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
            cb.convex = shape->isConvex();
            // Without the unflipped-normal flag Bullet turns a triangle's normal towards the ray,
            // and the facing test in ShapeRay could no longer reject back faces. The second flag
            // selects the GJK convex cast for hulls.
            cb.m_flags = btTriangleRaycastCallback::kF_KeepUnflippedNormal |
                         btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            // The segment ends at maxDist, not at the ray's full length, so the resulting fraction
            // must be scaled by maxDist: 0.25 with a limit of 20 is 5 metres.
            btVector3 to = ray.from + ray.dir * static_cast<btScalar>(maxDist);
            btTransform a(btQuaternion::getIdentity(), ray.from), b(btQuaternion::getIdentity(), to);
            btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(owner), shape, pose, cb);
            if (!cb.found) return false;
            dist = cb.m_closestHitFraction * maxDist;
            normal = cb.normal.normalized();
            return true;
        }
    }
    // The exact tests return a local normal, which is rotated to world here. The default branch
    // has already returned with a world normal.
    if (hit) normal = pose.getBasis() * n;
    return hit;
}

// Visits every collider the ray meets, in no particular order: visit(collider, distance, normal).
// `limit` is read before each shape test, so a closest-hit visitor can shorten the ray as it goes.
template <typename Visit>
struct RayCandidates : btBroadphaseRayCallback {
    // These references must outlive the walk. limit in particular refers to the caller's variable,
    // so a value written by visit applies to the next shape test.
    const Ray& ray;
    const QueryFilter& filter;
    const double& limit;
    Visit& visit;
    RayCandidates(const Ray& r, const btVector3& to, const QueryFilter& f, const double& lim, Visit& v)
        : ray(r), filter(f), limit(lim), visit(v) {
        // As Bullet's own world ray test sets up the broadphase walk (unit direction, length as lambda).
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of a division by zero. The signs tell
            // the broadphase which corner of a bounding box the ray meets first on each axis.
            m_rayDirectionInverse[i] = r.dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / r.dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // Equals the ray's length, since the direction is a unit vector. It stays fixed during the
        // walk; a shrinking limit shortens only the shape tests.
        m_lambda_max = r.dir.dot(to - r.from);
    }
    void Test(Collider* c, const btCollisionObject* o, const btCollisionShape* s, const btTransform& pose) {
        double dist;
        btVector3 n;
        if (RayShape(ray, o, s, pose, limit, dist, n)) visit(c, dist, n);
    }
    // An object is either one collider or a body whose compound shape holds several. The user
    // index must be checked before the user pointer is cast.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kObjCollider) {
            auto* c = static_cast<Collider*>(o->getUserPointer());
            if (filter.Accept(c)) Test(c, o, o->getCollisionShape(), o->getWorldTransform());
        } else if (o->getUserIndex() == kObjBody) {
            auto* b = static_cast<Rigidbody*>(o->getUserPointer());
            if (b == filter.ignoreBody) return true;
            auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            const auto& kids = b->shapeColliders();
            // Child i of the compound belongs to shapeColliders()[i]. Taking the smaller count
            // keeps the index valid in both lists.
            int n = std::min(compound->getNumChildShapes(), static_cast<int>(kids.size()));
            for (int i = 0; i < n; ++i) {
                Collider* c = kids[static_cast<size_t>(i)];
                if (!filter.Accept(c)) continue;
                // A child's pose is relative to its body, so the body's world pose is applied on
                // the left.
                Test(c, o, compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i));
            }
        }
        return true;
    }
};

// Runs the ray; false when the query is unusable (no world, bad numbers).
template <typename Visit>
bool CastRay(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& f, const double& limit,
             Ray& ray, Visit& visit) {
    // A true result means the ray was run, not that it hit; hits are seen through visit alone. ray
    // is filled before the walk because the visitors compute hit points from it.
    auto* w = ReadyWorld();
    if (!w || !IsFinite(origin) || !IsFinite(dir) || std::isnan(maxDistance)) return false;
    Vector3 d = dir.normalized();
    if (d.sqrMagnitude() == 0 || maxDistance <= 0) return false;
    ray.from = ToBt(origin);
    ray.dir = ToBt(d);
    // Infinite rays are cut to 1e5. RayClosest and RayAll use the same number for their starting
    // limit, and the two must stay equal so the broadphase and shape tests cover the same
    // distance.
    ray.length = std::isfinite(maxDistance) ? maxDistance : 1e5;
    btVector3 to = ray.from + ray.dir * static_cast<btScalar>(ray.length);
    RayCandidates<Visit> cb(ray, to, f, limit, visit);
    w->world->getBroadphase()->rayTest(ray.from, to, cb);
    return true;
}

// Equal distances are decided by the lower instance ID, so results do not depend on the order in
// which the broadphase visits colliders.
bool Before(float d, const Collider* c, const RaycastHit& h) {
    return d < h.distance || (d == h.distance && c->GetInstanceID() < h.collider->GetInstanceID());
}

bool RayClosest(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& f, RaycastHit& out) {
    double limit = std::isfinite(maxDistance) ? maxDistance : 1e5;
    Ray ray;
    // The hit is filled in once, for the closest: a ray may meet several shapes on its way.
    Collider* best = nullptr;
    RaycastHit near;  // distance and collider of the best so far, for the order
    double bestDist = 0;
    btVector3 bestNormal;
    auto visit = [&](Collider* c, double dist, const btVector3& n) {
        // Compared as float, the precision kept in the hit, while the double is kept for computing
        // the point.
        float d = static_cast<float>(dist);
        if (best && !Before(d, c, near)) return;
        best = c;
        near.distance = d;
        near.collider = c;
        bestDist = dist;
        bestNormal = n;
        // CastRay reads this variable by reference. After a hit at 12 metres, later shapes are
        // tested over 12 metres only; one at exactly the same distance can still win on its ID.
        limit = dist;
    };
    // out is left untouched when nothing is hit.
    if (!CastRay(origin, dir, maxDistance, f, limit, ray, visit) || !best) return false;
    out = MakeHit(best, FromBt(ray.from + ray.dir * static_cast<btScalar>(bestDist)), FromBt(bestNormal.normalized()),
                  near.distance);
    return true;
}

// The limit stays constant here, unlike in RayClosest, because farther colliders must be found
// too. The result holds at most one hit per collider, nearest first, and is empty for an unusable
// query.
std::vector<RaycastHit> RayAll(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& f) {
    std::vector<RaycastHit> out;
    const double limit = std::isfinite(maxDistance) ? maxDistance : 1e5;
    Ray ray;
    auto visit = [&](Collider* c, double dist, const btVector3& n) {
        auto make = [&] { return MakeHit(c, FromBt(ray.from + ray.dir * static_cast<btScalar>(dist)), FromBt(n.normalized()), static_cast<float>(dist)); };
        for (auto& h : out)
            if (h.collider == c) {
                // A collider visited again keeps its nearer hit rather than getting a second
                // entry.
                if (dist < h.distance) h = make();
                return;
            }
        out.push_back(make());
    };
    CastRay(origin, dir, maxDistance, f, limit, ray, visit);
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return Before(a.distance, a.collider, b); });
    return out;
}

// filter and probe must be set before the test starts, as both callbacks read them.
struct Contacts : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<Collider*> found;
    // Replaces Bullet's group and mask check with the query's own filter. A body is let through
    // whole, because its colliders can only be told apart once a contact names the child.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == probe) return false;
        if (o->getUserIndex() == kObjCollider) return filter.Accept(static_cast<Collider*>(o->getUserPointer()));
        return o->getUserIndex() == kObjBody;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports points that are close but still apart. Only touching or penetrating
        // ones count as overlap.
        if (cp.getDistance() > 0) return 0;
        // The probe may arrive on either side of the pair, and the child index must come from the
        // same side as the other object.
        bool first = w0->getCollisionObject() == probe;
        const btCollisionObject* o = first ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = PhysicsWorld::Resolve(o, first ? i1 : i0);
        // One collider can produce several contact points, hence the duplicate check. This is also
        // where a body's individual colliders are filtered.
        if (filter.Accept(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

// The caller keeps ownership of the shape and checks its size. The probe lives on the stack and is
// not added to the world. Results are sorted by instance ID, which makes their order repeatable.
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
    // As in Contacts, bodies pass here and their colliders are filtered later, per hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kObjCollider) return filter.Accept(static_cast<Collider*>(o->getUserPointer()));
        return o->getUserIndex() == kObjBody;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // For a body's compound shape this index names the child that was hit. Standalone
        // colliders ignore it and resolve with index 0.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btCollisionObject* o = r.m_hitCollisionObject;
        Collider* c = o->getUserIndex() == kObjBody ? PhysicsWorld::Resolve(o, child) : PhysicsWorld::Resolve(o, 0);
        // Colliders in skip already have a hit at distance 0 and must not be listed twice. Every
        // path returns the fraction unchanged, so the sweep keeps its full length and reports all
        // colliders, not just the closest.
        if (!filter.Accept(c) || std::find(skip.begin(), skip.end(), c) != skip.end()) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The fraction covers the whole sweep: 0.3 of a 10 metre sweep is 3 metres.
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

// Combines an overlap test at the start with a sweep along the path, and returns one hit per
// collider, nearest first.
std::vector<RaycastHit> SphereAll(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                                  const QueryFilter& f) {
    std::vector<RaycastHit> out;
    auto* w = ReadyWorld();
    // Writing the radius test as !(radius > 0) also rejects NaN, which radius <= 0 would let
    // through.
    if (!w || !IsFinite(origin) || !IsFinite(dir) || !(radius > 0) || std::isnan(maxDistance)) return out;
    Vector3 d = dir.normalized();
    // Unlike a ray, a sphere accepts distance 0, which still reports what it touches at the start.
    if (d.sqrMagnitude() == 0 || maxDistance < 0) return out;
    btSphereShape sphere(radius);
    // Colliders the sphere starts in are hit at distance 0.
    std::vector<Collider*> inside = Overlap(sphere, origin, Quaternion::identity, f);
    // An initial overlap has no entry surface, so the sphere's centre serves as the point and the
    // reversed direction as the normal.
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
    // The hit is written only on success; after false it still holds the caller's old values.
    return RayClosest(origin, dir, maxDistance, {layerMask, HitTriggers(q)}, hit);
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
    // Hits are collected and sorted before copying, so a short buffer receives the nearest ones.
    // With 5 hits and room for 3, the nearest 3 are copied and 3 is returned, not the total.
    auto all = RayAll(origin, dir, maxDistance, {layerMask, HitTriggers(q)});
    size_t n = std::min(all.size(), buffer.size());
    std::copy_n(all.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask, QTI q) {
    Vector3 d = end - start;
    float len = d.magnitude();
    // Coinciding end points give no direction, and the division below would be by zero.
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
    // The list is sorted, so its front is the closest hit. An empty list leaves hit unchanged.
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& dir,
                                               float maxDistance, int layerMask, QTI q) {
    return SphereAll(origin, radius, dir, maxDistance, {layerMask, HitTriggers(q)});
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask, QTI q) {
    // Rejects zero, negative, NaN and infinite radii before a Bullet shape is built from them.
    if (!(radius > 0) || !std::isfinite(radius)) return {};
    btSphereShape s(radius);
    return Overlap(s, center, Quaternion::identity, {layerMask, HitTriggers(q)});
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, QTI q) {
    // A box that is flat on any axis is rejected, so it returns an empty list rather than a thin
    // overlap.
    if (!IsFinite(halfExtents) || halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0) return {};
    btBoxShape s(ToBt(halfExtents));
    return Overlap(s, center, orientation, {layerMask, HitTriggers(q)});
}

bool Physics::RaycastIgnoring(const Vector3& origin, const Vector3& dir, float maxDistance, int layerMask,
                              const Rigidbody* ignoreBody, RaycastHit& hit) {
    // Triggers are excluded here whatever the global setting says. A null ignoreBody makes this an
    // ordinary closest-hit ray.
    return RayClosest(origin, dir, maxDistance, {layerMask, false, ignoreBody}, hit);
}

}  // namespace eng
