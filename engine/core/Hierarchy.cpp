/*
 * Builds object trees from JSON, writes them back to JSON, and clones objects by doing one after
 * the other. HierarchyBuilder::Add builds a detached, inactive tree and queues it; Finish must
 * follow, as it fills in references, attaches the trees, marks them active and only then runs
 * creation callbacks. Writer gives every object in a tree a number before writing, so that
 * references between them can be stored as ids. Builder and Writer must agree on defaults, on the
 * reference format and on how component indices are counted. The Instantiate functions go through
 * BuildClone, which names and places the clone between Add and Finish.
 */
#include "engine/core/Hierarchy.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <tuple>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeInternal.h"
#include "engine/core/TypeRegistry.h"

namespace eng {

namespace {
// Integer and string ids share one set of keys: 7 and "7" both become "7" and would clash as
// duplicates. Other kinds give an empty key, which Fill reports.
std::string IdKey(const Json& id) {
    if (id.is_string()) return id.get<std::string>();
    if (id.is_number_integer()) return std::to_string(id.get<long long>());
    return {};
}
}  // namespace

HierarchyBuilder::HierarchyBuilder(std::string fileName) { file = std::move(fileName); }

// The tree is built without its parent, which is linked only in Finish. The parent is kept as a
// weak handle: if it is gone by then, the object becomes a root instead.
GameObject* HierarchyBuilder::Add(const Json& object, Transform* parent, Scene scene) {
    GameObject* go = Build(object, nullptr);
    if (!go) return nullptr;
    roots_.push_back(go);
    pending_.push_back({go, Handle<Transform>(parent), scene});
    return go;
}

GameObject* HierarchyBuilder::Build(const Json& j, GameObject* parent) {
    if (!j.is_object()) {
        Error("expected an object");
        return nullptr;
    }
    // A header of the wrong kind leaves nothing sensible to build; the object and its children go.
    for (auto [key, isRightKind, kind] : {std::tuple{"name", &Json::is_string, "a string"},
                                          std::tuple{"static", &Json::is_boolean, "a boolean"},
                                          std::tuple{"active", &Json::is_boolean, "a boolean"}}) {
        auto it = j.find(key);
        // A missing key is fine and takes its default in Fill. A present key of the wrong kind
        // would make the typed reads there throw, so it is caught here with a clearer message.
        if (it != j.end() && !((*it).*isRightKind)()) {
            PathScope s(*this, key);
            Error(fmt::format("expected {}; object skipped", kind));
            return nullptr;
        }
    }
    auto* go = new GameObject();
    // Remembers how many fix-ups were queued before this object, so that a failure drops those of
    // this object and its children but keeps the earlier ones.
    size_t fixupsBefore = FixupCount();
    try {
        // Children are built by nested calls to Build, each with its own handler, so a bad child
        // is dropped alone and its parent still loads.
        Fill(go, j, parent);
    } catch (const std::exception& e) {
        // Nothing of a half-built object may survive: its fix-ups point into it.
        Error(fmt::format("cannot read the object ({}); object skipped", e.what()));
        DropFixups(fixupsBefore);
        std::vector<GameObject*> all;
        // Inactive objects must be included, because nothing in the build is active before Finish.
        go->ForEachInHierarchy(true, [&](GameObject* g) { all.push_back(g); });
        // The ids go too, or a later reference could resolve to a deleted object.
        std::erase_if(ids_, [&](const auto& kv) { return std::find(all.begin(), all.end(), kv.second) != all.end(); });
        if (parent) std::erase(parent->transform_->children_, go->transform_);
        // The list has parents before children, so walking it backwards deletes children first.
        for (auto it = all.rbegin(); it != all.rend(); ++it) delete *it;
        return nullptr;
    }
    return go;
}

// Reads one object and, through Build, its children. Most bad values are reported and skipped,
// leaving the default in place; an exception leaves this method and makes Build discard the
// object. Members are written directly rather than through setters, so no callback runs on a
// half-read object.
void HierarchyBuilder::Fill(GameObject* go, const Json& j, GameObject* parent) {
    go->name_ = j.value("name", std::string("GameObject"));
    if (j.contains("id")) {
        std::string key = IdKey(j["id"]);
        // The first object with an id keeps it. A later one with the same id is still built, but
        // references cannot reach it.
        if (key.empty()) Error("\"id\" must be a number or a string");
        else if (ids_.count(key)) Error(fmt::format("duplicate id {}", key));
        else ids_[key] = go;
    }
    if (j.contains("tag")) {
        if (j["tag"].is_string()) go->tag_ = j["tag"].get<std::string>();
        else Error("\"tag\" must be a string");
    }
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        int layer = -1;
        if (l.is_number_integer() && !l.is_number_unsigned() && l.get<long long>() >= 0 && l.get<long long>() <= 31)
            layer = static_cast<int>(l.get<long long>());
        else if (l.is_number_unsigned() && l.get<unsigned long long>() <= 31)
            layer = static_cast<int>(l.get<unsigned long long>());
        else if (l.is_string()) layer = Layers::NameToLayer(l.get<std::string>());
        // Numbers outside 0 to 31 and values of other kinds leave -1 here. A layer of 40, for
        // example, is reported and the object stays on layer 0.
        if (layer < 0 || layer > 31) {
            PathScope s(*this, "layer");
            Error("unknown layer " + l.dump());
        } else {
            go->layer_ = layer;
        }
    }
    if (j.contains("active")) go->activeSelf_ = j["active"].get<bool>();
    go->isStatic = j.value("static", false);
    // Stays false whatever "active" says until MarkActive works out the real value in Finish.
    go->activeInHierarchy_ = false;

    // Both sides of the link are set by hand, so Build has to take the child out of the parent's
    // list again if the rest of the read fails.
    if (parent) {
        go->transform_->parent_ = parent->transform_;
        parent->transform_->children_.push_back(go->transform_);
        go->sceneHandle_ = parent->sceneHandle_;
    }

    if (j.contains("transform")) {
        PathScope s(*this, "transform");
        const Json& t = j["transform"];
        // Starting from the current values lets a part that is absent from the JSON keep its
        // default.
        Vector3 p = go->transform_->localPosition_;
        Quaternion r = go->transform_->localRotation_;
        Vector3 sc = go->transform_->localScale_;
        if (t.contains("position")) {
            PathScope s2(*this, "position");
            FieldCodec<Vector3>::Load(p, t["position"], *this);
        }
        if (t.contains("rotation")) {
            PathScope s2(*this, "rotation");
            FieldCodec<Quaternion>::Load(r, t["rotation"], *this);
        }
        if (t.contains("scale")) {
            PathScope s2(*this, "scale");
            FieldCodec<Vector3>::Load(sc, t["scale"], *this);
        }
        go->transform_->localPosition_ = p;
        go->transform_->localRotation_ = r;
        go->transform_->localScale_ = sc;
        // The local values were written past the setters, so the transform has to be marked by
        // hand.
        go->transform_->MarkDirty();
    }

    if (j.contains("components")) {
        PathScope s(*this, "components");
        const Json& comps = j["components"];
        if (!comps.is_array()) Error("expected a list of components");
        else
            for (size_t i = 0; i < comps.size(); ++i) {
                PathScope s2(*this, std::to_string(i));
                const Json& cj = comps[i];
                // Reading a "type" of the wrong kind as a string would throw and cost the whole
                // object; this check loses only the component.
                if (cj.is_object() && cj.contains("type") && !cj["type"].is_string()) {
                    PathScope s3(*this, "type");
                    Error("expected a component type name; component skipped");
                    continue;
                }
                std::string type = cj.is_object() ? cj.value("type", std::string()) : std::string();
                const TypeInfo* ti = TypeRegistry::Find(type);
                if (!ti || !ti->create) {
                    Error(fmt::format("unknown component type \"{}\"", type));
                    continue;
                }
                // AddComponent is not used, since it would announce the behaviour to Runtime
                // before its fields are read. Finish starts the behaviours once everything is in
                // place.
                auto c = ti->create();
                c->gameObject_ = go;
                c->type_ = ti;
                Component* raw = c.get();
                go->components_.push_back(std::move(c));
                if (auto* b = dynamic_cast<Behaviour*>(raw)) {
                    b->seq_ = Runtime::NextSeq();
                    if (cj.contains("enabled") && cj["enabled"].is_boolean()) b->enabled_ = cj["enabled"].get<bool>();
                }
                if (cj.contains("fields")) {
                    PathScope s3(*this, "fields");
                    const Json& fields = cj["fields"];
                    if (!fields.is_object()) {
                        Error("expected an object of fields");
                        // The component has already been added and stays, with its default field
                        // values.
                        continue;
                    }
                    for (auto it = fields.begin(); it != fields.end(); ++it) {
                        PathScope s4(*this, it.key());
                        const FieldInfo* f = ti->FindField(it.key());
                        // An unknown field is only a warning, and the remaining fields still load.
                        if (!f) {
                            Warning(fmt::format("\"{}\" has no field \"{}\"", type, it.key()));
                            continue;
                        }
                        f->load(raw, it.value(), *this);
                    }
                }
            }
    }

    if (j.contains("children")) {
        PathScope s(*this, "children");
        const Json& kids = j["children"];
        if (!kids.is_array()) Error("expected a list of children");
        else
            for (size_t i = 0; i < kids.size(); ++i) {
                PathScope s2(*this, std::to_string(i));
                // The result is not needed: a child that fails has been reported and unlinked
                // already.
                Build(kids[i], go);
            }
    }
}

// Turns a saved reference into an object, or null. "ext" holds the handle slot and generation of
// an object outside the saved tree; "ref" holds an id from this build, with an optional component
// type and index. A reference without "ext" must contain "ref".
Object* HierarchyBuilder::Resolve(const Json& ref) {
    if (ref.contains("ext")) {
        const Json& e = ref["ext"];
        // The range is checked before narrowing: 4294967296 would otherwise wrap to slot 0.
        auto u32 = [](const Json& n) { return n.is_number_unsigned() && n.get<unsigned long long>() <= UINT32_MAX; };
        if (e.is_array() && e.size() == 2 && u32(e[0]) && u32(e[1]))
            return HandleTable::Get(e[0].get<uint32_t>(), e[1].get<uint32_t>());
        return nullptr;
    }
    std::string key = IdKey(ref["ref"]);
    auto it = ids_.find(key);
    if (it == ids_.end()) {
        Error(fmt::format("dangling reference to id {}", ref["ref"].dump()));
        return nullptr;
    }
    GameObject* go = it->second;
    if (!ref.contains("component")) return go;
    std::string type = ref["component"].is_string() ? ref["component"].get<std::string>() : "";
    const TypeInfo* ti = TypeRegistry::Find(type);
    if (!ti) {
        Error(fmt::format("reference to unknown component type \"{}\"", type));
        return nullptr;
    }
    int index = 0;
    if (ref.contains("index")) {
        const Json& i = ref["index"];
        if (!i.is_number_integer() || i.get<long long>() < 0 || i.get<long long>() > 1000) {
            Error(fmt::format("reference index {} is not a component index", i.dump()));
            return nullptr;
        }
        // Writer leaves out an index of 0, so a missing one means the first match.
        index = i.get<int>();
    }
    // The index drops only on components that match the type, derived types included. With
    // Transform, A, B, A and index 1, the first A lowers it to 0 and the second A is returned.
    // Writer::RefOf must count the same way.
    for (auto& c : go->components())
        if (c->type() && c->type()->IsA(ti) && index-- == 0) return c.get();
    Error(fmt::format("object id {} has no component \"{}\"", key, type));
    return nullptr;
}

void HierarchyBuilder::Finish() {
    // References are filled in first, so that creation callbacks find them set.
    RunFixups();
    // Moving the queue to a local list keeps the loops below steady even if a callback adds to
    // this builder.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
        GameObject* go = p.go;
        Transform* parent = p.parent.get();
        if (parent) {
            go->transform_->parent_ = parent;
            parent->children_.push_back(go->transform_);
            int sh = parent->gameObject()->sceneHandle_;
            // The tree was built detached and has no scene of its own yet, so each object in it
            // takes over the parent's scene.
            go->ForEachInHierarchy(true, [&](GameObject* g) { g->sceneHandle_ = sh; });
            go->transform_->MarkDirty();
        } else {
            Scene s = p.scene.IsValid() ? p.scene : Scenes::Active();
            if (!s.IsValid()) s = Scenes::Create("Untitled");
            detail::AddRoot(go, s.handle);
        }
    }
    // The whole build is in place and active as authored before the first creation callback, so
    // that every callback finds every object of it.
    for (auto& p : pending) {
        // Read from the transform, not from the queue, so it is null for trees that became roots.
        // Under an inactive parent the whole tree stays inactive.
        Transform* parent = p.go->transform_->parent_;
        MarkActive(p.go, parent ? parent->gameObject()->activeInHierarchy() : true);
    }
    for (auto& p : pending) {
        Handle<GameObject> h(p.go);
        if (h) RunCreation(p.go);
    }
}

// Sets the flags for the whole tree without running callbacks. Unlike UpdateActiveInHierarchy it
// does not stop at unchanged objects, so the behaviours of inactive ones are refreshed too.
void HierarchyBuilder::MarkActive(GameObject* go, bool parentActive) {
    go->activeInHierarchy_ = go->activeSelf_ && parentActive && !go->destroyRequested_;
    for (auto& c : go->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->RefreshActive();
    for (auto* k : go->transform_->children_) MarkActive(k->gameObject(), go->activeInHierarchy_);
}

void HierarchyBuilder::RunCreation(GameObject* go) {
    // A callback may deactivate, destroy or re-parent what has not had its own callbacks yet.
    Handle<GameObject> self(go);
    std::vector<Handle<Behaviour>> bs;
    for (auto& c : go->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) bs.emplace_back(b);
    for (auto& b : bs)
        if (b && self && go->activeInHierarchy_) Runtime::ActivateBehaviour(b.get());
    // Nothing below an inactive object is started now; UpdateActiveInHierarchy does that when the
    // object is turned on.
    if (!self || !go->activeInHierarchy_) return;
    std::vector<Handle<Transform>> kids(go->transform_->children_.begin(), go->transform_->children_.end());
    // Only children still under this object are started here, since a callback may have moved one
    // elsewhere.
    for (auto& k : kids)
        if (k && self && k->parent() == go->transform_) RunCreation(k->gameObject());
}

namespace {

// Writes one object tree as JSON that Fill can read. All ids are given out in the constructor, so
// a reference to an object written later already has its number. The tree must not change between
// construction and Write, or a new object would be written with id 0.
class Writer : public SaveContext {
public:
    explicit Writer(const GameObject* root) { Number(root); }
    Json RefOf(const Object* target) override {
        if (!target) return nullptr;
        const GameObject* go = dynamic_cast<const GameObject*>(target);
        const Component* comp = dynamic_cast<const Component*>(target);
        if (comp) go = comp->gameObject();
        // A target outside the numbered tree is stored by its handle, so a clone refers to the
        // same live object as the original. Such a reference means something only while the
        // program runs.
        auto it = ids_.find(go);
        if (it == ids_.end())
            return Json{{"ext", Json::array({target->handleSlot(), target->handleGeneration()})}};
        Json r{{"ref", it->second}};
        if (comp && comp->type()) {
            r["component"] = comp->type()->name;
            int index = 0;
            for (auto& c : go->components()) {
                if (c.get() == comp) break;
                // Counts earlier components that Resolve would also match. With Transform, A, B,
                // A, a reference to the second A gets index 1; the first gets 0, which is left
                // out.
                if (c->type() && c->type()->IsA(comp->type())) ++index;
            }
            if (index) r["index"] = index;
        }
        return r;
    }
    // Tag, layer, active, static and enabled are written only when they differ from the defaults
    // that Fill assumes, so a default changed on one side must be changed on the other.
    Json Write(const GameObject* go) {
        Json j;
        j["name"] = go->name();
        j["id"] = ids_[go];
        if (go->tag() != "Untagged") j["tag"] = go->tag();
        if (go->layer()) j["layer"] = go->layer();
        // The object's own flag is saved, not the effective one, so a copy of an object under an
        // inactive parent can still be active elsewhere.
        if (!go->activeSelf()) j["active"] = false;
        if (go->isStatic) j["static"] = true;
        const Transform* t = go->transform();
        j["transform"] = {{"position", FieldCodec<Vector3>::Save(t->localPosition(), *this)},
                          {"rotation", FieldCodec<Quaternion>::Save(t->localRotation(), *this)},
                          {"scale", FieldCodec<Vector3>::Save(t->localScale(), *this)}};
        Json comps = Json::array();
        for (auto& c : go->components()) {
            // The transform has its own entry above, and a component without a type has no name to
            // be loaded by.
            if (c.get() == t || !c->type()) continue;
            Json cj{{"type", c->type()->name}};
            if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->enabled()) cj["enabled"] = false;
            cj["fields"] = Fields(c.get());
            comps.push_back(std::move(cj));
        }
        j["components"] = std::move(comps);
        Json kids = Json::array();
        for (auto* k : t->children()) kids.push_back(Write(k->gameObject()));
        if (!kids.empty()) j["children"] = std::move(kids);
        return j;
    }
    // The component must have a type; both callers check this first.
    Json Fields(const Component* c) {
        Json f = Json::object();
        for (auto& fi : c->type()->fields) f[fi.name] = fi.save(c, *this);
        return f;
    }

private:
    // Numbers the tree from 1, parents before children: a root is 1, its first child 2, that
    // child's only child 3, and the root's second child 4.
    void Number(const GameObject* go) {
        int id = static_cast<int>(ids_.size()) + 1;
        ids_[go] = id;
        for (auto* k : go->transform()->children()) Number(k->gameObject());
    }
    std::unordered_map<const GameObject*, int> ids_;
};

}  // namespace

Json SaveHierarchy(const GameObject* root) {
    if (!root) return nullptr;
    Writer w(root);
    return w.Write(root);
}

Json SaveComponentFields(const Component* c) {
    if (!c || !c->type()) return Json::object();
    // Numbering starts at the root of the tree, so references to objects anywhere in it become ids
    // rather than handles.
    Writer w(c->gameObject()->transform()->root()->gameObject());
    return w.Fields(c);
}

namespace {
// `pos`/`rot` are world values, placed under `parent` when there is one.
// `file` names the template file in messages; a clone of a live object has none, so its name stands in.
GameObject* BuildClone(const Json& doc, const std::string& name, Transform* parent, const Vector3* pos,
                       const Quaternion* rot, const std::string& file = {}) {
    HierarchyBuilder b(file.empty() ? name : file);
    std::optional<LoadContext::PathScope> inFile;
    if (!file.empty()) inFile.emplace(b, "object");  // where a template file holds its object
    GameObject* clone = b.Add(doc, parent, parent ? parent->gameObject()->scene() : Scenes::Active());
    if (!clone) return nullptr;
    // Named before Finish, so creation callbacks see the final name: "Crate" becomes
    // "Crate(Clone)".
    clone->SetName(name + "(Clone)");
    Transform* t = clone->transform();
    if (pos) {
        // The clone is not linked to its parent until Finish, so the world values are converted to
        // the parent's space by hand. Under an unrotated, unscaled parent at x = 10, a world x of
        // 12 becomes a local x of 2.
        t->SetLocalPosition(parent ? parent->InverseTransformPoint(*pos) : *pos);
        t->SetLocalRotation(parent ? Quaternion::Inverse(parent->rotation()) * *rot : *rot);
    }
    // Creation callbacks run once the clone is complete, placed and parented.
    b.Finish();
    return clone;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    // References inside the original's tree are saved as ids, so in the clone they point to the
    // cloned objects, not to the originals.
    Json doc = SaveHierarchy(original);
    // A clone without a parent takes the original's world position and rotation, since its local
    // values may be relative to a parent the clone lacks. Otherwise, with worldPositionStays
    // false, the saved local values apply under the new parent. Scale is copied as the local value
    // in both cases.
    if (!parent || worldPositionStays) {
        Vector3 p = original->transform()->position();
        Quaternion r = original->transform()->rotation();
        return BuildClone(doc, original->name(), parent, &p, &r);
    }
    return BuildClone(doc, original->name(), parent, nullptr, nullptr);
}

// Position and rotation are world values even when a parent is given.
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!original) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    return BuildClone(SaveHierarchy(original), original->name(), parent, &position, &rotation);
}

// With no position given, the template's own transform is used as local values under the parent.
GameObject* Instantiate(const Json& templ, const std::string& templateName, Transform* parent,
                        const std::string& file) {
    return BuildClone(templ, templateName, parent, nullptr, nullptr, file);
}

GameObject* Instantiate(const Json& templ, const std::string& templateName, const Vector3& position,
                        const Quaternion& rotation, Transform* parent, const std::string& file) {
    return BuildClone(templ, templateName, parent, &position, &rotation, file);
}

}  // namespace eng
