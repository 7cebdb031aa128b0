#pragma once
// The car-controller package's camera rig in the riding base scene: "KadrelCamera" with its pivot
// and camera, the wheel camera every bike template carries, the drag surface and change-camera
// button on the HUD, the package settings asset and the wheel camera's animator controller.
#include <functional>
#include <string>
#include <vector>

#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::rig {

/// "KadrelCamera" > "Pivot" > "Camera" (tagged MainCamera, with the audio listener).
OJson CameraRig(const std::function<int(const std::string&)>& layer);

/// The wheel camera mount of a bike template, beside the front wheel, looking at the bike.
OJson WheelCamera(double wheelbase);

/// The HUD children of "THE MANAGER": the full-screen drag surface first (under every button),
/// then the change-camera button.
std::vector<OJson> HudControls();

/// "Kadrel Assets/Kadrel_Settings.json" and "anim/WheelCamera.json".
void AddFiles(ContentFiles& out);

}  // namespace contentgen::rig
