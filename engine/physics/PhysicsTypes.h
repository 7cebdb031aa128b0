#pragma once
// Plain physics value types shared by the components, the world and the queries.
#include <cmath>
#include <span>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/math/Vector3.h"

namespace eng {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class CapsuleDirection { X, Y, Z };

/// Freeze flags, combinable.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 1,
    kFreezePositionY = 1 << 2,
    kFreezePositionZ = 1 << 3,
    kFreezeRotationX = 1 << 4,
    kFreezeRotationY = 1 << 5,
    kFreezeRotationZ = 1 << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

template <> struct EnumNames<ForceMode> { static constexpr std::array names{"Force", "Acceleration", "Impulse", "VelocityChange"}; };
template <> struct EnumNames<PhysicMaterialCombine> { static constexpr std::array names{"Average", "Minimum", "Multiply", "Maximum"}; };
template <> struct EnumNames<RigidbodyInterpolation> { static constexpr std::array names{"None", "Interpolate", "Extrapolate"}; };
template <> struct EnumNames<CapsuleDirection> { static constexpr std::array names{"X", "Y", "Z"}; };

/// Surface response of a collider. Friction and bounciness of a contact combine both sides'
/// values; the side with the higher-ranked mode (Average < Minimum < Multiply < Maximum) decides.
struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

/// Two-segment tyre curve: rises smoothly from 0 to (extremumSlip, extremumValue), then eases to
/// (asymptoteSlip, asymptoteValue) and stays there; everything is scaled by stiffness.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
    /// Friction coefficient for a signed slip (odd in the slip).
    float Evaluate(float slip) const;
    /// d Evaluate / d |slip|, used to keep the wheel spin integration stable.
    float Slope(float slip) const;
};

/// Spring with damper; for wheels targetPosition is the rest point along the suspension
/// (0 fully compressed, 1 fully extended); for joints it is the target angle in degrees.
struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};

struct JointLimits {
    float min = 0.0f;   ///< degrees
    float max = 0.0f;   ///< degrees
    float bounciness = 0.0f;
};

struct JointMotor {
    float targetVelocity = 0.0f;  ///< degrees per second
    float force = 0.0f;           ///< maximum torque
};

struct SoftJointLimit {
    float limit = 0.0f;  ///< metres for linear limits, degrees for angular ones
    float bounciness = 0.0f;
};

/// Position drive of a configurable joint: a spring towards the target with a damper.
/// maximumForce is kept for content but not enforced: the drive's springs have no force cap.
struct JointDrive {
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = INFINITY;
};

enum class ConfigurableJointMotion { Locked, Limited, Free };
enum class RotationDriveMode { XYAndZ, Slerp };
template <> struct EnumNames<ConfigurableJointMotion> { static constexpr std::array names{"Locked", "Limited", "Free"}; };
template <> struct EnumNames<RotationDriveMode> { static constexpr std::array names{"XYAndZ", "Slerp"}; };

/// One contact of a collision.
/// Sign convention: `normal` points away from `otherCollider`, into `thisCollider` — the direction
/// the contact pushes this side. A box resting on the ground sees normal (0, 1, 0); the ground,
/// reporting the same contact, sees (0, -1, 0). `separation` is negative while penetrating.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// A collision as seen from one side. `collider`, `rigidbody`, `gameObject` and `transform` are
/// the OTHER side (rigidbody null for a static collider; gameObject is the collider's object,
/// transform the body's when there is one). `impulse` is the total impulse applied
/// to this side in the step (along the contact normals, so it points like `normal`).
/// `relativeVelocity` is the other side's velocity minus this side's at the first contact point,
/// taken before the step resolved the contact: a box falling onto the ground at 5 m/s sees (0, 5, 0).
struct Collision {
    std::vector<ContactPoint> contacts;
    Vector3 impulse;
    Vector3 relativeVelocity;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

/// `transform` is the hit body's transform when the collider belongs to one, else the collider's.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

/// Bad-input guards shared by the components: true when every component is finite.
inline bool IsFinite(float f) { return std::isfinite(f); }
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// File codecs for the value structs above: JSON objects keyed by member name.
namespace detail {
template <typename S> struct StructCodec;
}
#define ENG_PHYS_STRUCT_CODEC(T, ...)                                                  \
    template <> struct FieldCodec<T> {                                                 \
        static std::string Kind() { return #T; }                                       \
        static Json Save(const T& v, SaveContext& ctx) {                               \
            Json j = Json::object();                                                   \
            auto put = [&](const char* n, const auto& m) { j[n] = FieldCodec<std::decay_t<decltype(m)>>::Save(m, ctx); }; \
            const T& s = v;                                                            \
            __VA_ARGS__;                                                               \
            return j;                                                                  \
        }                                                                              \
        static bool Load(T& v, const Json& j, LoadContext& ctx) {                      \
            if (!j.is_object()) { ctx.Error("expected an object"); return false; }     \
            bool ok = true;                                                            \
            auto put = [&](const char* n, auto& m) {                                   \
                if (j.contains(n)) ok = FieldCodec<std::decay_t<decltype(m)>>::Load(m, j[n], ctx) && ok; \
            };                                                                         \
            T& s = v;                                                                  \
            __VA_ARGS__;                                                               \
            return ok;                                                                 \
        }                                                                              \
    };
ENG_PHYS_STRUCT_CODEC(PhysicMaterial, put("dynamicFriction", s.dynamicFriction), put("staticFriction", s.staticFriction),
                      put("bounciness", s.bounciness), put("frictionCombine", s.frictionCombine),
                      put("bounceCombine", s.bounceCombine))
ENG_PHYS_STRUCT_CODEC(WheelFrictionCurve, put("extremumSlip", s.extremumSlip), put("extremumValue", s.extremumValue),
                      put("asymptoteSlip", s.asymptoteSlip), put("asymptoteValue", s.asymptoteValue),
                      put("stiffness", s.stiffness))
ENG_PHYS_STRUCT_CODEC(JointSpring, put("spring", s.spring), put("damper", s.damper), put("targetPosition", s.targetPosition))
ENG_PHYS_STRUCT_CODEC(JointLimits, put("min", s.min), put("max", s.max), put("bounciness", s.bounciness))
ENG_PHYS_STRUCT_CODEC(JointMotor, put("targetVelocity", s.targetVelocity), put("force", s.force))
ENG_PHYS_STRUCT_CODEC(SoftJointLimit, put("limit", s.limit), put("bounciness", s.bounciness))
ENG_PHYS_STRUCT_CODEC(JointDrive, put("positionSpring", s.positionSpring), put("positionDamper", s.positionDamper),
                      put("maximumForce", s.maximumForce))
#undef ENG_PHYS_STRUCT_CODEC

}  // namespace eng
