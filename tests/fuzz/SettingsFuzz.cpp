// Settings assets: any {"type", "fields"} file read through the resource store.
#include "engine/content/Resources.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshEngine();
    fuzz::WriteContent("settings/Fuzz.json", fuzz::Text(data, size));
    eng::Resources::LoadAny("settings/Fuzz");
    eng::StaticReset::ResetAll();
    return 0;
}
