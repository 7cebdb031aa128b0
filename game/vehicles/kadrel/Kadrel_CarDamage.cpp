// The package car's collision damage: the deformable meshes, denting around the contacts with a
// fixed per-vertex jitter and a limit, the contact sparkles and the slow repair.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Mesh.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"

using eng::Vector3;

// The search below runs only when no meshes are assigned yet, so a list filled beforehand is kept
// as it is. The vertex snapshot is taken either way, and it must come after the list is final
// because both lists are matched by index.
void Kadrel_CarControllerV3::DamageInit() {
    // 1. Every active mesh below the car but the wheels'.
    if (deformableMeshFilters.empty()) {
        std::vector<eng::Transform*> wheels;
        for (auto* h : {&FrontLeftWheelTransform, &FrontRightWheelTransform, &RearLeftWheelTransform, &RearRightWheelTransform})
            if (auto* t = h->get()) wheels.push_back(t);
        for (auto* mf : GetComponentsInChildren<eng::MeshFilter>()) {
            bool wheel = false;
            // Walks up the parents, so a mesh nested anywhere under a wheel is left out, not just
            // one on the wheel itself.
            for (auto* t = mf->transform(); t && !wheel; t = t->parent())
                wheel = std::find(wheels.begin(), wheels.end(), t) != wheels.end();
            if (!wheel) deformableMeshFilters.emplace_back(mf);
        }
    }
    // 2. Their vertices as loaded (each car dents its own copies).
    LoadOriginalMeshData();
}

// Takes the vertices as they are at the call, so calling it on a dented car would make the dents
// the new rest shape.
void Kadrel_CarControllerV3::LoadOriginalMeshData() {
    originalMeshData.clear();
    for (auto& h : deformableMeshFilters) {
        originalMeshVerts rec;
        if (auto* mf = h.get())
            if (auto mesh = mf->mesh()) rec.meshVerts = mesh->vertices;
        // A record is pushed even when the filter or mesh is gone, leaving it empty, so that index
        // m means the same mesh in both lists.
        originalMeshData.push_back(std::move(rec));
    }
}

// Walks the list in order and stops at the first sparkle still playing; idle ones before it are
// moved to the point and started, and empty handles are skipped.
void Kadrel_CarControllerV3::CollisionParticles(const Vector3& point) {
    for (auto& h : contactSparkeList) {
        auto* p = h.get();
        if (!p) continue;
        if (p->isPlaying()) break;
        p->transform()->SetPosition(point);
        p->emissionEnabled = true;
        p->Play();
    }
}

// Works on a copy of the vertices and stores it back once at the end. Contacts add up: each one
// measures from the vertices as the earlier contacts left them.
void Kadrel_CarControllerV3::DeformMesh(eng::Mesh& mesh, const originalMeshVerts& original, const eng::Collision& collision,
                                        float cos, eng::Transform* meshTransform, const eng::Quaternion& r) {
    std::vector<Vector3> verts = mesh.vertices;
    // The limit needs a rest position for each vertex, so it is off when the counts differ, and
    // also when maximumDamage is zero or less.
    const bool limited = maximumDamage > 0 && original.meshVerts.size() == verts.size();
    for (const auto& contact : collision.contacts) {
        // The contact is brought into mesh space, so damageRadius and maximumDamage count in the
        // mesh's own units.
        Vector3 p = meshTransform->InverseTransformPoint(contact.point);
        for (size_t i = 0; i < verts.size(); ++i) {
            Vector3& v = verts[i];
            float dist = (p - v).magnitude();
            // Written as a negation so that a NaN distance is skipped too; a radius of zero lets
            // nothing through, which keeps the division below sound.
            if (!(dist < damageRadius)) continue;
            // The jitter direction comes from the position alone, so vertices at the same spot get
            // the same push.
            Vector3 n{std::sin(1000 * v.y), std::sin(1000 * v.z), std::sin(100 * v.x)};
            n = n.magnitude() > 1e-5f ? n.normalized() : Vector3{};
            // The push fades linearly: with a radius of 0.5 and a distance of 0.2, d is 0.3 and
            // the vertex takes 0.6 of it. The jitter does not fade.
            float d = damageRadius - dist;
            v += r * (localVector * (d / damageRadius * cos) + n * (randomizeVertices / 500));
            if (limited) {
                // Pulls the vertex back onto a sphere of radius maximumDamage around its rest
                // position, however many hits it has taken.
                Vector3 off = v - original.meshVerts[i];
                if (off.magnitude() > maximumDamage) v = original.meshVerts[i] + off.normalized() * maximumDamage;
            }
        }
    }
    mesh.vertices = std::move(verts);
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}

// Runs only while repairNow is set and repaired is false. Once finished it clears repairNow, and
// repaired must become false again before another request has an effect.
void Kadrel_CarControllerV3::Damage(float dt) {
    if (repaired || !repairNow) return;
    // Assumes the work is done until some vertex proves otherwise; meshes skipped below do not
    // hold the repair open.
    repaired = true;
    for (size_t m = 0; m < deformableMeshFilters.size() && m < originalMeshData.size(); ++m) {
        auto* mf = deformableMeshFilters[m].get();
        auto mesh = mf ? mf->mesh() : nullptr;
        if (!mesh || mesh->vertices.size() != originalMeshData[m].meshVerts.size()) continue;
        auto& verts = mesh->vertices;
        for (size_t i = 0; i < verts.size(); ++i) {
            const Vector3& o = originalMeshData[m].meshVerts[i];
            // Closes a share of the gap per call: at dt 0.02 that is 4%, so an offset of 0.1
            // becomes 0.096. The gap shrinks without reaching zero, hence the distance threshold
            // that ends the repair.
            verts[i] += (o - verts[i]) * (2 * dt);
            if ((verts[i] - o).magnitude() >= minimumVertDistanceForDamagedMesh) repaired = false;
        }
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
    }
    if (repaired) repairNow = false;
}
