#pragma once
// The car-controller package's content: its settings asset and ground table, the car templates
// (rivals of every class, police cars, the guide), the riding scene's parked car with the four
// stabiliser wheels, the city route with its brake zones, the scene manager and the touch car
// controls, and the navigation meshes of the world scenes (built with Recast from the roads).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"
#include "tools/contentgen/Geometry.h"

namespace contentgen::cars {

using LayerOf = std::function<int(const std::string&)>;
using GroundFn = std::function<double(double, double)>;

/// One road stretch of the drivable surface: a corridor and its ground height at each end.
struct RoadPiece {
    Corridor c;
    double ya = 0, yb = 0;
};

/// Roots of the riding base scene: "_KadrelSceneManager", the parked car "KadrelParkedCar", the
/// city route "KadrelRoute" and "KadrelBrakeZones", the touch controls "KadrelCarControls".
std::vector<OJson> RidingObjects(const Node& desc, const LayerOf& layer, const GroundFn& ground);

/// The scene object holding a world scene's navigation mesh.
OJson NavMeshObject(const std::string& scene);

/// The settings asset, the ground table, every car template and one navigation mesh per world
/// scene (all from the same road pieces).
void AddFiles(ContentFiles& out, const Node& desc, const LayerOf& layer, const std::vector<RoadPiece>& roads,
              const std::vector<std::string>& worldScenes);

}  // namespace contentgen::cars
