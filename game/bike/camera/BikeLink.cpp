/*
 * Finds the bike control component, answering null for a null object.
 */
#include "game/bike/camera/BikeLink.h"

#include "engine/core/GameObject.h"

namespace BikeLink {

BikeComponent* Find(const eng::GameObject* go) { return go ? go->GetComponent<BikeControl>() : nullptr; }

}  // namespace BikeLink
