// Frame cost per static object: level props (mesh, renderer, box collider, marked static) on a
// grid, with one camera, a sun and a moving box, at 1,000, 4,000 and 16,000 props. A prop that
// never moves should cost next to nothing, and the same at every size. Headless, once for a frame
// nobody reads and once with the draw calls read every frame (culling and batching every prop).
// Timed in this thread's CPU time, so that a busy machine does not change the figures; the median of
// three runs, as other processes sharing the memory bus still slow the largest level most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

using namespace eng;
namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

constexpr float kDt = 1.0f / 30;

Transform* BuildLevel(int props) {
    StaticReset::ResetAll();
    Log::SetConsole(false);
    Scenes::Create("Level");
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 30, -50});
    cam->transform()->LookAt(Vector3{0, 0, 50});
    cam->AddComponent<Camera>()->farClipPlane = 400;
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
    auto cube = Mesh::Primitive("Cube");
    auto mat = std::make_shared<Material>("Standard");
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(props))));
    for (int i = 0; i < props; ++i) {
        auto* go = GameObject::Create("Prop");
        go->isStatic = true;
        go->transform()->SetPosition({(i % side - side / 2) * 3.0f, 0.5f, (i / side) * 3.0f});
        go->AddComponent<MeshFilter>()->SetMesh(cube);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        go->AddComponent<BoxCollider>();
    }
    // Something moves every frame, as the bike does.
    auto* mover = GameObject::Create("Mover");
    mover->AddComponent<MeshFilter>()->SetMesh(cube);
    mover->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    return mover->transform();
}

void BM_StaticProps(benchmark::State& state) {
    const int props = static_cast<int>(state.range(0));
    const bool read = state.range(1) != 0;
    std::vector<double> runs;  // ns per prop of each run; the median is printed
    int visible = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Transform* mover = BuildLevel(props);
        for (int i = 0; i < 10; ++i) Runtime::Tick(kDt);  // settle: first steps build the level's shapes
        state.ResumeTiming();
        constexpr int kFrames = 300;
        double t0 = ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) {
            mover->SetPosition({std::sin(f * 0.1f) * 10, 1, 20});
            Runtime::Tick(kDt);
            if (read) benchmark::DoNotOptimize(Renderer::stats().drawCalls);
        }
        double frame = (ThreadCpuSeconds() - t0) / kFrames;
        if (read) visible = Renderer::stats().visibleRenderers;
        runs.push_back(frame * 1e9 / props);
        state.PauseTiming();
        StaticReset::ResetAll();
        state.ResumeTiming();
    }
    std::sort(runs.begin(), runs.end());
    const double nsPerProp = runs.empty() ? 0 : runs[runs.size() / 2];
    state.counters["ns_per_prop"] = nsPerProp;
    if (read) std::printf("static props: %5d, draw calls read every frame: %.1f ns per prop per frame (%d in view)\n", props, nsPerProp, visible);
    else std::printf("static props: %5d, frame nobody reads         : %.1f ns per prop per frame\n", props, nsPerProp);
}
BENCHMARK(BM_StaticProps)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1}})
    ->ArgNames({"props", "read"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
