#pragma once
// The older missions' share of the riding base scene: the mission HUD on "THE MANAGER", the
// free-roam supervisor, the fades, the restart and ladder helpers, and the mission templates.
#include <vector>

#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::missions {

/// Adds the HUD objects to "THE MANAGER" among `roots`, fills "CreateRaces" and appends the
/// missions' own root objects.
void AddToRiding(std::vector<OJson>& roots);

/// Writes the mission templates and the HUD's fade controller.
void AddFiles(ContentFiles& out);

}  // namespace contentgen::missions
