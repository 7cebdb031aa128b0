#pragma once
// Everything the camera rig reads of the bike it follows goes through here, so the rig does not
// depend on how the bike's control component is laid out.
#include "engine/core/Component.h"

namespace eng {
class GameObject;
}

/// The bike's control component as the rig holds it.
using BikeComponent = eng::Behaviour;

namespace BikeLink {
/// The bike control component on `go`, or null (no object, or not a bike).
BikeComponent* Find(const eng::GameObject* go);
/// 1 forward, -1 while the bike is in reverse.
int Direction(const BikeComponent& bike);
/// The shown speed, in the player's units.
float Speed(const BikeComponent& bike);
/// The bike is down.
bool Crash(const BikeComponent& bike);
}  // namespace BikeLink
