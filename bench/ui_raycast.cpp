// Cost of routing one pointer event through a screen full of widgets.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

using namespace eng;
using namespace eng::ui;

namespace {
// `perCanvas` buttons with labels in a grid on each of three canvases.
void BuildScreen(int perCanvas) {
    // Everything from the previous benchmark is dropped first, so calls with 10 and then 100
    // buttons do not pile their canvases up.
    StaticReset::ResetAll();
    Log::SetConsole(false);
    Scenes::Create("Bench");
    for (int c = 0; c < 3; ++c) {
        auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        canvas->sortingOrder = c;
        canvas->gameObject()->AddComponent<CanvasScaler>();
        for (int i = 0; i < perCanvas; ++i) {
            auto* go = GameObject::Create("Button");
            go->transform()->SetParent(canvas->transform(), false);
            auto* rt = go->AddComponent<RectTransform>();
            // Ten columns 120 apart and rows 60 apart: button 0 sits at (-540, -300) and button 99
            // at (540, 240). With 10 per canvas there is a single row at y = -300. The three
            // canvases repeat the same positions, so their buttons overlap.
            rt->anchoredPosition = {float((i % 10) * 120 - 540), float((i / 10) * 60 - 300)};
            rt->sizeDelta = {100, 40};
            go->AddComponent<Image>();
            go->AddComponent<Button>();
            auto* label = GameObject::Create("Label");
            label->transform()->SetParent(go->transform(), false);
            label->AddComponent<RectTransform>();
            // The label opts out of raycasts, which leaves the button's Image as the target.
            label->AddComponent<Text>()->raycastTarget = false;
        }
    }
}
}  // namespace

static void BM_RaycastAll(benchmark::State& state) {
    BuildScreen(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::RaycastAll({640, 360}));
    // One iteration is one query, so items per second reads as pointer events per second, whatever
    // the number of buttons.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastAll)->Arg(10)->Arg(100);

static void BM_Click(benchmark::State& state) {
    BuildScreen(static_cast<int>(state.range(0)));
    for (auto _ : state) EventSystem::Click({640, 360});
}
BENCHMARK(BM_Click)->Arg(100);

BENCHMARK_MAIN();
