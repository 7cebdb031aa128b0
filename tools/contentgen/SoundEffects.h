#pragma once
// The sound-effect clips of the interface and events, from map/sound_effects.json: each clip is a mix
// of layers (a tone or noise, shaped and filtered), written as "sounds/<name>.wav".
#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::effects {

/// Synthesises every listed clip into `out`. Names are unique; a clip is at most 3 s long.
void AddFiles(const Node& desc, ContentFiles& out);

}  // namespace contentgen::effects
