#pragma once
// An object in a scene: name, tag, layer, active flag, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace eng {

class Transform;
struct TypeInfo;
class GameObject;
namespace detail {
void AddRoot(GameObject* go, int sceneHandle);
void RemoveRoot(GameObject* go);
}  // namespace detail

class GameObject final : public Object {
public:
    /// Creates an active object at the root of the active scene.
    static GameObject* Create(std::string name = "GameObject");
    static GameObject* Create(std::string name, Scene scene);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    Scene scene() const;
    bool isStatic = false;

    /// Adds a registered component type by name (null with a log line when unknown).
    Component* AddComponent(std::string_view typeName);
    Component* AddComponent(const TypeInfo* type);
    template <typename T> T* AddComponent() {
        auto* c = AddComponent(TypeRegistryLookup(typeid(T)));
        return static_cast<T*>(c);
    }
    template <typename T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Index of a component among the components of its own type on this object.
    int IndexOfComponent(const Component* c) const;

    /// Active object by name, or by path "A/B/C" from a root.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    /// Every object in every loaded scene, depth first.
    static std::vector<GameObject*> All(bool includeInactive = true);
    template <typename T> static T* FindObjectOfType(bool includeInactive = false);
    template <typename T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    void SetName(std::string n) override { name_ = std::move(n); }

    /// Some live behaviour here may take collision (or trigger) callbacks: the physics layer builds
    /// no events for objects where none does.
    bool hearsCollisions() const { return collisionListeners_ > 0; }
    bool hearsTriggers() const { return triggerListeners_ > 0; }

private:
    friend class Runtime;
    friend class Transform;
    friend class Component;
    friend class HierarchyBuilder;
    friend void detail::AddRoot(GameObject*, int);
    friend void detail::RemoveRoot(GameObject*);
    GameObject();
    static const TypeInfo* TypeRegistryLookup(const std::type_info& t);
    void ForEachInHierarchy(bool includeInactive, const std::function<void(GameObject*)>& fn);
    void UpdateActiveInHierarchy(bool parentActive);

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    int sceneHandle_ = 0;
    int collisionListeners_ = 0;  // live behaviours whose type takes collision callbacks (or is unknown)
    int triggerListeners_ = 0;
};

/// Deferred destroy at the end of the frame (or after a delay in scaled seconds).
void Destroy(GameObject* go, float delay = 0);
void Destroy(Component* c, float delay = 0);
/// Keeps a root object (or the root of this object) alive across scene loads.
void DontDestroyOnLoad(GameObject* go);

}  // namespace eng

#include "engine/core/Transform.h"

namespace eng {

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    const_cast<GameObject*>(this)->ForEachInHierarchy(includeInactive, [&](GameObject* g) {
        if (!found) found = g->GetComponent<T>();
    });
    return found;
}
template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    const_cast<GameObject*>(this)->ForEachInHierarchy(includeInactive, [&](GameObject* g) {
        for (auto* c : g->GetComponents<T>()) out.push_back(c);
    });
    return out;
}
template <typename T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (!includeInactive && !g->activeInHierarchy()) continue;
        if (auto* c = g->GetComponent<T>()) return c;
    }
    return nullptr;
}
template <typename T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    for (auto* g : All(includeInactive))
        if (auto* c = g->GetComponent<T>()) {
            if constexpr (std::is_base_of_v<Behaviour, T>)
                if (!includeInactive && !static_cast<Behaviour*>(c)->enabled()) continue;
            return c;
        }
    return nullptr;
}
template <typename T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (auto* g : All(includeInactive))
        for (auto* c : g->GetComponents<T>()) {
            if constexpr (std::is_base_of_v<Behaviour, T>)
                if (!includeInactive && !static_cast<Behaviour*>(c)->enabled()) continue;
            out.push_back(c);
        }
    return out;
}

template <typename T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool i) const { return gameObject_->GetComponentInChildren<T>(i); }
template <typename T> T* Component::GetComponentInParent(bool i) const { return gameObject_->GetComponentInParent<T>(i); }
template <typename T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool i) const { return gameObject_->GetComponentsInChildren<T>(i); }

}  // namespace eng
