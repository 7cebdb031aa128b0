// Translation tables: the six tables read and parsed as the boot scene's manager does (target
// under 5 ms for all six), and the comma splitter on long lines against the per-comma look-ahead
// it replaces, on the same lines with the same fields checked at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/StaticReset.h"
#include "game/garage/CSVReader.h"
#include "game/garage/LocalizationManager.h"

namespace {

const char* const kLanguages[] = {"German", "English", "Spanish", "French", "Italian", "Portuguese"};

std::string ContentRoot() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return std::string(s ? s : CONTENT_SOURCE_DIR) + "/content";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// From disk to parsed tables, every round: the boot's first and only load.
void BM_BootReadsAndParsesTheSixTables(benchmark::State& state) {
    std::string root = ContentRoot();
    size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const char* l : kLanguages) {
            std::string path = "Localization/" + std::string(l) + "/translation";
            std::string text = ReadFile(root + "/" + path + ".csv");
            if (!LocalizationData::CheckTable(path, text)) return state.SkipWithError("a table is malformed");
            CSVObject t = CSVReader::Read(text);
            rows += t.dict.size();
            benchmark::DoNotOptimize(t);
        }
    }
    if (rows == 0) return state.SkipWithError("no rows: is the content root right?");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BootReadsAndParsesTheSixTables)->Unit(benchmark::kMicrosecond);

// The manager's own creation path through the resource store (cache emptied each round).
void BM_ManagerLoadsTheSixTablesThroughTheResourceStore(benchmark::State& state) {
    using L = eng::SystemLanguage;
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::StaticReset::ResetAll();
        eng::Resources::SetRoot(ContentRoot());
        state.ResumeTiming();
        rows = 0;
        for (L l : {L::German, L::English, L::Spanish, L::French, L::Italian, L::Portuguese}) {
            LocalizationData d(l);
            rows += d.csv.dict.size();
            benchmark::DoNotOptimize(d);
        }
    }
    if (rows == 0) return state.SkipWithError("no rows: is the content root right?");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ManagerLoadsTheSixTablesThroughTheResourceStore)->Unit(benchmark::kMicrosecond);

/// A translation-like line of about `n` characters: quoted runs with commas, doubled quotes.
std::string LongLine(int n) {
    std::string line = "code";
    for (int i = 0; static_cast<int>(line.size()) < n; ++i)
        line += i % 3 == 0 ? ",\"a, b\"" : i % 3 == 1 ? ",plain text" : ",\"x\"\"y\"";
    return line;
}

/// The look-ahead done once per comma: count the quotes after it, to the end of the line.
std::vector<std::string_view> NaiveSplit(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ',') continue;
        size_t quotes = 0;
        for (size_t j = i + 1; j < line.size(); ++j) quotes += line[j] == '"';
        if (quotes % 2 == 0) {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(line.substr(start));
    return out;
}

void BM_SplitLongLine(benchmark::State& state) {
    std::string line = LongLine(static_cast<int>(state.range(0)));
    size_t fields = 0;
    for (auto _ : state) {
        auto f = CSVReader::SplitFields(line);
        fields = f.size();
        benchmark::DoNotOptimize(f);
    }
    if (CSVReader::SplitFields(line) != NaiveSplit(line)) return state.SkipWithError("fields differ from the look-ahead's");
    state.counters["fields"] = static_cast<double>(fields);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitLongLine)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void BM_SplitLongLineByLookAhead(benchmark::State& state) {
    std::string line = LongLine(static_cast<int>(state.range(0)));
    size_t fields = 0;
    for (auto _ : state) {
        auto f = NaiveSplit(line);
        fields = f.size();
        benchmark::DoNotOptimize(f);
    }
    if (CSVReader::SplitFields(line) != NaiveSplit(line)) return state.SkipWithError("fields differ from the splitter's");
    state.counters["fields"] = static_cast<double>(fields);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitLongLineByLookAhead)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();
