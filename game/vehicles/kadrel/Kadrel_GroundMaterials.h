#pragma once
// The package's ground-materials table: tyre stiffness, damping and particle threshold per ground.
// Our colliders carry no material asset, so an entry names the surface tag of the colliders it
// stands for ("street", "ground", ...). Entry 0 serves a wheel in the air and any unknown ground.
#include <string>
#include <vector>

#include "engine/content/Asset.h"

struct Kadrel_GroundMaterialFrictions {
    std::string groundMaterial;   ///< surface tag of the colliders this entry covers
    float forwardStiffness = 1;   ///< multiplies the tyre's forward curve
    float sidewaysStiffness = 1;  ///< multiplies the tyre's sideways curve
    float slip = 0.25f;           ///< total slip above which the ground's particles show
    float damp = 1;               ///< wheel damping rate
    std::string groundParticles;  ///< template path of the ground's particles (none: no particles)
    std::string groundSound;      ///< clip path of the rolling sound
};

/// Layer weights of a terrain's texture map: weights[(z * width + x) * layers + layer].
struct Kadrel_TerrainAlphamap {
    int width = 0, height = 0, layers = 0;
    std::vector<float> weights;
    float originX = 0, originZ = 0;  ///< terrain corner, world metres
    float sizeX = 1, sizeZ = 1;      ///< terrain extent, metres
};

class Kadrel_GroundMaterials : public eng::Asset {
public:
    static constexpr const char* kResourcePath = "Kadrel Assets/Kadrel_GroundMaterials";

    std::vector<Kadrel_GroundMaterialFrictions> frictions;
    bool useTerrainSplatMapForGroundFrictions = false;
    std::string terrainPhysicMaterial = "terrain";  ///< surface tag that hands the choice to the terrain map

    static void Describe(eng::AssetBuilder<Kadrel_GroundMaterials>& b);
    /// Loaded once; a missing table gives one default entry with a warning. Never null, never empty.
    static Kadrel_GroundMaterials* Instance();

    /// Entry of the ground under a wheel: `grounded` false gives 0; else the last entry naming
    /// `surfaceTag`; else, with the terrain rule on and the tag the terrain's, the last layer with
    /// a positive weight in the wheel's cell; else 0. Never outside the table.
    int GetGroundMaterialIndex(bool grounded, const std::string& surfaceTag, const Kadrel_TerrainAlphamap* terrain,
                               float worldX, float worldZ) const;
    /// Last layer with a positive weight in the cell under (x, z); 0 outside the map or when none has one.
    static int TerrainLayerAt(const Kadrel_TerrainAlphamap& map, float worldX, float worldZ);
};
