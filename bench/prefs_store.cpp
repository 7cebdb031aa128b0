// Preferences store: a burst of writes flushed by one Save, a read of a hot key as per-frame code
// does it, and a Save with nothing to write. The store is a real file in a scratch directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"

namespace {
namespace fs = std::filesystem;
using eng::Prefs;

struct ScratchStore {
    ScratchStore() {
        std::string tmpl = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        ok = !dir.empty() && Prefs::Open(dir);
    }
    ~ScratchStore() {
        Prefs::OpenInMemory();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path dir;
    bool ok = false;
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("moto" + std::to_string(i) + "_Color");
    return keys;
}

void BM_TenThousandIntWritesThenSave(benchmark::State& state) {
    ScratchStore store;
    if (!store.ok) return state.SkipWithError("cannot open a scratch store");
    const auto keys = Keys(10000);
    int round = 0;
    for (auto _ : state) {
        ++round;  // new values every round, so every Save writes all 10,000
        for (int i = 0; i < 10000; ++i) Prefs::SetInt(keys[i], round + i);
        if (!Prefs::Save()) return state.SkipWithError("Save failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandIntWritesThenSave)->Unit(benchmark::kMillisecond);

void BM_GetIntHotKey(benchmark::State& state) {
    ScratchStore store;
    if (!store.ok) return state.SkipWithError("cannot open a scratch store");
    for (auto& key : Keys(1000)) Prefs::SetInt(key, 1);
    Prefs::SetInt("coins", 5000);
    Prefs::Save();
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::GetInt("coins"));
}
BENCHMARK(BM_GetIntHotKey);

void BM_SaveWithNothingChanged(benchmark::State& state) {
    ScratchStore store;
    if (!store.ok) return state.SkipWithError("cannot open a scratch store");
    for (auto& key : Keys(1000)) Prefs::SetInt(key, 1);
    Prefs::Save();
    for (auto _ : state) {
        Prefs::SetInt("coins", 0);  // the same value again, as a per-frame write would
        benchmark::DoNotOptimize(Prefs::Save());
    }
}
BENCHMARK(BM_SaveWithNothingChanged);

}  // namespace

BENCHMARK_MAIN();
