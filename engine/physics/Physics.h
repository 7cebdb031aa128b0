#pragma once
// World settings and scene queries. Queries hit triggers unless told not to (or unless
// queriesHitTriggers is off for UseGlobal); a ray that starts inside a collider does not report it.
#include <span>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace eng {

class Physics {
public:
    static constexpr int kDefaultRaycastLayers = ~(1 << Layers::kIgnoreRaycast);
    static constexpr int kAllLayers = ~0;
    using QTI = QueryTriggerInteraction;

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);

    static bool Raycast(const Vector3& origin, const Vector3& dir, RaycastHit& hit, float maxDistance = INFINITY,
                        int layerMask = kDefaultRaycastLayers, QTI q = QTI::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance = INFINITY,
                        int layerMask = kDefaultRaycastLayers, QTI q = QTI::UseGlobal);
    /// Every collider on the ray, nearest first, one hit per collider.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance = INFINITY,
                                              int layerMask = kDefaultRaycastLayers, QTI q = QTI::UseGlobal);
    /// As RaycastAll into the caller's buffer; returns how many were written (nearest first).
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& dir, std::span<RaycastHit> buffer,
                               float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers,
                               QTI q = QTI::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         int layerMask = kDefaultRaycastLayers, QTI q = QTI::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = kDefaultRaycastLayers,
                         QTI q = QTI::UseGlobal);
    /// Sweeps a sphere; a collider it already overlaps at the start is hit at distance 0 with
    /// point = origin and normal = -dir.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& dir, RaycastHit& hit,
                           float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers, QTI q = QTI::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& dir,
                                                 float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers,
                                                 QTI q = QTI::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                                                QTI q = QTI::UseGlobal);
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation = Quaternion::identity,
                                             int layerMask = kAllLayers, QTI q = QTI::UseGlobal);

    /// The 32x32 layer collision matrix (symmetric; all layers collide by default).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    /// Pushes transform changes made since the last step into the simulation now.
    static void SyncTransforms();

    /// Internal query used by wheels: nearest hit ignoring `ignoreBody`'s colliders and all triggers.
    static bool RaycastIgnoring(const Vector3& origin, const Vector3& dir, float maxDistance, int layerMask,
                                const Rigidbody* ignoreBody, RaycastHit& hit);
};

}  // namespace eng
