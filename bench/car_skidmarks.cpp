// The skid-mark manager's mesh rebuild with its ring full (1,024 sections on a few strips), the
// work done once a frame while any wheel of the scene slides. Checked: the segment count.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Mesh.h"
#include "game/vehicles/kadrel/Kadrel_Skidmarks.h"

namespace {

void BM_SkidmarkMeshRebuild1024(benchmark::State& state) {
    eng::StaticReset::ResetAll();
    auto* m = eng::GameObject::Create("Skidmarks")->AddComponent<Kadrel_Skidmarks>();
    int last = -1;
    for (int i = 0; i < 1100; ++i) {
        if (i % 100 == 0) last = -1;  // a new strip now and then
        last = m->AddSkidMark({0.3f * (i % 100), 0, 2.0f * (i / 100)}, {0, 1, 0}, 0.8f, last);
    }
    eng::Mesh mesh;
    for (auto _ : state) {
        m->RebuildMesh(mesh);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    if (m->segmentCount() < 1000) state.SkipWithError("the full ring should draw about a thousand segments");
    state.counters["segments"] = m->segmentCount();
    eng::StaticReset::ResetAll();
}
BENCHMARK(BM_SkidmarkMeshRebuild1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
