#pragma once
// The data-driven challenges (map/challenges.json): the settings assets of each challenge, its
// type, the reward table and the play order per type; each course as a map template with its
// start, checkpoint gates and route; and the challenge HUD "ChallengeCanvas" of the riding scene.
#include <functional>
#include <optional>
#include <vector>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::challenges {

/// Ground height at (x, z), none where there is no ground.
using GroundFn = std::function<std::optional<double>(double x, double z)>;

/// Writes challenges/... (data, types, rewards, progression, maps). Errors name the file and place.
void AddFiles(ContentFiles& out, const Node& desc, const GroundFn& ground, int uiLayer, int triggerLayer);
/// The riding scene's challenge HUD.
OJson RidingCanvas(int uiLayer);
/// The riding scene's launcher (with its loading screen) and progress manager; call after AddFiles.
OJson RidingServices(int uiLayer);
/// The riding scene's traffic manager object with the traffic kit's manager on it.
OJson TrafficManagerObject(OJson object);

}  // namespace contentgen::challenges
