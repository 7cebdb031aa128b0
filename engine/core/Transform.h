#pragma once
// Position, rotation and scale in a parent-child hierarchy. World values are cached and
// recomputed lazily after a change anywhere above. Systems that mirror poses (physics, culling)
// hear of changes through change channels instead of polling every transform.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace eng {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    void SetForward(const Vector3& f);
    void SetUp(const Vector3& u);

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& d, Space space = Space::Self);
    void Rotate(const Vector3& euler, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up);

    Transform* parent() const { return parent_; }
    /// A null parent makes the object a root of its scene. Refuses cycles with a log line.
    void SetParent(Transform* p, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Child by name or relative path "A/B" (inactive ones included).
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* p) const;
    void DetachChildren();
    /// Counts changes to this transform's world pose (own or from above); physics uses it.
    unsigned long changeVersion() const { return version_; }

    // ---- change channels
    /// At most this many channels exist in a run.
    static constexpr int kChangeChannels = 8;
    /// Called on the first pose change (own, or anywhere above) of a watched transform since its
    /// channel flag was last cleared. It runs inside the setter: it may only note the transform
    /// (keep a Handle, the transform may be gone when you look), not move or reparent anything.
    using ChangeHandler = void (*)(Transform* changed);
    /// Opens a channel for one system, once per run (keep the id in a static); -1 when all are taken.
    static int AddChangeChannel(ChangeHandler handler);
    /// Starts (or stops) telling `channel` of this transform's changes; the flag starts cleared.
    void Watch(int channel, bool on = true);
    bool watched(int channel) const { return (watch_ >> channel) & 1u; }
    /// True from a change until ClearChanged: the handler has been called and will not be again.
    bool changedFor(int channel) const { return (notified_ >> channel) & 1u; }
    /// Re-arms the channel: the next change calls its handler again.
    void ClearChanged(int channel) { notified_ &= static_cast<uint8_t>(~(1u << channel)); }

private:
    friend class GameObject;
    friend class Runtime;
    friend class HierarchyBuilder;
    void MarkDirty();
    void Notify(uint8_t channels);
    void Recompute() const;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable Vector3 worldPosition_{0, 0, 0};
    mutable Quaternion worldRotation_ = Quaternion::identity;
    mutable Matrix4x4 localToWorld_;
    mutable unsigned long version_ = 0;
    uint8_t watch_ = 0;     // channels told of changes
    uint8_t notified_ = 0;  // channels told since their last clear
};

}  // namespace eng
