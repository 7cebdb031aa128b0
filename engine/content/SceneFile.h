#pragma once
// Scene files: {"scene": "Name", "objects": [ ...object JSON... ]}. All objects of a file are built
// with one builder, so references work across roots.
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Scene.h"

namespace eng {

class GameObject;

/// Builds the objects of a parsed scene file into `scene`; errors name `file` and the JSON path
/// and the rest of the file still loads. Returns the number of root objects built.
int BuildSceneObjects(const Json& doc, const std::string& file, Scene scene);

}  // namespace eng
