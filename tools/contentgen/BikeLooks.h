#pragma once
// What the player bike and its rider look like: shapes from the primitive meshes on the leaning
// body, no colliders (the bike's colliders are its own, in Bikes.cpp).
#include <string>

#include "tools/contentgen/Emit.h"

namespace contentgen::bikes {

/// A shape to look at: a primitive mesh at a place, with a size, colour and Euler angles.
OJson Look(const std::string& name, const std::string& mesh, const V3& pos, const V3& size, const std::string& color,
           const V3& euler = {0, 0, 0});

/// Adds the frame, engine, tank, seat, fork, exhaust, lamps and the rider to the body object ("MainBody",
/// 0.25 m over the wheel axles' level plus 0.1). `half` is half the wheelbase in metres.
void AddBodyLooks(OJson& body, const std::string& kind, const std::string& color, const std::string& accent, double half);

}  // namespace contentgen::bikes
