#pragma once
// Scene files: {"scene": "Name", "objects": [ ...object JSON... ]}. All objects of a file are built
// with one builder, so references work across roots.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Scene.h"

namespace eng {

class GameObject;

/// A scene file read and checked whole, ready to build. Big scenes are parsed by a fast reader and
/// each object becomes JSON only while it is built (building the whole file's JSON tree cost more
/// than the objects); text the fast reader refuses goes through ParseJson, with its messages.
class SceneDocument {
public:
    /// The text of a scene file, or nothing with `why` saying why it is not JSON (as ParseJson does).
    static std::optional<SceneDocument> Parse(std::string text, std::string& why);
    /// An already parsed document (templates, tests).
    static SceneDocument FromJson(Json doc);

    struct Fast;

private:
    friend int BuildSceneObjects(const SceneDocument& doc, const std::string& file, Scene scene);
    std::shared_ptr<Fast> fast_;
    std::shared_ptr<Json> json_;
};

/// Builds the objects of a parsed scene file into `scene`; errors name `file` and the JSON path
/// and the rest of the file still loads. Returns the number of root objects built.
int BuildSceneObjects(const Json& doc, const std::string& file, Scene scene);
int BuildSceneObjects(const SceneDocument& doc, const std::string& file, Scene scene);

}  // namespace eng
