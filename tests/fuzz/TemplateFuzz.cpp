// Template files: read through the resource store and instantiated twice, then run for a frame.
#include "engine/content/Resources.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshEngine();
    fuzz::WriteContent("templates/Fuzz.json", fuzz::Text(data, size));
    if (auto t = eng::Resources::Load<eng::Template>("templates/Fuzz")) {
        eng::Instantiate(*t);
        eng::Instantiate(*t, eng::Vector3(1, 2, 3), eng::Quaternion::identity);
        eng::Runtime::Tick(1.0f / 30);
    }
    eng::StaticReset::ResetAll();
    return 0;
}
