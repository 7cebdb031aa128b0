#include "engine/content/SceneFile.h"

#include "engine/core/GameObject.h"
#include "engine/core/Hierarchy.h"

namespace eng {

int BuildSceneObjects(const Json& doc, const std::string& file, Scene scene) {
    HierarchyBuilder b(file);
    if (!doc.is_object()) {
        b.Error("expected a scene {\"scene\": name, \"objects\": [...]}");
        return 0;
    }
    if (doc.contains("objects")) {
        LoadContext::PathScope s(b, "objects");
        const Json& objects = doc["objects"];
        if (!objects.is_array()) {
            b.Error("expected a list of objects");
        } else {
            for (size_t i = 0; i < objects.size(); ++i) {
                LoadContext::PathScope s2(b, std::to_string(i));
                b.Add(objects[i], nullptr, scene);
            }
        }
    }
    b.Finish();
    return static_cast<int>(b.roots().size());
}

}  // namespace eng
