#pragma once
// Collision damage of a framework vehicle. Collisions are recorded (a few contacts each) in a
// queue; each physics step a few records dent the meshes and mesh colliders around their points,
// shift the movable parts, wear the detachable panels and collect damage for the damageable parts.
// A restore puts everything back, at once or as a short animation.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/math/AnimationCurve.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/framework/DamageableObject.h"

class VehicleController;

/// One recorded contact.
struct DamageData {
    eng::Vector3 DamagePoint;    ///< world
    eng::Vector3 DamageForce;    ///< world
    eng::Vector3 SurfaceNormal;  ///< world
    float MassFactor = 1;
    float DamageMultiplier = 1;  ///< the contact's share, 1 / contacts recorded
};

class VehicleDamageController : public eng::Behaviour {
public:
    float DamageFactor = 1;
    float MaxCollisionMagnitude = 50;
    float MaxImpulseMagnitude = 35;
    float MaxDeformRadiusInMaxMag = 3;  ///< m at the capped force
    float DeformMultiplier = 0.3f;
    /// Fall-off over the squared distance ratio 0..1.
    eng::AnimationCurve DamageDistanceCurve{{{0, 1}, {1, 0}}};
    int MaxContactPoints = 3;
    int MaxDamageQueueCount = 200;
    bool UseNoise = true;
    int NoiseSize = 10;
    bool CalculateNormals = true;
    bool MoveCarWhileRestoring = true;
    bool SmoothMeshRestore = true;
    eng::AnimationCurve SmoothRestoreCurve{{eng::Keyframe(0, 0, -0.8f, -0.8f, 0, 0.8f), eng::Keyframe(1, 1, -1.4f, -1.4f, 0.7f, -0.1f)}};
    float SmoothRestoreSpeed = 2;
    std::vector<eng::Handle<eng::MeshFilter>> IgnoreDeformMeshes;
    std::vector<eng::Handle<eng::MeshCollider>> IgnoreDeformColliders;
    std::vector<eng::Handle<eng::Transform>> IgnoreFindInChildsMeshesAndColliders;
    bool EnableLogAndGizmo = false;

    Action<const DamageData&> OnDamageAction;
    Action<> OnRestoreAction;

    static void Describe(eng::TypeBuilder<VehicleDamageController>& t);
    void Start() override;
    void FixedUpdate() override { CheckDamageQueue(); }
    void OnCollisionEnter(const eng::Collision& c) override { OnCollision(c, false); }
    void OnCollisionStay(const eng::Collision& c) override { OnCollision(c, true); }

    /// Records a collision (entering: false; staying: true).
    void OnCollision(const eng::Collision& c, bool fromStayCollistion);
    void CheckDamageQueue();
    void DoSetDamage(const DamageData& d);
    void FinalizeDamage();
    void RestoreCar();
    void ForceRestoreCar();
    void CopySettings(const VehicleDamageController& other);

    /// The factor m of a contact: how squarely and how centrally the force hits (0 .. 0.6).
    static float HitFactor(const eng::Vector3& force, const eng::Vector3& normal, const eng::Vector3& point, const eng::Vector3& center);
    /// The deformation radius of a record's force length and mass factor.
    float DeformRadius(float forceLength, float massFactor) const;

    eng::Vector3 CenterPoint() const;
    const std::deque<DamageData>& DamageQueue() const { return queue_; }
    bool IsInited() const { return inited_; }
    float InitialMass() const { return initialMass_; }
    const std::vector<DamageableObjectData>& DamageableObjects() const { return damageable_; }
    /// The vertices a deformable mesh shows now (for tests and tools); empty for an unknown mesh.
    std::vector<eng::Vector3> VerticesOf(const eng::MeshFilter* m) const;
    std::vector<eng::Vector3> InitialVerticesOf(const eng::MeshFilter* m) const;

private:
    struct DamageMeshData {
        eng::Handle<eng::Transform> Transform;
        eng::Handle<eng::MeshCollider> MeshCollider;
        eng::Handle<eng::MeshFilter> Filter;
        bool Damaged = false;
        std::vector<eng::Vector3> InitialVerts, Verts;
        std::shared_ptr<eng::Mesh> Mesh;
        std::vector<int> ColliderTriangles;
    };
    void Init();
    void GiveVertices(DamageMeshData& e, const std::vector<eng::Vector3>& v, bool recalc);
    bool Ignored(eng::Transform* t) const;
    eng::Routine SmoothRestoreCar();
    eng::Routine ChangeRigidbody();
    VehicleController* Vehicle();
    eng::Rigidbody* RB();

    std::vector<DamageMeshData> meshes_;
    std::vector<eng::Handle<DetachableObject>> detachables_;
    std::vector<DamageableObjectData> damageable_;
    std::vector<eng::Handle<MoveableDO>> moveables_;
    eng::Vector3 localCenterPoint_;
    bool inited_ = false;
    std::deque<DamageData> queue_;
    float initialMass_ = 0;
    bool needFinalize_ = false;
    eng::Handle<VehicleController> vehicle_;
    eng::Handle<eng::Rigidbody> rb_;
};
