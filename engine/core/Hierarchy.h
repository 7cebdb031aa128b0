#pragma once
// Objects to and from JSON: the one path used by scene files, templates and Instantiate.
//
// An object is {"name", "tag", "layer" (number or name), "active", "static", "id" (for references),
// "transform": {"position", "rotation" (Euler degrees or quaternion), "scale"},
// "components": [{"type", "enabled", "fields": {...}}], "children": [...]}.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"

namespace eng {

/// Builds objects from JSON. Objects stay inactive until Finish, which resolves references and
/// then runs the creation callbacks of everything built, before any first-frame callback.
class HierarchyBuilder : public LoadContext {
public:
    explicit HierarchyBuilder(std::string fileName = {});
    /// Builds one object and its children under `parent` (or as a root of `scene`).
    GameObject* Add(const Json& object, Transform* parent, Scene scene);
    /// Resolves references and activates the built roots.
    void Finish();
    Object* Resolve(const Json& ref) override;
    const std::vector<GameObject*>& roots() const { return roots_; }

private:
    GameObject* Build(const Json& j, GameObject* parent);
    void Fill(GameObject* go, const Json& j, GameObject* parent);
    static void MarkActive(GameObject* go, bool parentActive);
    /// Creation callbacks of an object, then of its children, depth first.
    static void RunCreation(GameObject* go);
    struct PendingRoot {
        GameObject* go;
        Handle<Transform> parent;
        Scene scene;
    };
    std::unordered_map<std::string, GameObject*> ids_;
    std::vector<GameObject*> roots_;
    std::vector<PendingRoot> pending_;
};

/// Writes an object and its children, references inside it as local ids.
Json SaveHierarchy(const GameObject* root);
/// Serialised fields of one component (references by local id within its object's hierarchy).
Json SaveComponentFields(const Component* c);

/// Clones an object with its children and serialised fields; references into the original
/// point into the clone. The clone is named "<name>(Clone)".
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// Builds a template (an object in JSON) into the active scene; errors name `file` (the template's
/// resource path) and the JSON path, or the template's name when there is no file.
GameObject* Instantiate(const Json& templ, const std::string& templateName, Transform* parent = nullptr,
                        const std::string& file = {});
GameObject* Instantiate(const Json& templ, const std::string& templateName, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr, const std::string& file = {});

}  // namespace eng
