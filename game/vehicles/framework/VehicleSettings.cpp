/*
 * Loads the settings asset on first access, keeps it in one shared pointer and hands out its parts
 * through `B`.
 */
#include "game/vehicles/framework/VehicleSettings.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

#include <utility>

ENG_ASSET(VehicleSettings);
ENG_ASSET(LayerSettings);

namespace {
std::shared_ptr<VehicleSettings> g_settings;
bool g_missingLogged = false;
// Clears the cached asset and the error latch together, so after a static reset the next access
// loads again and can report a missing asset again.
const bool g_reset = eng::StaticReset::Register([] {
    g_settings.reset();
    g_missingLogged = false;
});
}  // namespace

bool GameSettings::IsMobilePlatform() const { return false; }

void VehicleSettings::Describe(eng::AssetBuilder<VehicleSettings>& b) {
    b.Field("GameSettings", &VehicleSettings::GameSettings).Field("ResourcesSettings", &VehicleSettings::ResourcesSettings);
}

void LayerSettings::Describe(eng::AssetBuilder<LayerSettings>& b) {
    b.Field("ResetCarTrigger", &LayerSettings::ResetCarTrigger)
        .Field("RoadMask", &LayerSettings::RoadMask)
        .Field("VehicleMask", &LayerSettings::VehicleMask);
}

VehicleSettings* B::Settings() {
    if (g_settings) return g_settings.get();
    // A failed load leaves the cache empty, so the next call tries again. The latch limits the
    // error to one line until a load succeeds.
    g_settings = eng::Resources::Load<VehicleSettings>(VehicleSettings::kResourcePath);
    if (g_settings) g_missingLogged = false;
    else if (!std::exchange(g_missingLogged, true))
        eng::Log::ErrorF("Vehicle framework: the settings asset \"{}\" is missing; the framework cannot read its settings",
                         VehicleSettings::kResourcePath);
    return g_settings.get();
}

const GameSettings& B::GameSettings() {
    // Static, so the returned reference stays valid after the call when there is no asset.
    static const ::GameSettings none;
    VehicleSettings* s = Settings();
    return s ? s->GameSettings : none;
}

const ResourcesSettings& B::ResourcesSettings() {
    static const ::ResourcesSettings none;
    VehicleSettings* s = Settings();
    return s ? s->ResourcesSettings : none;
}
