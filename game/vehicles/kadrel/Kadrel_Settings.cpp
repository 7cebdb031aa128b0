#include "game/vehicles/kadrel/Kadrel_Settings.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

ENG_ASSET(Kadrel_Settings);

namespace {
std::shared_ptr<Kadrel_Settings> g_instance;
const bool g_reset = eng::StaticReset::Register([] { g_instance.reset(); });
}  // namespace

void Kadrel_Settings::Describe(eng::AssetBuilder<Kadrel_Settings>& b) {
    b.Field("changeCameraKB", &Kadrel_Settings::changeCameraKB)
        .Field("KadrelLayer", &Kadrel_Settings::KadrelLayer)
        .Field("units", &Kadrel_Settings::units)
        .Field("mobileController", &Kadrel_Settings::mobileController);
}

Kadrel_Settings* Kadrel_Settings::Instance() {
    if (g_instance) return g_instance.get();
    g_instance = eng::Resources::Load<Kadrel_Settings>(kResourcePath);
    if (!g_instance) {
        eng::Log::Warning(std::string("Kadrel_Settings: no settings at \"") + kResourcePath + "\"; using the defaults");
        g_instance = std::make_shared<Kadrel_Settings>();
        g_instance->name = "Kadrel_Settings";
    }
    return g_instance.get();
}
