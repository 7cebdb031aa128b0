/*
 * Creates scene objects, keeps their effective active state in step with their parents, and
 * searches the loaded scenes. An object owns its components, the first being the transform made in
 * the constructor. SetActive changes an object's own flag, then UpdateActiveInHierarchy carries
 * the result down the tree and starts or stops behaviours through Runtime. Those callbacks may
 * change the tree, so the walks around them hold weak handles and check them again before use.
 * Lookups start from the scenes' root lists.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeInternal.h"
#include "engine/core/TypeRegistry.h"

namespace eng {

using namespace detail;

GameObject::GameObject() {
    auto t = std::unique_ptr<Transform>(new Transform());
    t->gameObject_ = this;
    t->type_ = TypeRegistry::Of<Transform>();
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go before the object so their handles die with it.
    while (components_.size() > 1) components_.pop_back();
    // The transform was pushed first and the loop pops from the back, so the other components go
    // in reverse order of adding and the transform goes last.
    components_.clear();
}

GameObject* GameObject::Create(std::string name) { return Create(std::move(name), Scenes::Active()); }

GameObject* GameObject::Create(std::string name, Scene scene) {
    auto* go = new GameObject();
    go->name_ = std::move(name);
    // An invalid scene falls back to the active one, then to a new "Untitled" scene, so the object
    // has a root list to join.
    if (!scene.IsValid()) scene = Scenes::Active();
    if (!scene.IsValid()) scene = Scenes::Create("Untitled");
    AddRoot(go, scene.handle);
    // Set directly, because a new object has only its transform and no behaviour to wake.
    go->activeInHierarchy_ = true;
    return go;
}

void GameObject::SetLayer(int l) {
    if (l < 0 || l > 31) {
        Log::WarningF("A game object can only be in one layer. The layer needs to be in the range [0...31]: {}", l);
        return;
    }
    layer_ = l;
}

Scene GameObject::scene() const { return Scene{sceneHandle_}; }

const TypeInfo* GameObject::TypeRegistryLookup(const std::type_info& t) {
    const TypeInfo* info = TypeRegistry::Find(std::type_index(t));
    if (!info) Log::ErrorF("AddComponent: type {} is not registered", t.name());
    return info;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    if (!t) {
        Log::ErrorF("AddComponent: unknown component type \"{}\"", typeName);
        return nullptr;
    }
    return AddComponent(t);
}

Component* GameObject::AddComponent(const TypeInfo* type) {
    // The template overload passes on a null from TypeRegistryLookup, which has already logged it.
    if (!type) return nullptr;
    if (!type->create) {
        Log::ErrorF("AddComponent: \"{}\" cannot be created (abstract or the transform)", type->name);
        return nullptr;
    }
    if (destroyRequested_) {
        Log::WarningF("AddComponent: object '{}' is being destroyed", name_);
        return nullptr;
    }
    auto c = type->create();
    c->gameObject_ = this;
    c->type_ = type;
    c->name_.clear();
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        b->RefreshActive();
        Runtime::OnBehaviourAdded(b);
    }
    return raw;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    if (!t) return nullptr;
    for (auto& c : components_)
        if (c->type() && c->type()->IsA(t)) return c.get();
    return nullptr;
}

// Counts the components of exactly the same type that come before c. With Transform, A, B, A on
// the object, the second A gives 1. The result is -1 when c is not on this object; c must not be
// null, since its type is read.
int GameObject::IndexOfComponent(const Component* c) const {
    int i = 0;
    for (auto& x : components_) {
        if (x.get() == c) return i;
        if (x->type() == c->type()) ++i;
    }
    return -1;
}

void GameObject::ForEachInHierarchy(bool includeInactive, const std::function<void(GameObject*)>& fn) {
    if (!includeInactive && !activeInHierarchy_) return;
    fn(this);
    // Copied after fn has run on this object, so children that fn adds here are visited and later
    // changes to the list cannot break the loop. The copy holds raw pointers, so fn must not
    // delete objects in it.
    auto kids = transform_->children_;
    for (auto* k : kids) k->gameObject()->ForEachInHierarchy(includeInactive, fn);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    Transform* p = transform_->parent();
    UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = activeSelf_ && parentActive && !destroyRequested_;
    // Children see their ancestors only through this flag, so the walk can stop when it does not
    // change. An object switched on under an inactive parent ends here.
    if (now == activeInHierarchy_) return;
    if (now) {
        // The whole subtree turns active first, then Awake/OnEnable run from the top down: a
        // parent's Awake finds its children active.
        std::vector<Handle<GameObject>> woken;
        std::function<void(GameObject*)> mark = [&](GameObject* g) {
            g->activeInHierarchy_ = true;
            for (auto& c : g->components_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->RefreshActive();
            woken.emplace_back(g);
            for (auto* k : g->transform_->children_) {
                GameObject* kid = k->gameObject();
                // A child switched off by its own flag keeps its whole subtree inactive.
                if (kid->activeSelf_ && !kid->destroyRequested_ && !kid->activeInHierarchy_) mark(kid);
            }
        };
        mark(this);
        for (auto& g : woken) {
            if (!g || !g->activeInHierarchy_) continue;
            // Snapshot: callbacks may add components or children.
            std::vector<Handle<Behaviour>> bs;
            for (auto& c : g->components_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) bs.emplace_back(b);
            for (auto& h : bs)
                if (h && g && g->activeInHierarchy_) Runtime::ActivateBehaviour(h.get());
        }
        return;
    }
    // Turning off goes level by level: this object is marked and its behaviours are stopped before
    // the children are touched.
    activeInHierarchy_ = false;
    for (auto& c : components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->RefreshActive();
    Handle<GameObject> self(this);
    std::vector<Handle<Behaviour>> bs;
    for (auto& c : components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) bs.emplace_back(b);
    for (auto& h : bs)
        if (h) {
            Runtime::DeactivateBehaviour(h.get());
            Routines::StopAll(h.get());
        }
    // A callback may have destroyed this object, and then its members can no longer be read.
    if (!self) return;
    std::vector<Handle<Transform>> kids(transform_->children_.begin(), transform_->children_.end());
    for (auto& k : kids)
        if (k && self) k->gameObject()->UpdateActiveInHierarchy(false);
}

namespace {
void Collect(GameObject* g, bool includeInactive, std::vector<GameObject*>& out) {
    if (!includeInactive && !g->activeInHierarchy()) return;
    out.push_back(g);
    for (auto* c : g->transform()->children()) Collect(c->gameObject(), includeInactive, out);
}

// The path search in Find walks the roots directly, without the filter of All(false), so it needs
// the active test as well.
bool Matches(GameObject* g) { return g->activeInHierarchy() && !g->destroyRequested(); }
}  // namespace

std::vector<GameObject*> GameObject::All(bool includeInactive) {
    std::vector<GameObject*> out;
    for (auto& s : W().scenes)
        if (s.loaded)
            for (auto* r : s.roots) Collect(r, includeInactive, out);
    return out;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view p = nameOrPath;
        if (p.front() == '/') p.remove_prefix(1);
        // "/A/B/C" loses its leading slash, then splits into head "A" and rest "B/C". "/A" has no
        // further slash, so rest is empty and only a root can match.
        auto slash = p.find('/');
        std::string_view head = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (auto& s : W().scenes) {
            if (!s.loaded) continue;
            for (auto* r : s.roots) {
                if (r->name() != head) continue;
                // Roots may share a name, so a path that fails under one root is tried under the
                // next.
                Transform* t = rest.empty() ? r->transform() : r->transform()->Find(rest);
                if (t && Matches(t->gameObject())) return t->gameObject();
            }
        }
        return nullptr;
    }
    for (auto* g : All(false))
        if (g->name() == nameOrPath && Matches(g)) return g;
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (auto* g : All(false))
        if (g->tag() == tag && Matches(g)) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto* g : All(false))
        if (g->tag() == tag && Matches(g)) out.push_back(g);
    return out;
}

void Destroy(GameObject* go, float delay) { Runtime::RequestDestroy(go, delay); }
void Destroy(Component* c, float delay) { Runtime::RequestDestroy(c, delay); }

void DontDestroyOnLoad(GameObject* go) {
    if (!go) {
        Log::Warning("DontDestroyOnLoad: no object given");
        return;
    }
    // The whole tree moves with its root, even when go lies deep inside it.
    Transform* root = go->transform()->root();
    GameObject* r = root->gameObject();
    Scene ddol = Scenes::DontDestroyOnLoad();
    if (r->scene() == ddol) return;
    RemoveRoot(r);
    AddRoot(r, ddol.handle);
}

}  // namespace eng
