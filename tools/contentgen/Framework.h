#pragma once
// Content of the vehicle framework: the "Settings" asset, the default ground detection (asphalt,
// ground, sand, gravel), the framework test car and the test scene that places it in the city, and
// the ground kinds of the riding scene's ground ("street" is asphalt, "ground" is ground).
#include <functional>
#include <string>
#include <vector>

#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::framework {

constexpr const char* kTestScene = "FrameworkTest";
constexpr const char* kTestCarTemplate = "vehicles/framework/TestCar";
constexpr const char* kGroundDetectionTemplate = "vehicles/framework/GroundDetection";

/// Adds an ObjectGroundEntity to every ground object tagged "street" or "ground".
void TagGround(std::vector<OJson>& groundObjects);

/// The framework test car, its root at `position` facing `yaw` degrees.
OJson TestCar(const std::function<int(const std::string&)>& layer, const V3& position, double yaw);

/// The roots of the test scene (loaded beside the riding scene and the city): the test car.
std::vector<OJson> TestSceneObjects(const std::function<int(const std::string&)>& layer, const V3& bikeSpawn);

/// "Settings.json", the ground detection template and the test car template.
void AddFiles(ContentFiles& out, const std::function<int(const std::string&)>& layer, const V3& bikeSpawn);

}  // namespace contentgen::framework
