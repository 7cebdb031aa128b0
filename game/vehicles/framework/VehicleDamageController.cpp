/*
 * Turns collisions into dents and part damage, and undoes them again. Init collects the deformable
 * meshes, colliders and parts under the vehicle and keeps the undamaged vertices. OnCollision
 * filters a contact and queues one record per contact point; CheckDamageQueue takes records off
 * the queue, DoSetDamage bends the working vertices and gathers part damage, and FinalizeDamage
 * hands the results to meshes, colliders and parts once per batch. RestoreCar returns to the
 * stored shape at once or as a routine over several frames. Everything works on Verts, so
 * InitialVerts has to stay untouched.
 */
#include "game/vehicles/framework/VehicleDamageController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "game/vehicles/framework/CurveField.h"
#include "game/vehicles/framework/VehicleController.h"

using namespace eng;

ENG_COMPONENT(VehicleDamageController, eng::Behaviour);

void VehicleDamageController::Describe(TypeBuilder<VehicleDamageController>& t) {
    using V = VehicleDamageController;
    t.Field("DamageFactor", &V::DamageFactor)
        .Field("MaxCollisionMagnitude", &V::MaxCollisionMagnitude)
        .Field("MaxImpulseMagnitude", &V::MaxImpulseMagnitude)
        .Field("MaxDeformRadiusInMaxMag", &V::MaxDeformRadiusInMaxMag)
        .Field("DeformMultiplier", &V::DeformMultiplier)
        .Field("DamageDistanceCurve", &V::DamageDistanceCurve)
        .Field("MaxContactPoints", &V::MaxContactPoints)
        .Field("MaxDamageQueueCount", &V::MaxDamageQueueCount)
        .Field("UseNoise", &V::UseNoise)
        .Field("NoiseSize", &V::NoiseSize)
        .Field("CalculateNormals", &V::CalculateNormals)
        .Field("MoveCarWhileRestoring", &V::MoveCarWhileRestoring)
        .Field("SmoothMeshRestore", &V::SmoothMeshRestore)
        .Field("SmoothRestoreCurve", &V::SmoothRestoreCurve)
        .Field("SmoothRestoreSpeed", &V::SmoothRestoreSpeed)
        .Field("IgnoreDeformMeshes", &V::IgnoreDeformMeshes)
        .Field("IgnoreDeformColliders", &V::IgnoreDeformColliders)
        .Field("IgnoreFindInChildsMeshesAndColliders", &V::IgnoreFindInChildsMeshesAndColliders)
        .Field("EnableLogAndGizmo", &V::EnableLogAndGizmo)
        .Method("RestoreCar", &V::RestoreCar);
}

// Looked up on first use and again whenever the handle is empty, so it works before Start has run.
VehicleController* VehicleDamageController::Vehicle() {
    if (!vehicle_.get()) vehicle_ = Handle<VehicleController>(GetComponent<VehicleController>());
    return vehicle_.get();
}
Rigidbody* VehicleDamageController::RB() {
    if (!rb_.get()) rb_ = Handle<Rigidbody>(GetComponent<Rigidbody>());
    return rb_.get();
}

// Tests for descendants only: a listed transform itself is not ignored, just what hangs below it.
bool VehicleDamageController::Ignored(Transform* t) const {
    for (auto& h : IgnoreFindInChildsMeshesAndColliders)
        if (Transform* i = h.get(); i && t != i && t->IsChildOf(i)) return true;
    return false;
}

void VehicleDamageController::Start() { Init(); }

void VehicleDamageController::Init() {
    // Start, OnCollision and RestoreCar all lead here, whichever comes first. Running twice would
    // take dented vertices as the initial shape.
    if (inited_) return;
    // Remembered so that a restore can put the body's mass back.
    if (Rigidbody* rb = RB()) initialMass_ = rb->mass;
    meshes_.clear();
    // 2. meshes, each with its own copy
    for (MeshFilter* f : gameObject()->GetComponentsInChildren<MeshFilter>(false)) {
        // Meshes without vertices have nothing to bend, and an empty one would only add a useless
        // entry.
        if (!f->sharedMesh || f->sharedMesh->vertices.empty() || Ignored(f->transform())) continue;
        if (std::any_of(IgnoreDeformMeshes.begin(), IgnoreDeformMeshes.end(), [&](auto& h) { return h.get() == f; })) continue;
        DamageMeshData e;
        e.Transform = Handle<eng::Transform>(f->transform());
        e.Filter = Handle<MeshFilter>(f);
        e.Mesh = f->mesh();
        if (auto* mc = f->GetComponent<MeshCollider>();
            mc && std::none_of(IgnoreDeformColliders.begin(), IgnoreDeformColliders.end(), [&](auto& h) { return h.get() == mc; })) {
            e.MeshCollider = Handle<MeshCollider>(mc);
            e.ColliderTriangles = e.Mesh->triangles();
            // The collider takes over the mesh's vertices and triangles, so one vertex list can
            // deform the visible and the physical shape together.
            mc->SetMesh(e.Mesh->vertices, e.ColliderTriangles);
        }
        e.InitialVerts = e.Mesh->vertices;
        e.Verts = e.Mesh->vertices;
        meshes_.push_back(std::move(e));
    }
    if (meshes_.empty()) Log::Error("DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)");
    // 3. colliders without a mesh of their own
    for (MeshCollider* mc : gameObject()->GetComponentsInChildren<MeshCollider>(false)) {
        if (mc->vertices.empty() || Ignored(mc->transform())) continue;
        if (std::any_of(IgnoreDeformColliders.begin(), IgnoreDeformColliders.end(), [&](auto& h) { return h.get() == mc; })) continue;
        // Colliders already paired with a mesh above are skipped, or they would be deformed by two
        // entries. One whose mesh is on the ignore list is not paired and can still get an entry
        // here, without a visible mesh.
        if (std::any_of(meshes_.begin(), meshes_.end(), [&](auto& e) { return e.MeshCollider.get() == mc; })) continue;
        DamageMeshData e;
        e.Transform = Handle<eng::Transform>(mc->transform());
        e.MeshCollider = Handle<MeshCollider>(mc);
        e.InitialVerts = mc->vertices;
        e.Verts = mc->vertices;
        e.ColliderTriangles = mc->triangles;
        meshes_.push_back(std::move(e));
    }
    // 4. parts
    detachables_.clear();
    for (auto* d : gameObject()->GetComponentsInChildren<DetachableObject>(false)) detachables_.emplace_back(d);
    moveables_.clear();
    // Movable parts are collected even when inactive; the detachable and damageable lists take
    // active ones only.
    for (auto* m : gameObject()->GetComponentsInChildren<MoveableDO>(true)) moveables_.emplace_back(m);
    damageable_.clear();
    for (auto* d : gameObject()->GetComponentsInChildren<DamageableObject>(false)) damageable_.push_back({Handle<DamageableObject>(d), 0});
    // 5. the centre of the deformable shape; without one the vehicle's own origin
    Vector3 sum;
    // The centre is an average over vertices, not over meshes, so a dense mesh pulls it harder
    // than a coarse one.
    size_t n = 0;
    for (auto& e : meshes_)
        if (Transform* t = e.Transform.get())
            for (const Vector3& v : e.Verts) {
                sum += v + t->localPosition();
                ++n;
            }
    localCenterPoint_ = n ? sum / static_cast<float>(n) : Vector3::zero;
    inited_ = true;
}

Vector3 VehicleDamageController::CenterPoint() const { return transform()->TransformPoint(localCenterPoint_); }

// Rates a hit from 0 to 0.6. The first factor is the cosine between force and normal, with
// negative values cut to 0; the second runs from 0 for a force pointing away from the centre to 2
// for one pointing at it. A square hit aimed at the centre gives 1 * 2 * 0.3 = 0.6, while a force
// at 60 degrees to the normal and at right angles to the centre direction gives 0.5 * 1 * 0.3 =
// 0.15.
float VehicleDamageController::HitFactor(const Vector3& force, const Vector3& normal, const Vector3& point, const Vector3& center) {
    float f = force.magnitude();
    Vector3 dirF = f > 1e-5f ? force / f : Vector3::zero;
    float a = Mathf::Clamp01(Vector3::Dot(normal, dirF));
    Vector3 toC = center - point;
    float d = toC.magnitude();
    Vector3 dirC = d > 1e-5f ? toC / d : Vector3::zero;
    return a * (Vector3::Dot(dirF, dirC) + 1) * 0.3f;
}

// The radius is proportional to the capped force. With DamageFactor and massFactor at 1, a force
// of half MaxCollisionMagnitude reaches half of MaxDeformRadiusInMaxMag. A zero cap returns 0,
// which switches deformation off instead of dividing by zero.
float VehicleDamageController::DeformRadius(float forceLength, float massFactor) const {
    float f = std::fmin(forceLength, MaxCollisionMagnitude);
    float s = f * DamageFactor * massFactor;
    return MaxCollisionMagnitude != 0 ? MaxDeformRadiusInMaxMag * s / MaxCollisionMagnitude : 0;
}

// Collisions are dropped whole when the queue is over its limit or the vehicle is not the local
// one. The limit is tested before adding, so an accepted collision can push the queue past it by
// its own contacts. A first touch is worked off before returning; a lasting contact only queues
// its records.
void VehicleDamageController::OnCollision(const Collision& c, bool fromStay) {
    if (!inited_) Init();
    VehicleController* v = Vehicle();
    // 1.
    if (static_cast<int>(queue_.size()) > MaxDamageQueueCount || (v && !v->IsLocalVehicle)) return;
    // 2.-4.
    const int n = std::min(c.contactCount(), MaxContactPoints);
    if (n <= 0) return;
    // Scaling by 0.001 brings the impulse into a range comparable with the speed: 12000 becomes
    // 12, unless MaxImpulseMagnitude is lower.
    const float impulse = Mathf::Clamp(c.impulse.magnitude() * 0.001f, 0.0f, MaxImpulseMagnitude);
    const Vector3 V = c.relativeVelocity;
    const float speed = V.magnitude();
    float massFactor = 1;
    if (Rigidbody* other = c.rigidbody; other && !other->isKinematic) {
        Rigidbody* own = RB();
        // Light loose objects do less harm. A 20 kg object against a 1000 kg vehicle has a ratio
        // of 0.02 and a factor of about 0.14; above a ratio of 0.1 the factor stays 1. Kinematic
        // bodies and static scenery also keep 1.
        float r = own && own->mass > 0 ? Mathf::Clamp01(other->mass / own->mass) : 1;
        if (r <= 0.1f) massFactor = std::sqrt(r);
    }
    // 5.
    if (!(std::fmax(speed, fromStay ? impulse : 0) * DamageFactor > 1)) return;
    // 6.
    Vector3 f0, n0;
    // A lasting contact may press hard with hardly any relative speed, so the larger impulse then
    // supplies both force and normal.
    if (fromStay && impulse > speed) {
        f0 = Vector3::ClampMagnitude(c.impulse * 0.001f, MaxImpulseMagnitude);
        float m = c.impulse.magnitude();
        n0 = m > 1e-5f ? c.impulse / m : Vector3::zero;
    }
    // 7.
    const float share = 1.0f / static_cast<float>(n);
    const Vector3 center = CenterPoint();
    for (int i = 0; i < n; ++i) {
        const ContactPoint& cp = c.GetContact(i);
        Vector3 F, N;
        if (!fromStay || speed > impulse) {
            F = V;
            N = cp.normal;
        } else {
            F = f0;
            N = n0;
        }
        // In a lasting contact the force may come out pointing away from the centre; it is turned
        // round to dent inwards. The normal turns with it, which keeps the angle between them, and
        // so the first factor of HitFactor, unchanged.
        if (fromStay && Vector3::Dot(F, cp.point - center) > 0) {
            F = -F;
            N = -N;
        }
        queue_.push_back({cp.point, F, N, massFactor, share});
    }
    if (EnableLogAndGizmo) {
        if (fromStay && speed <= impulse) Log::InfoF("impuls {}", impulse);
        else Log::InfoF("relativeVelocity {}", speed);
    }
    // 9.
    if (!fromStay) CheckDamageQueue();
}

// One call handles at most MaxContactPoints records and leaves the rest queued, which bounds the
// work per call.
void VehicleDamageController::CheckDamageQueue() {
    for (int i = 0; i < MaxContactPoints && !queue_.empty(); ++i) {
        DamageData d = queue_.front();
        queue_.pop_front();
        DoSetDamage(d);
    }
    // Uploading vertices is the costly part, so it happens once after the batch and not at all if
    // every record was too weak.
    if (needFinalize_) {
        FinalizeDamage();
        needFinalize_ = false;
    }
}

void VehicleDamageController::DoSetDamage(const DamageData& d) {
    const Vector3 P = d.DamagePoint;
    Vector3 F = Vector3::ClampMagnitude(d.DamageForce, MaxCollisionMagnitude);
    const float f = F.magnitude();
    // 2.-4.
    const float m = HitFactor(F, d.SurfaceNormal, P, CenterPoint());
    // Glancing hits, and those directed away from the centre, end here without touching anything
    // or raising OnDamageAction.
    if (m <= 0.02f) return;
    // 5.
    const float S = f * DamageFactor * d.MassFactor;
    const float R = DeformRadius(f, d.MassFactor);
    const float R2 = R * R;
    const float D = DamageFactor * m * 0.01f;
    // 6. meshes
    for (auto& e : meshes_) {
        Transform* t = e.Transform.get();
        if (!t) continue;
        // The hit point and force are brought into each mesh's space, where its vertices live.
        Vector3 p = t->InverseTransformPoint(P);
        Bounds b;
        // Mesh bounds are refreshed in GiveVertices, so records of one batch share the box from
        // before the batch. An entry with just a collider measures its current vertices instead.
        if (e.Mesh) b = e.Mesh->bounds();
        else {
            Vector3 mn = e.Verts.empty() ? Vector3::zero : e.Verts[0], mx = mn;
            for (auto& v : e.Verts) {
                mn = Vector3::Min(mn, v);
                mx = Vector3::Max(mx, v);
            }
            b.SetMinMax(mn, mx);
        }
        b.Expand(R);  // R / 2 on every side
        Vector3 lo = b.min(), hi = b.max();
        // A cheap box test that spares far meshes the loop over their vertices.
        if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) continue;
        Vector3 Fl = t->InverseTransformDirection(F);
        for (Vector3& x : e.Verts) {
            float d2 = (x - p).sqrMagnitude();
            if (!(d2 < R2)) continue;
            // The curve is read at the squared ratio: a vertex at half the radius samples it at
            // 0.25, not at 0.5.
            float k = DamageDistanceCurve.Evaluate(d2 / R2);
            // Noise of about 0 to 1 becomes a weight of about 0.5 to 1.5, so dents look uneven.
            // Sampling by vertex position gives vertices that share a place the same weight, which
            // keeps seams closed.
            float w = UseNoise ? Mathf::PerlinNoise(NoiseSize * x.x, NoiseSize * x.y) + 0.5f : 1;
            x += Fl * (D * DeformMultiplier * k * w);
            e.Damaged = true;
        }
    }
    // 7. damageable parts: the larger of this record's damage and what is pending
    for (auto& slot : damageable_) {
        DamageableObject* part = slot.DamageableObject.get();
        if (!part || part->IsDead()) continue;
        Vector3 c = part->transform()->TransformPoint(part->LocalCenterPoint);
        float d2 = (c - P).sqrMagnitude();
        // Damage is only noted in the slot here and reaches the part in FinalizeDamage.
        if (d2 < R2) slot.TrySetMaxDamage(S * DamageDistanceCurve.Evaluate(d2 / R2) * m * d.DamageMultiplier);
    }
    // 8. movable parts
    for (auto& h : moveables_) {
        MoveableDO* part = h.get();
        if (!part || part->IsDead()) continue;
        Vector3 c = part->transform()->TransformPoint(part->LocalCenterPoint);
        float d2 = (c - P).sqrMagnitude();
        if (d2 < R2)
            part->MoveObject(part->transform()->InverseTransformDirection(F) * (D * DamageDistanceCurve.Evaluate(d2 / R2) * DeformMultiplier));
    }
    // 9. detachable panels
    for (auto& h : detachables_) {
        DetachableObject* part = h.get();
        if (!part) continue;
        Vector3 p = part->transform()->InverseTransformPoint(P);
        // A panel is tested at its own check points, and each one within the radius reports a
        // force, so one hit can report several times.
        for (const Vector3& q : part->DamageCheckPoints) {
            float d2 = (q - p).sqrMagnitude();
            if (d2 < R2) part->SetDamageForce(S * m * DamageDistanceCurve.Evaluate(d2 / R2));
        }
    }
    // 10.
    ActionExtentions::SafeInvoke(OnDamageAction, d);
    // Set after the listeners have run, so OnDamageAction sees meshes that have not yet received
    // the new vertices.
    needFinalize_ = true;
}

// Hands one vertex list to the mesh and its collider. With recalc off, normals and bounds keep
// their old values, which makes it cheap enough to call every frame; normals also depend on
// CalculateNormals.
void VehicleDamageController::GiveVertices(DamageMeshData& e, const std::vector<Vector3>& v, bool recalc) {
    if (e.Mesh) {
        e.Mesh->vertices = v;
        e.Mesh->MarkModified();
        if (recalc && CalculateNormals) e.Mesh->RecalculateNormals();
        if (recalc) e.Mesh->RecalculateBounds();
    }
    if (MeshCollider* mc = e.MeshCollider.get()) mc->SetMesh(v, e.ColliderTriangles);
}

void VehicleDamageController::FinalizeDamage() {
    for (auto& e : meshes_) {
        // Entries no record has bent are skipped, sparing their mesh and collider an update.
        if (!e.Damaged) continue;
        GiveVertices(e, e.Verts, true);
        e.Damaged = false;
    }
    for (auto& slot : damageable_) slot.ApplyDamage();
}

void VehicleDamageController::RestoreCar() {
    if (!inited_) Init();
    // A smooth restore still under way is stopped, or two routines would write the same vertices.
    // OnRestoreAction fires straight after the start, so in smooth mode its listeners run before
    // the shape is back.
    StopAllRoutines();
    if (SmoothMeshRestore) StartRoutine(SmoothRestoreCar());
    else ForceRestoreCar();
    ActionExtentions::SafeInvoke(OnRestoreAction);
}

void VehicleDamageController::ForceRestoreCar() {
    Rigidbody* rb = RB();
    // Lifting the body by 1 m and levelling it makes room for the restored shape, which might
    // otherwise overlap the ground.
    if (MoveCarWhileRestoring && rb) {
        rb->SetPosition(rb->position() + Vector3::up);
        rb->SetRotation(Quaternion::Euler(0, transform()->eulerAngles().y, 0));
    }
    for (auto& e : meshes_) {
        e.Verts = e.InitialVerts;
        GiveVertices(e, e.Verts, true);
        e.Damaged = false;
    }
    for (auto& d : detachables_)
        if (DetachableObject* p = d.get()) p->RestoreObject();
    for (auto& s : damageable_)
        if (DamageableObject* p = s.DamageableObject.get()) p->RestoreObject();
    for (auto& m : moveables_)
        if (MoveableDO* p = m.get()) p->RestoreObject();
    if (rb) rb->mass = initialMass_;
}

// Raises and levels the body over 1 / (2 * SmoothRestoreSpeed) seconds: a speed of 1 and 0.02 s
// steps add 0.04 each, so it takes about 25 steps.
Routine VehicleDamageController::ChangeRigidbody() {
    Rigidbody* rb = RB();
    if (!rb) co_return;
    Vector3 from = rb->position();
    Quaternion fromRot = rb->rotation();
    Vector3 to = from + Vector3::up;
    Quaternion toRot = Quaternion::Euler(0, transform()->eulerAngles().y, 0);
    float t = 0;
    while (t < 1) {
        co_await WaitForFixedUpdate{};
        t += Time::fixedDeltaTime() * SmoothRestoreSpeed * 2;
        // Fetched again after every wait, because the body may have been destroyed in the
        // meantime.
        if (Rigidbody* r = RB()) {
            r->SetPosition(Vector3::Lerp(from, to, Mathf::Clamp01(t)));
            r->SetRotation(Quaternion::Lerp(fromRot, toRot, t));
        }
    }
}

Routine VehicleDamageController::SmoothRestoreCar() {
    if (Rigidbody* rb = RB()) {
        rb->mass = initialMass_;
        rb->SetVelocity(Vector3::zero);
        rb->SetAngularVelocity(Vector3::zero);
        if (MoveCarWhileRestoring) {
            // Kinematic, so gravity and contacts do not disturb the lift; the last line of the
            // routine hands the body back to the simulation.
            rb->isKinematic = true;
            co_await ChangeRigidbody();
        }
    }
    for (auto& d : detachables_)
        if (DetachableObject* p = d.get()) {
            // Detached panels return one after another, 0.1 s apart. The handle is resolved again
            // afterwards because the panel may have gone during the wait.
            if (p->IsDetached()) co_await WaitForSeconds{0.1f};
            if (DetachableObject* q = d.get()) q->RestoreObject();
        }
    for (auto& m : moveables_)
        if (MoveableDO* p = m.get()) p->RestoreObject();
    // The dented shape is kept as a fixed starting point. Blending from the current vertices would
    // compound from frame to frame and no longer follow the curve.
    std::vector<std::vector<Vector3>> start;
    for (auto& e : meshes_) start.push_back(e.Verts);
    float t = 0;
    while (t < 1) {
        t += Time::deltaTime() * SmoothRestoreSpeed;
        // b is the restored fraction: a coordinate dented from 0 to 0.2 stands at 0.1 when the
        // curve gives 0.5.
        float b = SmoothRestoreCurve.Evaluate(t);
        for (size_t i = 0; i < meshes_.size(); ++i) {
            auto& e = meshes_[i];
            for (size_t k = 0; k < e.Verts.size() && k < e.InitialVerts.size(); ++k)
                e.Verts[k] = start[i][k] + (e.InitialVerts[k] - start[i][k]) * b;
            GiveVertices(e, e.Verts, false);
        }
        co_await NextFrame{};
    }
    // The curve need not end exactly at 1, so the initial vertices are copied outright, and
    // normals and bounds, left alone during the blend, are recalculated.
    for (auto& e : meshes_) {
        e.Verts = e.InitialVerts;
        GiveVertices(e, e.Verts, true);
    }
    for (auto& s : damageable_)
        if (DamageableObject* p = s.DamageableObject.get()) p->RestoreObject();
    if (Rigidbody* rb = RB()) rb->isKinematic = false;
}

// Takes over the tuning values but not the ignore lists or EnableLogAndGizmo, which stay this
// component's own.
void VehicleDamageController::CopySettings(const VehicleDamageController& o) {
    DamageFactor = o.DamageFactor;
    MaxCollisionMagnitude = o.MaxCollisionMagnitude;
    MaxImpulseMagnitude = o.MaxImpulseMagnitude;
    MaxDeformRadiusInMaxMag = o.MaxDeformRadiusInMaxMag;
    DamageDistanceCurve = o.DamageDistanceCurve;
    DeformMultiplier = o.DeformMultiplier;
    MaxContactPoints = o.MaxContactPoints;
    MaxDamageQueueCount = o.MaxDamageQueueCount;
    UseNoise = o.UseNoise;
    CalculateNormals = o.CalculateNormals;
    NoiseSize = o.NoiseSize;
    MoveCarWhileRestoring = o.MoveCarWhileRestoring;
    SmoothMeshRestore = o.SmoothMeshRestore;
    SmoothRestoreSpeed = o.SmoothRestoreSpeed;
    SmoothRestoreCurve = AnimationCurve(o.SmoothRestoreCurve.keys);
}

// Returns a copy of the working vertices, dents included, or an empty list for a filter that is
// not tracked or before Init has run.
std::vector<Vector3> VehicleDamageController::VerticesOf(const MeshFilter* m) const {
    for (auto& e : meshes_)
        if (e.Filter.get() == m) return e.Verts;
    return {};
}
std::vector<Vector3> VehicleDamageController::InitialVerticesOf(const MeshFilter* m) const {
    for (auto& e : meshes_)
        if (e.Filter.get() == m) return e.InitialVerts;
    return {};
}
