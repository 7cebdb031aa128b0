// The remote-configuration server file: fetched, activated, stored, and read by the game's service.
#include "engine/core/Runtime.h"
#include "game/services/RemoteConfigService.h"
#include "sdk/RemoteConfig.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshEngine();
    fuzz::WriteContent("remote_config.json", fuzz::Text(data, size));
    sdk::RemoteConfig::SetServerFile((fuzz::ScratchRoot() / "remote_config.json").string());
    {
        sdk::RemoteConfig rc;
        rc.SetConfigSettingsAsync({0, 0});
        rc.FetchAndActivateAsync();
        eng::Runtime::AdvanceFrames(3);
        RemoteConfigService::ReadValues(rc);
        sdk::RemoteConfig again;  // the activated values as a later session finds them
        again.EnsureInitializedAsync();
        eng::Runtime::AdvanceFrames(2);
        RemoteConfigService::ReadValues(again);
    }
    eng::StaticReset::ResetAll();
    return 0;
}
