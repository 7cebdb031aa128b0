#pragma once
// The player bikes: the eighteen bike templates (bikes/Bike<i>.json, one per garage bike index)
// and the riding base scene's objects that spawn, relay and sound them (the spawner, "THE MANAGER"
// with the dash and touch buttons, the engine-sound set-ups, the camera rig and a light).
#include <functional>
#include <string>
#include <vector>

#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::bikes {

constexpr int kBikeCount = 18;

/// One bike of the garage catalogue as the templates need it.
struct BikeEntry {
    std::string model;         ///< the real bike it stands for, for the reader of the files
    std::string kind;          ///< "scooter", "sport", "naked", "cross", "chopper", "gp", "tourer"
    std::string classCode;     ///< the garage class ("D", "M", "C", "A", "ZV", "HR")
    double powerBar, speedBar; ///< the garage bars
    int soundSet;              ///< 0 Sport, 1 SuperSport, 2 Cross, 3 Chopped
    std::string color, accent; ///< "#RRGGBB"
};
const std::vector<BikeEntry>& Catalogue();

/// Resource path of bike i's template, without extension.
std::string TemplatePath(int index);

/// The template file of bike i: {"template": "Player", "object": ...}.
OJson Template(int index, const V3& spawn, const std::function<int(const std::string&)>& layer);

/// The riding base scene's roots for the bikes, in scene order.
std::vector<OJson> RidingObjects(const std::function<int(const std::string&)>& layer);

/// Adds the template files and returns nothing else; `spawn` is where every bike starts.
void AddFiles(ContentFiles& out, const V3& spawn, const std::function<int(const std::string&)>& layer);

}  // namespace contentgen::bikes
