// The car's looks: the skid-mark manager's mesh rebuild with its ring full (1,024 sections on a few
// strips, done once a frame while any wheel of the scene slides; checked: the segment count), and
// one dent of a 2,000-vertex car mesh (checked: vertices moved and none past the damage limit).
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Mesh.h"
#include "engine/core/Transform.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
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

void BM_Dent2000VertexMesh(benchmark::State& state) {
    eng::StaticReset::ResetAll();
    auto* go = eng::GameObject::Create("Car");
    go->SetActive(false);  // only the denting is timed: no physics, no creation
    auto* car = go->AddComponent<Kadrel_CarControllerV3>();
    // A 40 x 50 grid over the car's side, 4.2 m by 1.2 m, in the mesh's own space.
    eng::Mesh mesh;
    std::vector<int> tris;
    for (int z = 0; z < 50; ++z)
        for (int y = 0; y < 40; ++y) mesh.vertices.push_back({0.9f, 0.1f + 1.2f * y / 39, -2.1f + 4.2f * z / 49});
    for (int z = 0; z + 1 < 50; ++z)
        for (int y = 0; y + 1 < 40; ++y) {
            int a = z * 40 + y;
            tris.insert(tris.end(), {a, a + 40, a + 1, a + 1, a + 40, a + 41});
        }
    mesh.SetTriangles(std::move(tris));
    Kadrel_CarControllerV3::originalMeshVerts original{mesh.vertices};
    eng::Collision hit;
    hit.contacts.push_back({{0.9f, 0.6f, 0}, {1, 0, 0}, 0, nullptr, nullptr});
    hit.relativeVelocity = {-10, 0, 0};
    car->localVector = {-0.2f, 0, 0};
    for (auto _ : state) {
        mesh.vertices = original.meshVerts;
        car->DeformMesh(mesh, original, hit, 1, go->transform(), eng::Quaternion::identity);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    float most = 0;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) most = std::max(most, (mesh.vertices[i] - original.meshVerts[i]).magnitude());
    if (!(most > 0.001f && most <= car->maximumDamage + 1e-5f)) state.SkipWithError("the dent is missing or past the limit");
    state.counters["vertices"] = static_cast<double>(mesh.vertices.size());
    eng::StaticReset::ResetAll();
}
BENCHMARK(BM_Dent2000VertexMesh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
