// Loading a scene file of 5,000 objects with three components each (target: under 50 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneManager.h"

namespace {

// Generates one scene document of linked objects and times two ways into the engine: from a file
// on disk through the scene manager, and from JSON already in memory, so the gap between the two
// results is roughly the cost of reading and parsing. The three component types exist to give the
// field reader a mix of numbers, a vector, text, a list, a reference and a colour. Each pass ends
// with a reset outside the timed part, so the next one starts without the objects just built.
class BenchSpin : public eng::Behaviour {
public:
    float speed = 90;
    eng::Vector3 axis{0, 1, 0};
    static void Describe(eng::TypeBuilder<BenchSpin>& t) { t.Field("speed", &BenchSpin::speed).Field("axis", &BenchSpin::axis); }
};
class BenchTag : public eng::Behaviour {
public:
    std::string label;
    int value = 0;
    std::vector<int> list;
    static void Describe(eng::TypeBuilder<BenchTag>& t) {
        t.Field("label", &BenchTag::label).Field("value", &BenchTag::value).Field("list", &BenchTag::list);
    }
};
class BenchLink : public eng::Behaviour {
public:
    eng::Handle<eng::GameObject> next;
    eng::Color tint;
    static void Describe(eng::TypeBuilder<BenchLink>& t) { t.Field("next", &BenchLink::next).Field("tint", &BenchLink::tint); }
};
// MakeScene refers to these types and their described fields by string, so a rename has to be made
// in both places.
ENG_COMPONENT(BenchSpin, eng::Behaviour);
ENG_COMPONENT(BenchTag, eng::Behaviour);
ENG_COMPONENT(BenchLink, eng::Behaviour);

constexpr int kObjects = 5000;

eng::Json MakeScene() {
    eng::Json objects = eng::Json::array();
    for (int i = 0; i < kObjects; ++i) {
        // Values cycle with the index: object 250 stands at x 125, z 50 with yaw 250 and speed 70.
        // Its link refers to id 251, an object further down the array, and the modulo makes object
        // 4999 refer back to 0, so no reference dangles.
        objects.push_back({{"name", "Obj" + std::to_string(i)},
                           {"id", i},
                           {"transform", {{"position", {i * 0.5, 0, i % 100}}, {"rotation", {0, i % 360, 0}}}},
                           {"components",
                            {{{"type", "BenchSpin"}, {"fields", {{"speed", i % 180}, {"axis", {0, 1, 0}}}}},
                             {{"type", "BenchTag"}, {"fields", {{"label", "tag" + std::to_string(i)}, {"value", i}, {"list", {1, 2, 3}}}}},
                             {{"type", "BenchLink"},
                              {"fields", {{"next", {{"ref", (i + 1) % kObjects}}}, {"tint", "#FF8800"}}}}}}});
    }
    return {{"scene", "Bench"}, {"objects", objects}};
}

struct TempContent {
    std::filesystem::path dir;
    TempContent() {
        dir = std::filesystem::temp_directory_path() / ("motocity_bench_content_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any load can open it.
        std::ofstream(dir / "scenes" / "Bench.json") << MakeScene().dump();
    }
    ~TempContent() { std::filesystem::remove_all(dir); }
};

void Prepare(const TempContent& c) {
    // The reset goes first so that it cannot undo the settings made after it.
    eng::StaticReset::ResetAll();
    eng::Log::SetConsole(false);
    eng::Resources::SetRoot(c.dir.string());
    eng::SceneManager::SetBuildList({{0, "Bench", "scenes/Bench.json"}});
}

// Read, parse and build: what a single load costs.
void BM_LoadSceneFile(benchmark::State& state) {
    TempContent c;
    Prepare(c);
    for (auto _ : state) {
        eng::SceneManager::LoadScene(0);
        // Kept inside the timed part so that a load still pending after the request is finished
        // before the clock pauses.
        eng::SceneManager::FlushPendingLoads();
        state.PauseTiming();
        eng::StaticReset::ResetAll();
        Prepare(c);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadSceneFile)->Unit(benchmark::kMillisecond);

// Building objects from already parsed JSON.
void BM_BuildSceneObjects(benchmark::State& state) {
    // Built once, before the loop, so neither generating nor parsing the document is timed.
    eng::Json doc = MakeScene();
    eng::StaticReset::ResetAll();
    eng::Log::SetConsole(false);
    for (auto _ : state) {
        eng::Scene s = eng::Scenes::Create("Bench");
        benchmark::DoNotOptimize(eng::BuildSceneObjects(doc, "scenes/Bench.json", s));
        state.PauseTiming();
        eng::StaticReset::ResetAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_BuildSceneObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
