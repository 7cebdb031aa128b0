#pragma once
// The looks of surfaces (map/surfaces.json): textures painted at load, how they lie on the unit
// shapes, the building facades by zone, and the scenes' lighting and sun.
#include <map>
#include <string>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"

namespace contentgen::surfaces {

/// Reads and checks map/surfaces.json; the table stays in force for this run of the generator.
void Load(const Node& root);
/// The material of a look: its colour, and its surface's texture and mapping when it names one.
OJson Material(const Look& look);
/// The surface a building of this zone, height and mesh takes, unless it names its own.
std::string ForBuilding(const std::string& zone, double height, const std::string& mesh);
/// Throws when `name` is not a surface (empty is no surface).
void Check(const Node& where, const std::string& name);
/// The object that carries the scene's lighting (ambient, fog, sky).
OJson LightingObject();
/// The sun: a directional light with its shadows.
OJson Sun();
/// content/textures/<name>.json for every texture.
void AddFiles(std::map<std::string, std::string>& out);

}  // namespace contentgen::surfaces
