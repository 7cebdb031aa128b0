/*
 * Turns collider settings into Bullet shapes and keeps the matching Bullet objects in step with
 * the transform. RebuildShapeIfChanged gathers the numbers a shape depends on and, when they
 * differ from the last set, has the subclass make a new shape in CreateShape. A solid collider
 * under a body stops there and leaves its shape for the body's compound; triggers and colliders
 * without a body also get a collision object here, which SyncObjectPose then moves and refilters.
 * Detach undoes all of this. Unusable settings give a null shape and one log line.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

ENG_COMPONENT(Collider, Behaviour);
ENG_COMPONENT(BoxCollider, Collider);
ENG_COMPONENT(SphereCollider, Collider);
ENG_COMPONENT(CapsuleCollider, Collider);
ENG_COMPONENT(MeshCollider, Collider);
ENG_COMPONENT(TerrainCollider, Collider);

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center).Field("material", &Collider::material);
}
void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size); }
void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) { t.Field("radius", &SphereCollider::radius); }
void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}
void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.Field("vertices", &MeshCollider::vertices).Field("triangles", &MeshCollider::triangles).Field("convex", &MeshCollider::convex);
}
void TerrainCollider::Describe(TypeBuilder<TerrainCollider>& t) {
    t.Field("resolution", &TerrainCollider::resolution).Field("size", &TerrainCollider::size).Field("heights", &TerrainCollider::heights);
}

// The derived part is already gone when this runs, so pairs are dropped without raising exit
// events.
Collider::~Collider() { Detach(false); }

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }

void Collider::OnDisable() {
    Detach(true);
}

// Takes the collider out of the simulation and frees what it owns. The compound and the collision
// object refer to the shape by raw pointer, so both let go of it before it is deleted. Pointers
// are nulled on the way, so a second call, such as the destructor after OnDisable, has nothing
// left to free.
void Collider::Detach(bool raiseExits) {
    auto* w = PhysicsWorld::Instance();
    if (!w) return;
    if (raiseExits) w->RaiseExitsFor(this);
    else w->ForgetPairs(this);
    if (body_) {
        auto& ch = body_->children_;
        // body_ can be set while the collider is not among the children; the compound is then left
        // alone.
        if (std::find(ch.begin(), ch.end(), this) != ch.end()) {
            ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
            // The compound is rebuilt now and not at a later step, because shape_ is deleted
            // further down.
            body_->shapeDirty_ = true;
            body_->RebuildShape();  // the compound must not keep our shape
        }
        body_ = nullptr;
    }
    if (object_) {
        // Bullet's world keeps a raw pointer to the object, so it has to be removed before the
        // delete.
        w->world->removeCollisionObject(object_);
        delete object_;
        object_ = nullptr;
    }
    delete shape_;
    shape_ = nullptr;
    // Makes the next RebuildShapeIfChanged build again even if the settings are the same as
    // before.
    hasParams_ = false;
    w->RemoveCollider(this);
}

// Compares with the last message only, so a fault that persists from step to step logs once, while
// messages A, B, A log three times.
void Collider::LogOnce(const std::string& text) const {
    if (text == lastLog_) return;
    lastLog_ = text;
    Log::Error(text);
}

Bounds Collider::bounds() const {
    // Without a shape the box has zero size and sits at the pivot.
    if (!shape_) return Bounds(transform()->position(), Vector3{});
    Vector3 p;
    Quaternion q;
    ShapeWorldPose(p, q);
    btVector3 mn, mx;
    shape_->getAabb(ToBt(p, q), mn, mx);
    return Bounds(FromBt((mn + mx) * 0.5f), FromBt(mx - mn));
}

// The offset goes through the full transform, scale included, but the pose itself carries no
// scale, since CreateShape bakes that into the shape. With centre (1,0,0), scale 2, no rotation
// and the pivot at (5,0,0), the shape sits at (7,0,0).
void Collider::ShapeWorldPose(Vector3& pos, Quaternion& rot) const {
    pos = transform()->TransformPoint(ShapeOrigin());
    rot = transform()->rotation();
}

// Returns true when shape_ was replaced, also by null, so that a holder of the old pointer knows
// to take the new one. Returns false when nothing relevant changed.
bool Collider::RebuildShapeIfChanged() {
    scratch_.n = 0;
    ShapeParams(scratch_);
    unsigned long version = transform()->changeVersion();
    // The world scale is worked out again only after the transform has changed, which keeps the
    // check cheap for colliders at rest.
    if (version != scaleVersion_) {
        scale_ = transform()->lossyScale();
        scaleVersion_ = version;
    }
    Vector3 s = scale_;
    scratch_.push_back(s.x);
    scratch_.push_back(s.y);
    scratch_.push_back(s.z);
    // The list treats NaN as equal to NaN, so a NaN setting does not force a rebuild on each
    // check.
    if (hasParams_ && scratch_ == params_) return false;
    auto* w = PhysicsWorld::Instance();
    // Stored before the build, so settings that fail are not tried again until one of them
    // changes.
    params_ = scratch_;
    hasParams_ = true;
    btCollisionShape* fresh = nullptr;
    if (IsFinite(center) && IsFinite(s)) fresh = CreateShape(s);
    else LogOnce(std::string(type() ? type()->name : "Collider") + " '" + gameObject()->name() + "': centre or scale is not finite; collider left out");
    if (object_) {
        w->world->removeCollisionObject(object_);
        delete object_;
        object_ = nullptr;
    }
    delete shape_;
    shape_ = fresh;
    // Marks the stored pose as out of date; it becomes current again below if an object is made.
    poseVersion_ = ~0ul;
    if (!shape_) return true;
    shape_->setUserPointer(this);  // child pairs of a compound are filtered by this collider's layer
    // Solid colliders under a body skip this block, as the body's compound carries their shape.
    if (!body_ || isTrigger) {
        object_ = new btCollisionObject();
        object_->setCollisionShape(shape_);
        object_->setUserIndex(kObjCollider);
        object_->setUserPointer(this);
        // Bullet runs its contact-added callback for a contact only if one of the two objects has
        // this flag.
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        int group, mask;
        if (isTrigger) {
            // Sensors stay awake so that sleeping bodies inside keep reporting, and never push.
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
            group = btBroadphaseProxy::SensorTrigger;
            // AllFilter has all bits set, so the XOR clears just the static bit. A trigger without
            // a body ignores static objects, while one that follows a body can also meet them.
            mask = body_ ? btBroadphaseProxy::AllFilter : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            group = btBroadphaseProxy::StaticFilter;
            // Static objects do not pair with one another.
            mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
        }
        object_->setCollisionFlags(flags);
        // Static objects rest like static bodies: no bounds refresh or pair tests of their own.
        object_->setActivationState(isTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        Vector3 p;
        Quaternion q;
        ShapeWorldPose(p, q);
        // The pose must be set before the object is added, because Bullet computes its broadphase
        // box from it at that moment.
        object_->setWorldTransform(ToBt(p, q));
        w->world->addCollisionObject(object_, group, mask);
        poseVersion_ = transform()->changeVersion();
        layer_ = gameObject()->layer();
    }
    return true;
}

// Cheap when nothing moved: two comparisons and no Bullet calls. The box is refreshed by hand
// because a sleeping static object gets no refresh from the world step.
void Collider::SyncObjectPose() {
    if (!object_) return;
    auto* w = PhysicsWorld::Instance();
    if (transform()->changeVersion() != poseVersion_) {
        Vector3 p;
        Quaternion q;
        ShapeWorldPose(p, q);
        object_->setWorldTransform(ToBt(p, q));
        w->world->updateSingleAabb(object_);
        poseVersion_ = transform()->changeVersion();
    }
    // Existing pairs were filtered by the old layer, so they have to be looked at again.
    if (gameObject()->layer() != layer_) {
        layer_ = gameObject()->layer();
        w->RefreshPairs(object_);
    }
}

// ---------------------------------------------------------------- shapes

static Vector3 Abs(const Vector3& v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
static float MaxAbs(const Vector3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

btCollisionShape* BoxCollider::CreateShape(const Vector3& scale) {
    // Bullet takes half extents, and signs are dropped: size 2 at scale -3 gives 3.
    Vector3 h = Vector3::Scale(Abs(size), Abs(scale)) * 0.5f;
    if (!IsFinite(h) || !IsFinite(center)) {
        LogOnce("BoxCollider '" + gameObject()->name() + "': size is not finite; collider left out");
        return nullptr;
    }
    // The lower bound keeps a flat box, such as one with size.y 0, from having no thickness.
    auto* s = new btBoxShape(ToBt(Vector3::Max(h, Vector3{1e-4f, 1e-4f, 1e-4f})));
    // Thin boxes get a smaller margin than the usual 0.04. A smallest half extent of 0.05 gives
    // 0.0101, while 0.5 would give 0.1001 and is capped at 0.04.
    s->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.2f + 1e-4f));
    return s;
}
// The scale is not listed here because RebuildShapeIfChanged appends it for all collider types.
void BoxCollider::ShapeParams(ShapeParamList& out) const {
    out.push_back(size.x);
    out.push_back(size.y);
    out.push_back(size.z);
}

btCollisionShape* SphereCollider::CreateShape(const Vector3& scale) {
    // A sphere cannot be stretched, so the largest scale axis counts: radius 0.5 at scale (1,-3,2)
    // gives 1.5.
    float r = std::abs(radius) * MaxAbs(scale);
    if (!std::isfinite(r) || r <= 0) {
        LogOnce("SphereCollider '" + gameObject()->name() + "': radius must be positive; collider left out");
        return nullptr;
    }
    return new btSphereShape(r);
}
void SphereCollider::ShapeParams(ShapeParamList& out) const { out.push_back(radius); }

btCollisionShape* CapsuleCollider::CreateShape(const Vector3& scale) {
    int axis = static_cast<int>(direction);
    float along = std::abs(scale[axis]);
    // The two axes across the capsule; for axis 1 these are 2 and 0. The larger one scales the
    // radius.
    float across = std::max(std::abs(scale[(axis + 1) % 3]), std::abs(scale[(axis + 2) % 3]));
    float r = std::abs(radius) * across;
    float h = std::abs(height) * along;
    if (!std::isfinite(r) || !std::isfinite(h) || r <= 0) {
        LogOnce("CapsuleCollider '" + gameObject()->name() + "': radius must be positive; collider left out");
        return nullptr;
    }
    // Bullet's capsule height leaves out the caps. Height 2 with radius 0.5 leaves a cylinder of
    // 1; height 0.6 with the same radius clamps to 0, which is a sphere.
    float cyl = std::max(0.0f, h - 2 * r);
    switch (direction) {
        case CapsuleDirection::X: return new btCapsuleShapeX(r, cyl);
        case CapsuleDirection::Z: return new btCapsuleShapeZ(r, cyl);
        default: return new btCapsuleShape(r, cyl);
    }
}
void CapsuleCollider::ShapeParams(ShapeParamList& out) const {
    for (float f : {radius, height, static_cast<float>(direction)}) out.push_back(f);
}

MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(std::vector<Vector3> v, std::vector<int> tris) {
    vertices = std::move(v);
    triangles = std::move(tris);
    // Lets ShapeParams show a change even when the counts and the first and last vertices stay the
    // same.
    ++meshVersion_;
}

btCollisionShape* MeshCollider::CreateShape(const Vector3& scale) {
    const std::string who = "MeshCollider '" + gameObject()->name() + "': ";
    for (const auto& v : vertices)
        if (!IsFinite(v)) {
            LogOnce(who + "a vertex is not finite; collider left out");
            return nullptr;
        }
    Rigidbody* rb = attachedRigidbody();
    // Bullet's triangle mesh shape is meant for objects that dynamics does not move, so a solid
    // mesh under a non-kinematic body falls back to its hull.
    bool hull = convex || (rb && !rb->isKinematic && !isTrigger);
    if (hull) {
        if (vertices.size() < 4) {
            LogOnce(who + "a convex mesh needs at least 4 vertices; collider left out");
            return nullptr;
        }
        auto* s = new btConvexHullShape();
        // Passing false puts off the bounds update, which then runs once after the loop and not
        // per point.
        for (const auto& v : vertices) s->addPoint(ToBt(Vector3::Scale(v, scale)), false);
        s->recalcLocalAabb();
        s->optimizeConvexHull();
        return s;
    }
    // The loop below reads three indices at a time, so a count such as 7 would run past the end.
    if (triangles.empty() || triangles.size() % 3 != 0) {
        LogOnce(who + "triangles must be a non-empty multiple of 3; collider left out");
        return nullptr;
    }
    // Checked up front, so the vertex lookups below need no test of their own.
    for (int i : triangles)
        if (i < 0 || i >= static_cast<int>(vertices.size())) {
            LogOnce(who + "a triangle index is out of range; collider left out");
            return nullptr;
        }
    // The shape reads the triangles from this mesh without owning it, hence the member.
    mesh_ = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i < triangles.size(); i += 3)
        mesh_->addTriangle(ToBt(Vector3::Scale(vertices[static_cast<size_t>(triangles[i])], scale)),
                           ToBt(Vector3::Scale(vertices[static_cast<size_t>(triangles[i + 1])], scale)),
                           ToBt(Vector3::Scale(vertices[static_cast<size_t>(triangles[i + 2])], scale)));
    return new btBvhTriangleMeshShape(mesh_.get(), true);
}

// The body's kinematic state is listed because it helps decide between hull and triangles. With
// the scale added the list holds 5 + 6 + 3 = 14 values, within its 16 slots.
void MeshCollider::ShapeParams(ShapeParamList& out) const {
    // Sizes, a version bumped by SetMesh, and a cheap sample of the data.
    for (float f : {static_cast<float>(vertices.size()), static_cast<float>(triangles.size()),
                    static_cast<float>(meshVersion_), convex ? 1.0f : 0.0f,
                    attachedRigidbody() && !attachedRigidbody()->isKinematic ? 1.0f : 0.0f})
        out.push_back(f);
    if (!vertices.empty()) {
        const Vector3& a = vertices.front();
        const Vector3& b = vertices.back();
        for (float f : {a.x, a.y, a.z, b.x, b.y, b.z}) out.push_back(f);
    }
}

btCollisionShape* TerrainCollider::CreateShape(const Vector3& scale) {
    const std::string who = "TerrainCollider '" + gameObject()->name() + "': ";
    // Widened before multiplying, so a large resolution does not overflow int.
    if (resolution < 2 || heights.size() != static_cast<size_t>(resolution) * static_cast<size_t>(resolution)) {
        LogOnce(who + "needs resolution >= 2 and resolution^2 heights; collider left out");
        return nullptr;
    }
    Vector3 sz = Vector3::Scale(size, Abs(scale));
    if (!IsFinite(sz) || sz.x <= 0 || sz.z <= 0) {
        LogOnce(who + "size must be positive; collider left out");
        return nullptr;
    }
    // Bullet's height field reads this buffer in place and makes no copy, so it is kept in a
    // member.
    scaled_.resize(heights.size());
    float lo = INFINITY, hi = -INFINITY;
    for (size_t i = 0; i < heights.size(); ++i) {
        // A height that is not finite is flattened to 0 and does not reject the whole terrain.
        float h = std::isfinite(heights[i]) ? heights[i] * sz.y : 0.0f;
        scaled_[i] = h;
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    // Bullet centres a height field between its lowest and highest value, and mid_ is that middle
    // before scaling. Heights 0 to 1 with size.y 10 and scale.y 2 give lo 0 and hi 20, so mid_ is
    // 10 / 2 = 5. The 1e-6 avoids dividing by zero.
    mid_ = 0.5f * (lo + hi) / std::max(1e-6f, std::abs(scale.y));
    auto* s = new btHeightfieldTerrainShape(resolution, resolution, scaled_.data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
    // There is one cell fewer than samples: 5 samples over 10 units are 2.5 apart. Heights are
    // already scaled, so y stays 1.
    s->setLocalScaling(btVector3(sz.x / static_cast<float>(resolution - 1), 1.0f, sz.z / static_cast<float>(resolution - 1)));
    return s;
}

// Moves from the corner to the middle of the grid. mid_ comes from CreateShape, so the pose has to
// be taken after a build.
Vector3 TerrainCollider::ShapeOrigin() const { return center + Vector3{size.x * 0.5f, mid_, size.z * 0.5f}; }

void TerrainCollider::ShapeParams(ShapeParamList& out) const {
    for (float f : {static_cast<float>(resolution), size.x, size.y, size.z, static_cast<float>(heights.size())}) out.push_back(f);
    // The sum stands for the whole grid: raising one height from 0.2 to 0.5 adds 0.3 and brings a
    // rebuild.
    float sum = 0;
    for (float h : heights) sum += h;
    out.push_back(sum);
}

}  // namespace eng
