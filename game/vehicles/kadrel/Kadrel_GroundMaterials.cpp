/*
 * Chooses the friction entry for the ground under a wheel. Instance loads the table on first use
 * and guarantees at least one entry, which lets the lookups fall back to index 0.
 * GetGroundMaterialIndex tries the surface tag first and asks TerrainLayerAt only when no entry
 * names that tag.
 */
#include "game/vehicles/kadrel/Kadrel_GroundMaterials.h"

#include <cmath>
#include <memory>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "game/bike/NestedFields.h"

// Lists the fields of one table entry by name. The specialization must stand before any code that
// instantiates it for this type.
template <> struct NestedFields<Kadrel_GroundMaterialFrictions> {
    static constexpr const char* kName = "GroundMaterialFrictions";
    template <typename F> static void Each(Kadrel_GroundMaterialFrictions& v, F&& f) {
        f("groundMaterial", v.groundMaterial);
        f("forwardStiffness", v.forwardStiffness);
        f("sidewaysStiffness", v.sidewaysStiffness);
        f("slip", v.slip);
        f("damp", v.damp);
        f("groundParticles", v.groundParticles);
        f("groundSound", v.groundSound);
    }
};

ENG_ASSET(Kadrel_GroundMaterials);

namespace {
std::shared_ptr<Kadrel_GroundMaterials> g_instance;
// Drops the cached table on a static reset, so pointers from Instance must not be kept across one.
const bool g_reset = eng::StaticReset::Register([] { g_instance.reset(); });
}  // namespace

void Kadrel_GroundMaterials::Describe(eng::AssetBuilder<Kadrel_GroundMaterials>& b) {
    b.Field("frictions", &Kadrel_GroundMaterials::frictions)
        .Field("useTerrainSplatMapForGroundFrictions", &Kadrel_GroundMaterials::useTerrainSplatMapForGroundFrictions)
        .Field("terrainPhysicMaterial", &Kadrel_GroundMaterials::terrainPhysicMaterial);
}

Kadrel_GroundMaterials* Kadrel_GroundMaterials::Instance() {
    if (g_instance) return g_instance.get();
    g_instance = eng::Resources::Load<Kadrel_GroundMaterials>(kResourcePath);
    if (!g_instance) {
        eng::Log::WarningF("Kadrel_GroundMaterials: no table at \"{}\"; one default ground for every surface", kResourcePath);
        g_instance = std::make_shared<Kadrel_GroundMaterials>();
    }
    if (g_instance->frictions.empty()) {
        // A table without a path was built just above and has had its warning, so only a loaded
        // one is reported here.
        if (!g_instance->path.empty())
            eng::Log::WarningF("{}: /fields/frictions: empty; one default ground for every surface", g_instance->path);
        g_instance->frictions.push_back({});
    }
    return g_instance.get();
}

int Kadrel_GroundMaterials::TerrainLayerAt(const Kadrel_TerrainAlphamap& map, float worldX, float worldZ) {
    // Written as !(size > 0), the test rejects NaN as well as zero and negative extents before the
    // division.
    if (map.width <= 0 || map.height <= 0 || map.layers <= 0 || !(map.sizeX > 0) || !(map.sizeZ > 0)) return 0;
    float fx = (worldX - map.originX) / map.sizeX * map.width;
    float fz = (worldZ - map.originZ) / map.sizeZ * map.height;
    if (!std::isfinite(fx) || !std::isfinite(fz)) return 0;
    // Truncated toward zero, as the cell coordinates are; a cell outside the map reads entry 0.
    long x = static_cast<long>(fx), z = static_cast<long>(fz);
    // Truncation turns -0.5 into 0, so a point less than one cell before the corner still counts
    // as inside.
    if (x < 0 || z < 0 || x >= map.width || z >= map.height) return 0;
    size_t base = (static_cast<size_t>(z) * map.width + x) * map.layers;
    if (base + map.layers > map.weights.size()) return 0;
    // The highest layer with any weight wins, not the heaviest: weights 0.7, 0.3, 0 give layer 1.
    int found = 0;
    for (int k = 0; k < map.layers; ++k)
        if (map.weights[base + k] > 0) found = k;
    return found;
}

int Kadrel_GroundMaterials::GetGroundMaterialIndex(bool grounded, const std::string& surfaceTag,
                                                   const Kadrel_TerrainAlphamap* terrain, float worldX, float worldZ) const {
    if (!grounded) return 0;
    int found = -1;
    for (size_t i = 0; i < frictions.size(); ++i)
        if (frictions[i].groundMaterial == surfaceTag) found = static_cast<int>(i);
    if (found >= 0) return found;
    if (useTerrainSplatMapForGroundFrictions && terrain && surfaceTag == terrainPhysicMaterial) {
        int layer = TerrainLayerAt(*terrain, worldX, worldZ);
        // The layer number is used directly as a table index, so entries must follow the terrain's
        // layer order. Layer 3 with only two entries gives 0.
        return layer < static_cast<int>(frictions.size()) ? layer : 0;
    }
    return 0;
}
