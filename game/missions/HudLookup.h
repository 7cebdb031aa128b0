#pragma once
// The missions find their HUD by object name. Some panels stay hidden until their mission shows
// them, so the search takes hidden objects too; a name may be "Parent/Child".
#include <string>

#include "engine/core/GameObject.h"

namespace missionhud {
/// The first object of the loaded scenes with exactly this name, shown or hidden; none if absent.
eng::GameObject* FindNamed(const std::string& name);
}  // namespace missionhud
