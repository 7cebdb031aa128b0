#pragma once
// The generator's own ground model: answers "what does a ray straight down from (x, fromY, z) hit"
// from the colliders and height fields of emitted scene files. The waypoints are dropped onto it,
// and the tests check every fixed coordinate against it.
#include <optional>
#include <set>
#include <string>

#include "tools/contentgen/Emit.h"

namespace contentgen {

struct GroundHit {
    double y = 0;
    int layer = 0;
    std::string name;
};

class GroundModel {
public:
    void Add(const read::SceneShapes& shapes);
    void AddScene(const Json& scene);
    /// Nearest solid (non-trigger) surface below the start, skipping the given layers.
    std::optional<GroundHit> RayDown(double x, double z, double fromY, const std::set<int>& skipLayers = {}) const;
    size_t colliderCount() const { return colliders_.size(); }

private:
    std::vector<read::Collider> colliders_;
    std::vector<read::HeightField> terrains_;
};

/// Height of a height field at (x, z) by bilinear interpolation; nullopt outside it.
std::optional<double> HeightFieldAt(const read::HeightField& h, double x, double z);

}  // namespace contentgen
