// Frame dispatch to many behaviours with one frame callback each.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace {
class Counter : public eng::Behaviour {
public:
    int n = 0;
    void Update() override { ++n; }
};
ENG_COMPONENT(Counter, eng::Behaviour);

void BM_UpdateDispatch(benchmark::State& state) {
    eng::Log::SetConsole(false);
    eng::StaticReset::ResetAll();
    eng::Scenes::Create("Bench");
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) eng::GameObject::Create("o")->AddComponent<Counter>();
    eng::Runtime::Tick(1.0f / 30);
    eng::Time::SetTimeScale(0);  // frames only: no physics steps in the measurement
    for (auto _ : state) eng::Runtime::Tick(1.0f / 30);
    // Seconds per callback (shown with an SI prefix, e.g. "12n" for 12 ns).
    state.counters["per_callback"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    eng::StaticReset::ResetAll();
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
