#pragma once
// The boot scene (privacy notice, loading bar, the objects kept across loads, the letterbox
// camera) and the menu frame with the coin wallet and the refund notice, from map/screens.json.
#include <vector>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"

namespace contentgen::screens {

std::vector<OJson> Boot(const Node& desc, int uiLayer);
std::vector<OJson> Menu(const Node& desc, int uiLayer);
/// The sound-effect player with its audio source, for the menu and riding scenes.
OJson SoundPlayer();

}  // namespace contentgen::screens
