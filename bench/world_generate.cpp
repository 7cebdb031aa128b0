// Generating all content from the map description, and building the riding base scene with the
// city beside it through the engine's object loader (the scene-file part of loading scene 2 with
// scene 3 additively; the component types that are not in the build yet are skipped).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Hierarchy.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "tools/contentgen/Generator.h"

namespace {

std::string Source() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return s ? s : CONTENTGEN_SOURCE_DIR;
}

void BM_GenerateAllContentInMemory(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        auto files = contentgen::Generate(Source() + "/tools");
        bytes = 0;
        for (auto& [rel, text] : files) bytes += text.size();
        benchmark::DoNotOptimize(files);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_GenerateAllContentInMemory)->Unit(benchmark::kMillisecond);

void BM_GenerateAllContentToDisk(benchmark::State& state) {
    auto out = std::filesystem::temp_directory_path() / "contentgen-bench";
    std::string error;
    for (auto _ : state)
        if (!contentgen::Run(Source() + "/tools", out.string(), &error)) state.SkipWithError(error.c_str());
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_GenerateAllContentToDisk)->Unit(benchmark::kMillisecond);

void BM_BuildRidingWithCityObjects(benchmark::State& state) {
    eng::Log::SetConsole(false);
    auto read = [](const std::string& name) {
        std::ifstream f(Source() + "/content/scenes/" + name + ".json");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    };
    const std::string riding = read("Riding"), city = read("MyCity");
    for (auto _ : state) {
        eng::StaticReset::ResetAll();
        for (auto* text : {&riding, &city}) {
            auto j = eng::Json::parse(*text);
            eng::Scene scene = eng::Scenes::Create(j["scene"].get<std::string>());
            eng::HierarchyBuilder b(j["scene"].get<std::string>());
            for (auto& o : j["objects"]) b.Add(o, nullptr, scene);
            b.Finish();
        }
    }
    eng::StaticReset::ResetAll();
}
BENCHMARK(BM_BuildRidingWithCityObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
