#pragma once
// The garage: the menu scene's display stand, cameras, blind spots and panels; the eighteen garage
// bike models (with the riding templates' looks) and eight rider models; the paint, rim, neon and
// vinyl palettes from map/garage.json, shared by the garage and the riding scene's tailor.
#include <functional>
#include <string>
#include <vector>

#include "tools/contentgen/Bikes.h"
#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::garage {

/// Named, shared paint and rim materials on a bike's looks (riding template or garage model), and
/// the neon projector under it. `looks` is the object that holds the body and the wheels.
void DressBike(OJson& looks, int index, const bikes::BikeEntry& b);

/// Adds the garage to the menu scene's roots (the camera is the root named "Main Camera").
void AddToMenu(std::vector<OJson>& roots, const Node& desc, const bikes::Tuning& tuning, int uiLayer);

/// The riding scene's tailor, `MotoCustomCity`, with the same palettes and materials.
OJson RidingTailor(const Node& desc, const bikes::Tuning& tuning);

/// The garage model templates, the vinyl and livery textures and the garage animators.
void AddFiles(ContentFiles& out, const Node& desc, const bikes::Tuning& tuning);

}  // namespace contentgen::garage
