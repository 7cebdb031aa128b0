// Scene files: parsed, built into a scene with every creation callback, run for two frames.
#include "engine/content/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshEngine();
    std::string why;
    if (auto doc = eng::ParseJson(fuzz::Text(data, size), why)) {
        eng::BuildSceneObjects(*doc, "scenes/Fuzz.json", eng::Scenes::Active());
        eng::Runtime::Tick(1.0f / 30);
        eng::Runtime::Tick(1.0f / 30);
    }
    eng::StaticReset::ResetAll();
    return 0;
}
