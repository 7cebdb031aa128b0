/*
 * Turns the object and point a wheel touches into a shared ground config. An object is first
 * resolved to its ground entity through a per-object cache; the entity then picks a ground kind,
 * either a fixed one or one read from a terrain grid at the contact point. That kind is looked up
 * in the scene singleton's table, which falls back to the default config. The table is filled when
 * the singleton awakes, and the terrain grid must have been cached beforehand for anything but the
 * terrain's default kind to come out.
 */
#include "game/vehicles/framework/GroundDetection.h"

#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "game/vehicles/framework/VehicleSettings.h"

using namespace eng;

ENG_COMPONENT(GroundDetection, eng::Behaviour);
ENG_COMPONENT(IGroundEntity, eng::Behaviour);
ENG_COMPONENT(ObjectGroundEntity, IGroundEntity);
ENG_COMPONENT(TerrainGroundEntity, IGroundEntity);

namespace {
bool g_noDetectionLogged = false;
const bool g_reset = StaticReset::Register([] { g_noDetectionLogged = false; });

// A kind outside 0..6 shares slot 0 with Default, so a bad stored value can't index past the
// seven-slot table.
int Index(GroundType t) {
    int i = static_cast<int>(t);
    return i >= 0 && i < 7 ? i : 0;
}
}  // namespace

void GroundDetection::Describe(TypeBuilder<GroundDetection>& t) {
    t.Field("dontDestroyOnLoad", &GroundDetection::dontDestroyOnLoad)
        .Field("DefaultGroundType", &GroundDetection::DefaultGroundType)
        .Field("Configs", &GroundDetection::Configs);
}

void GroundDetection::AwakeSingleton() {
    configsDict_ = {};
    bool duplicateLogged = false;
    for (const GroundConfig& c : Configs) {
        auto& slot = configsDict_[Index(c.GroundType)];
        if (slot) {
            // One line for the whole list: a template with several repeats is one fault.
            if (!std::exchange(duplicateLogged, true)) Log::Error("Has duplicate type configs");
            continue;
        }
        // Copied into shared ownership, so a config already handed out outlives both this list and
        // the component.
        slot = std::make_shared<const GroundConfig>(c);
    }
    // Has to follow the loop that fills the table. It stays null when no config has the default
    // kind, and lookups of missing kinds then return null too.
    default_ = configsDict_[Index(DefaultGroundType)];
}

GroundConfigRef GroundDetection::Config(GroundType type) const {
    const auto& c = configsDict_[Index(type)];
    return c ? c : default_;
}

// While no instance exists, a call tries the template again; only the error is limited to one
// line. The result is whatever AwakeSingleton stored, so it is null if that found no default.
GroundConfigRef GroundDetection::GetDefaultGroundConfig() {
    GroundDetection* g = Instance();
    if (!g) {
        const auto& templ = B::ResourcesSettings().DefaultGroundDetection;
        if (templ) {
            GameObject* go = Instantiate(*templ.asset);
            if (go) g = go->GetComponent<GroundDetection>();
            if (g) Log::Info("GroundDetection has been created");
        }
        if (!g) {
            if (!std::exchange(g_noDetectionLogged, true))
                Log::Error("GroundDetection: no ground detection in the scene and no DefaultGroundDetection template in "
                           "the settings; wheels use an empty ground config");
            return nullptr;
        }
    }
    return g->default_;
}

GroundConfigRef GroundDetection::GetGroundConfig(GroundType type) {
    GroundDetection* g = Instance();
    if (!g) {
        Log::Error("Scene without GroundDetection");
        // One shared object serves all such calls, so callers get a usable config with stiffness 0
        // instead of null.
        static const GroundConfigRef empty = std::make_shared<const GroundConfig>();
        return empty;
    }
    return g->Config(type);
}

IGroundEntity* GroundDetection::GetGroundEntity(GameObject* go) {
    GroundDetection* g = Instance();
    if (!g) {
        Log::Error("Scene without GroundDetection");
        return nullptr;
    }
    if (!go) return nullptr;
    auto it = g->groundsDictionary_.find(go);
    // The map is keyed by address, so the handle must still resolve to this same object before the
    // entry is believed.
    if (it != g->groundsDictionary_.end() && it->second.object.get() == go) {
        // A remembered "none" ends here, so an entity added to the object after its first lookup
        // is not noticed.
        if (!it->second.has) return nullptr;
        // If the cached entity is gone while its object lives, control falls through to a new
        // lookup that overwrites the entry.
        if (IGroundEntity* e = it->second.entity.get()) return e;
    }
    Cached c;
    c.object = Handle<GameObject>(go);
    IGroundEntity* e = go->GetComponent<IGroundEntity>();
    c.entity = Handle<IGroundEntity>(e);
    c.has = e != nullptr;
    g->groundsDictionary_[go] = c;
    return e;
}

void ObjectGroundEntity::Describe(TypeBuilder<ObjectGroundEntity>& t) { t.Field("GroundType", &ObjectGroundEntity::GroundType); }

GroundConfigRef ObjectGroundEntity::GetGroundConfig(const Vector3&) { return GroundDetection::GetGroundConfig(GroundType); }

void TerrainGroundEntity::Describe(TypeBuilder<TerrainGroundEntity>& t) {
    using T = TerrainGroundEntity;
    t.Field("DefaultType", &T::DefaultType)
        .Field("GroundConfigs", &T::GroundConfigs)
        .Field("DominateTextures", &T::DominateTextures)
        .Field("AlphamapWidth", &T::AlphamapWidth)
        .Field("AlphamapHeight", &T::AlphamapHeight)
        .Field("StepX", &T::StepX)
        .Field("StepZ", &T::StepZ);
}

void TerrainGroundEntity::Awake() {
    groundConfigsDictionary_.fill(0);
    for (const auto& c : GroundConfigs) {
        if (c.TextureIndex < 0 || c.TextureIndex > 255) {
            Log::ErrorF("[TerrainGroundDetection.GroundConfigs] texture index {} is outside 0..255; skipped", c.TextureIndex);
            continue;
        }
        int& slot = groundConfigsDictionary_[c.TextureIndex];
        if (slot) {
            Log::ErrorF("[TerrainGroundDetection.GroundConfigs] The value [{}] is already in the dictionary", c.TextureIndex);
            continue;
        }
        // Stored one higher because Default is 0 and would look like an empty slot: Sand (3) is
        // kept as 4.
        slot = static_cast<int>(c.GroundType) + 1;
    }
    TerrainPos = transform()->position();
}

// With a step of 2 m, an offset of 7 gives cell 3, -3 gives -1, and -1 gives 0. A step that is not
// positive, or a quotient not finite or too large for an int, gives -1, which callers treat as off
// the grid.
std::pair<int, int> TerrainGroundEntity::CellOf(const Vector3& p) const {
    auto cell = [](float d, float step) {
        if (!(step > 0)) return -1;
        float c = std::trunc(d / step);
        return std::isfinite(c) && std::fabs(c) < 1e9f ? static_cast<int>(c) : -1;
    };
    return {cell(p.x - TerrainPos.x, StepX), cell(p.z - TerrainPos.z, StepZ)};
}

GroundConfigRef TerrainGroundEntity::GetGroundConfig(const Vector3& position) {
    auto [x, z] = CellOf(position);
    const int n = AlphamapWidth;
    GroundType kind = DefaultType;
    // A point off the cached grid (the far edge, outside the terrain) has no cell: default kind.
    const long long index = static_cast<long long>(x) * n + z;
    if (x >= 0 && z >= 0 && x < n && z < n && index < static_cast<long long>(DominateTextures.size())) {
        int t = DominateTextures[static_cast<size_t>(index)];
        // A layer without an entry holds 0 and leaves the terrain's default kind in place.
        if (t >= 0 && t < 256 && groundConfigsDictionary_[t]) kind = static_cast<GroundType>(groundConfigsDictionary_[t] - 1);
    }
    return GroundDetection::GetGroundConfig(kind);
}

void TerrainGroundEntity::CacheDominantTextures(float sizeX, float sizeZ, int width, int height, int layers,
                                                const std::function<float(int, int, int)>& weights) {
    AlphamapWidth = width;
    AlphamapHeight = height;
    StepX = width > 0 ? sizeX / width : 0;
    StepZ = height > 0 ? sizeZ / height : 0;
    // Negative sizes are raised to 0 first, since converting them to size_t would ask for an
    // enormous vector.
    DominateTextures.assign(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)), 0);
    const int n = width;
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z) {
            // Both loops run to width, while the vector holds width * height cells; this keeps
            // writes inside it when height is the smaller.
            if (static_cast<size_t>(x) * n + z >= DominateTextures.size()) continue;
            int best = 0;
            float max = 0;
            for (int l = 0; l < layers; ++l) {
                float w = weights(x, z, l);
                // Strictly greater, so the lower layer wins a tie: weights 0.2, 0.4, 0.4 give
                // layer 1. With no positive weight the cell stays at layer 0.
                if (w > max) {
                    max = w;
                    best = l;
                }
            }
            DominateTextures[static_cast<size_t>(x) * n + z] = best;
        }
    Log::Info("Dominant textures cached");
}
