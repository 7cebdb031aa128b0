/*
 * Keeps local position, rotation and scale as the source of truth and derives world values from
 * them on demand. Setters write local fields and call MarkDirty, which pushes a dirty flag and a
 * version bump down the whole subtree; world getters call Recompute, which refreshes ancestors
 * first. World-space setters convert their input into the parent's space and then go through the
 * local setters. A process-wide table of handlers, indexed by channel, is called from MarkDirty
 * for transforms that watch a channel. Hierarchy edits keep the parent's child list, the scene's
 * root list and the scene handles in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RuntimeInternal.h"

namespace eng {

using namespace detail;

namespace {
// Slots fill from index 0 and are not released; entries below g_changeChannels are non-null, so
// Notify calls them without a check.
Transform::ChangeHandler g_changeHandlers[Transform::kChangeChannels] = {};
int g_changeChannels = 0;
}  // namespace

int Transform::AddChangeChannel(ChangeHandler handler) {
    if (!handler || g_changeChannels >= kChangeChannels) {
        Log::Error("Transform: no change channel left");
        return -1;
    }
    // The index doubles as the bit number in each transform's 8-bit watch_ and notified_ masks, so
    // raising kChangeChannels above 8 needs wider masks too.
    g_changeHandlers[g_changeChannels] = handler;
    return g_changeChannels++;
}

void Transform::Watch(int channel, bool on) {
    if (channel < 0 || channel >= g_changeChannels) return;
    auto bit = static_cast<uint8_t>(1u << channel);
    if (on) watch_ |= bit;
    else watch_ &= static_cast<uint8_t>(~bit);
    // Cleared in both directions: a new watch starts armed, and a stopped one leaves no stale
    // changedFor result.
    notified_ &= static_cast<uint8_t>(~bit);
}

void Transform::Notify(uint8_t channels) {
    // Flags are set before the handlers run, so a nested MarkDirty on this transform would not
    // call the same handlers again.
    notified_ |= channels;
    for (int i = 0; i < g_changeChannels; ++i)
        if (channels & (1u << i)) g_changeHandlers[i](this);
}

void Transform::MarkDirty() {
    // Descendants of a dirty transform are dirty already, but their versions must still move.
    ++version_;
    // Set on every descendant too, which gives Recompute its invariant: a clean transform has no
    // dirty ancestor.
    dirty_ = true;
    // Only channels that are watched and not yet notified are due: watch_ 0b011 with notified_
    // 0b001 leaves 0b010, so just channel 1 is called.
    if (uint8_t due = watch_ & static_cast<uint8_t>(~notified_)) Notify(due);
    for (auto* c : children_) c->MarkDirty();
}

void Transform::Recompute() const {
    if (!dirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // The parent's cached matrix and rotation are read directly below, so they must be brought
        // up to date first. The recursion stops at the first clean ancestor.
        parent_->Recompute();
        localToWorld_ = parent_->localToWorld_ * local;
        // Rotation is composed separately from the matrix, so scale never enters it.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldPosition_ = parent_->localToWorld_.MultiplyPoint3x4(localPosition_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
        worldPosition_ = localPosition_;
    }
    dirty_ = false;
}

Vector3 Transform::position() const {
    Recompute();
    return worldPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    // The point goes through the parent's inverse matrix, not this transform's own, because
    // localPosition_ is expressed in the parent's space.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    Recompute();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the local part is inverse(parent) * world.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (!parent_) {
        // One change, not two: every body's pose is written this way after each physics step.
        localRotation_ = Quaternion::Normalize(q);
        localPosition_ = p;
        MarkDirty();
        return;
    }
    // With a parent this makes two changes and raises the version twice. Both conversions depend
    // only on the parent, so neither call disturbs the other.
    SetRotation(q);
    SetPosition(p);
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = Quaternion::Normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    // Multiplies scales component by component up the chain and ignores rotation: local (2,1,1)
    // under a parent of (3,1,1) gives (6,1,1).
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f, Vector3::up)); }
// The rotation is built from world up alone, so the previous heading is replaced rather than kept.
void Transform::SetUp(const Vector3& u) { SetRotation(Quaternion::FromToRotation(Vector3::up, u)); }

const Matrix4x4& Transform::localToWorldMatrix() const {
    Recompute();
    return localToWorld_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
// Directions use rotation only and keep their length; the Vector variants below go through the
// matrix and are affected by scale.
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

void Transform::Translate(const Vector3& d, Space space) {
    // Self space turns d by the rotation but does not scale it, so (0,0,2) moves two world units
    // along forward at any scale.
    SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(const Vector3& euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the transform's own axes; on the left, as in the world
    // branch, about world axes.
    if (space == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    if (space == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Swings the offset from the pivot: position (3,0,0) about (1,0,0), 180 degrees around up, has
    // offset (2,0,0) turned to (-2,0,0) and lands at (-1,0,0). The next line turns the object by
    // the same amount.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left as it
    // was.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (!target) {
        Log::Warning("Transform.LookAt: no target");
        return;
    }
    LookAt(target->position(), worldUp);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) {
        Log::ErrorF("Transform child out of bounds: {} of {} on '{}'", i, childCount(), gameObject()->name());
        return nullptr;
    }
    return children_[static_cast<size_t>(i)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // Each pass consumes one segment: "A/B" looks for "A" here, then "B" under it. The first child
    // with a matching name is taken without backtracking, so a later sibling "A" is not tried if
    // the first has no "B". An empty path returns this transform.
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (auto* c : cur->children_)
            if (c->gameObject()->name() == seg) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* p) const {
    // Starts at this transform, so it counts as its own child; SetParent relies on that to refuse
    // parenting an object to itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == p) return true;
    return false;
}


int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& v = parent_->children_;
        return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
    }
    SceneData* s = FindScene(gameObject()->sceneHandle_);
    if (!s) return 0;
    return static_cast<int>(std::find(s->roots.begin(), s->roots.end(), gameObject()) - s->roots.begin());
}

void Transform::SetSiblingIndex(int i) {
    if (parent_) {
        auto& v = parent_->children_;
        // Removed before clamping, so the index refers to the list without this entry: among three
        // siblings the valid range is 0 to 2. Order does not affect pose, so nothing is marked
        // dirty.
        std::erase(v, this);
        i = std::clamp(i, 0, static_cast<int>(v.size()));
        v.insert(v.begin() + i, this);
        return;
    }
    SceneData* s = FindScene(gameObject()->sceneHandle_);
    if (!s) return;
    auto& v = s->roots;
    std::erase(v, gameObject());
    i = std::clamp(i, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + i, gameObject());
}

// The huge index is clamped to the end of the list by SetSiblingIndex.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    if (p && p->IsChildOf(this)) {
        Log::ErrorF("SetParent: '{}' cannot become a child of its own descendant '{}'", gameObject()->name(),
                    p->gameObject()->name());
        return;
    }
    if (p && p->destroyRequested()) {
        Log::WarningF("SetParent: parent '{}' is being destroyed", p->gameObject()->name());
        return;
    }
    // World values must be read before relinking; afterwards they would be computed against the
    // new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    GameObject* go = gameObject();
    if (parent_) std::erase(parent_->children_, this);
    else RemoveRoot(go);
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
        int sh = p->gameObject()->sceneHandle_;
        // The whole subtree, inactive objects included, takes the new parent's scene, since
        // sibling lookup for roots goes through sceneHandle_.
        go->ForEachInHierarchy(true, [&](GameObject* g) { g->sceneHandle_ = sh; });
    } else {
        int sh = go->sceneHandle_;
        // A root needs a live scene to be listed in, so the active one is used when the old handle
        // no longer resolves.
        if (!FindScene(sh)) sh = Scenes::Active().handle;
        AddRoot(go, sh);
    }
    if (worldPositionStays) {
        // Fields are written directly so that the single MarkDirty below covers the whole move.
        // Without worldPositionStays the local values are kept and the object shifts with its new
        // parent.
        localRotation_ = p ? Quaternion::Normalize(Quaternion::Inverse(p->rotation()) * wr) : wr;
        localPosition_ = p ? p->InverseTransformPoint(wp) : wp;
        if (p) {
            Vector3 ps = p->lossyScale();
            // A zero parent axis cannot be divided out, so the world value is used as it is;
            // otherwise world 6 under parent 3 becomes local 2.
            auto div = [](float a, float b) { return b != 0 ? a / b : a; };
            localScale_ = Vector3(div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z));
        } else {
            localScale_ = ws;
        }
    }
    MarkDirty();
    go->UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

void Transform::DetachChildren() {
    // Iterates over a copy because SetParent erases each child from children_.
    auto kids = children_;
    for (auto* k : kids) k->SetParent(nullptr, true);
}

}  // namespace eng
