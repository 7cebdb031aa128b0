#pragma once
// Everything the camera rig reads of the bike it follows goes through here.
#include "game/bike/BikeControl.h"

namespace eng {
class GameObject;
}

/// The bike's control component as the rig holds it.
using BikeComponent = BikeControl;

namespace BikeLink {
/// The bike control component on `go`, or null (no object, or not a bike).
BikeComponent* Find(const eng::GameObject* go);
/// 1 forward, -1 while the bike is in reverse.
inline int Direction(const BikeComponent& bike) { return bike.direction; }
/// The shown speed, in the player's units.
inline float Speed(const BikeComponent& bike) { return bike.speed; }
/// The bike is down.
inline bool Crash(const BikeComponent& bike) { return bike.crash; }
}  // namespace BikeLink
