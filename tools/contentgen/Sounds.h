#pragma once
// The bike's short sound clips, synthesised (tools/contentgen/Synth.h): the gear change, the crash
// thump and the tyre sounds of each ground kind, written as WAV files under sounds/bike/.
#include <string>

#include "tools/contentgen/Generator.h"

namespace contentgen::sounds {

/// Resource paths (with extension) of the bike clips.
inline const std::string kGearChange = "sounds/bike/GearChange.wav";
inline const std::string kCrash = "sounds/bike/Crash.wav";
inline const std::string kStreetRoll = "sounds/bike/StreetRoll.wav";
inline const std::string kStreetSkid = "sounds/bike/StreetSkid.wav";
inline const std::string kGroundRoll = "sounds/bike/GroundRoll.wav";
inline const std::string kGroundSkid = "sounds/bike/GroundSkid.wav";

/// Adds every bike clip to `out`.
void AddBikeClips(ContentFiles& out);

}  // namespace contentgen::sounds
