// The finish panel's frame with 20 coins flying and the spinner's needle turning: one frame of the
// engine (tweens, routines, the panel's behaviours) with only the panel loaded. Target: under 50 us.
//   0: 20 coins in flight and the spinner turning   1: the spinner alone (no coins)
#include <benchmark/benchmark.h>

#include "engine/content/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/challenges/FinalPanelAnimator.h"
#include "game/challenges/FlyingCoinUI.h"
#include "game/challenges/RewardSpinnerUI.h"

using namespace eng;

namespace {

void BM_FinishPanelFrame(benchmark::State& state) {
    StaticReset::ResetAll();
    Scenes::Create("Bench");
    auto* go = GameObject::Create("FinalPanel");
    auto* panel = go->AddComponent<FinalPanelAnimator>();
    auto* money = GameObject::Create("Money");
    money->transform()->SetParent(go->transform(), false);
    panel->moneyText = money->AddComponent<ui::RichText>();
    auto* reward = GameObject::Create("Reward");
    reward->transform()->SetParent(go->transform(), false);
    panel->rewardBaseText = reward->AddComponent<ui::RichText>();
    auto* coins = GameObject::Create("Coins");
    coins->transform()->SetParent(go->transform(), false);
    panel->flyingCoinsParent = coins->transform();
    auto coin = std::make_shared<Template>();
    coin->name = "Coin";
    coin->object = Json::parse(R"({"name": "Coin", "components": [{"type": "CanvasGroup"}, {"type": "FlyingCoinUI"}]})");
    panel->flyingCoinTemplate.asset = coin;
    auto* spinnerGo = GameObject::Create("Spinner");
    spinnerGo->transform()->SetParent(go->transform(), false);
    spinnerGo->AddComponent<ui::CanvasGroup>();
    auto* needle = GameObject::Create("Needle");
    needle->transform()->SetParent(spinnerGo->transform(), false);
    auto* spinner = spinnerGo->AddComponent<RewardSpinnerUI>();
    spinner->needle = needle->AddComponent<ui::RectTransform>();
    panel->spinnerUI = spinner;
    panel->ConfigureReward(1000, true);
    spinner->StartSpin();

    const bool flying = state.range(0) == 0;
    int frames = 0;
    for (auto _ : state) {
        // Keep the coins in the air: a new flight every second of frames.
        if (flying && frames++ % 60 == 0) {
            panel->baseRewardCoinCount = 20;
            panel->baseRewardCoinsStartDelay = 0;
            panel->flyingCoinDuration = 0.9f;  // landed before the next flight, so the pool is reused
            panel->PlayBaseRewardCoinsTo(frames);
        }
        Runtime::Tick(1.0f / 60);
    }
    int inFlight = 0;
    for (auto& c : panel->coinPool) inFlight += c && c->gameObject()->activeSelf();
    if (flying && panel->coinPool.size() != 20) state.SkipWithError("20 coins, reused, should make up the pool");
    if (!spinner->isSpinning) state.SkipWithError("the spinner should be turning");
    state.counters["coins_in_flight"] = inFlight;
    state.counters["pool"] = static_cast<double>(panel->coinPool.size());
    StaticReset::ResetAll();
    Runtime::Reset();
}
BENCHMARK(BM_FinishPanelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
