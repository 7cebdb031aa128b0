#pragma once
// Collision shapes. A collider under a Rigidbody joins its compound shape; one without a body is
// static. Triggers always get their own sensor object (following the body, if any).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Bounds.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/PhysicsTypes.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleMesh;

namespace eng {

class Rigidbody;
class PhysicsWorld;

/// The handful of numbers a shape is built from, kept inline so the per-step check stays cheap.
struct ShapeParamList {
    static constexpr int kMax = 16;
    float v[kMax] = {};
    int n = 0;
    void push_back(float f) {
        if (n < kMax) v[n++] = f;
        else v[kMax - 1] = v[kMax - 1] * 31.0f + f;  // long lists fold into the last slot
    }
    bool operator==(const ShapeParamList& o) const {
        if (n != o.n) return false;
        for (int i = 0; i < n; ++i)
            if (v[i] != o.v[i] && !(v[i] != v[i] && o.v[i] != o.v[i])) return false;
        return true;
    }
};

class Collider : public Behaviour {
public:
    bool isTrigger = false;
    Vector3 center;               ///< offset in the object's local space
    PhysicMaterial material;

    static void Describe(TypeBuilder<Collider>& t);
    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The body whose compound this collider belongs to (the nearest enabled one above), or null.
    Rigidbody* attachedRigidbody() const { return body_; }
    /// World-space bounding box (empty when the collider is not in the simulation).
    Bounds bounds() const;

    // --- world side ---
    /// A fresh shape for the current settings and scale; null when the settings are unusable.
    virtual btCollisionShape* CreateShape(const Vector3& scale) = 0;
    /// Settings that change the shape (compared every step).
    virtual void ShapeParams(ShapeParamList& out) const = 0;
    /// Whether the collider takes part in contacts (the wheel collider does not: it casts).
    virtual bool HasShape() const { return true; }
    /// Local offset of the shape's frame from the object's pivot (unscaled).
    virtual Vector3 ShapeOrigin() const { return center; }
    btCollisionShape* shape() const { return shape_; }
    btCollisionObject* object() const { return object_; }
    /// World pose of the collider's shape frame (centre applied).
    void ShapeWorldPose(Vector3& pos, Quaternion& rot) const;

protected:
    void LogOnce(const std::string& text) const;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    void Attach();
    void Detach(bool raiseExits);
    bool RebuildShapeIfChanged();
    void SyncObjectPose();

    Rigidbody* body_ = nullptr;
    btCollisionShape* shape_ = nullptr;
    btCollisionObject* object_ = nullptr;  // static or sensor object
    ShapeParamList params_, scratch_;
    bool hasParams_ = false;
    unsigned long poseVersion_ = ~0ul;
    int layer_ = -1;
    bool inWorld_ = false;
    bool triggerApplied_ = false;
    bool isWheel_ = false;
    unsigned long scaleVersion_ = ~0ul;
    int registry_ = -1;  // index in the world's collider list
    int polled_ = -1;    // index in the world's per-step list; -1 while settled
    Vector3 scale_{1, 1, 1};
    mutable std::string lastLog_;
    // compound placement (relative to the body's pivot)
    Vector3 relPos_;
    Quaternion relRot_;
};

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};
    static void Describe(TypeBuilder<BoxCollider>& t);
    btCollisionShape* CreateShape(const Vector3& scale) override;
    void ShapeParams(ShapeParamList& out) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    static void Describe(TypeBuilder<SphereCollider>& t);
    btCollisionShape* CreateShape(const Vector3& scale) override;
    void ShapeParams(ShapeParamList& out) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  ///< end to end, caps included
    CapsuleDirection direction = CapsuleDirection::Y;
    static void Describe(TypeBuilder<CapsuleCollider>& t);
    btCollisionShape* CreateShape(const Vector3& scale) override;
    void ShapeParams(ShapeParamList& out) const override;
};

/// Triangle mesh (static only) or its convex hull. Under a non-kinematic body a mesh is always
/// used as its convex hull.
class MeshCollider : public Collider {
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  ///< three vertex indices per triangle
    bool convex = false;
    static void Describe(TypeBuilder<MeshCollider>& t);
    ~MeshCollider() override;
    void SetMesh(std::vector<Vector3> v, std::vector<int> tris);
    btCollisionShape* CreateShape(const Vector3& scale) override;
    void ShapeParams(ShapeParamList& out) const override;

private:
    std::unique_ptr<btTriangleMesh> mesh_;
    int meshVersion_ = 0;
};

/// Height field with its corner at the object's position: `resolution` samples per side,
/// heights[z * resolution + x] in 0..1 scaled by size.y; size.x and size.z span the grid.
class TerrainCollider : public Collider {
public:
    int resolution = 2;
    Vector3 size{10, 1, 10};
    std::vector<float> heights;
    static void Describe(TypeBuilder<TerrainCollider>& t);
    btCollisionShape* CreateShape(const Vector3& scale) override;
    void ShapeParams(ShapeParamList& out) const override;
    Vector3 ShapeOrigin() const override;

private:
    std::vector<float> scaled_;
    float mid_ = 0.0f;
};

}  // namespace eng
