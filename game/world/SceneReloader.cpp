#include "game/world/SceneReloader.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/scene/SceneManager.h"
#include "game/world/MemoryJanitor.h"

ENG_COMPONENT(SceneReloader, eng::Behaviour);

namespace {
const bool g_reset = eng::StaticReset::Register([] { SceneReloader::ResetStaticState(); }, 10);

bool Loaded(const std::string& name) {
    eng::Scene s = eng::SceneManager::GetSceneByName(name);
    return s.IsValid() && s.isLoaded();
}

bool InBuildList(const std::string& name) {
    for (const auto& e : eng::SceneManager::BuildList())
        if (e.name == name) return true;
    return false;
}

void Call(const SceneReloader::SceneReloadComplete& fn, bool success) {
    if (fn) fn(success);
}
}  // namespace

void SceneReloader::ResetStaticState() { shared_ = {}; }

SceneReloader* SceneReloader::Shared() {
    if (auto* r = shared_.get()) return r;
    eng::GameObject* go = eng::GameObject::Create("SceneReloader");
    eng::DontDestroyOnLoad(go);
    auto* r = go->AddComponent<SceneReloader>();
    shared_ = eng::Handle<SceneReloader>(r);
    return r;
}

void SceneReloader::ReloadScene(const std::string& sceneName, SceneReloadComplete onComplete) {
    StartRoutine(Switch(sceneName, std::move(onComplete)));
}

void SceneReloader::ReloadSceneByIndex(int buildIndex, SceneReloadComplete onComplete) {
    // By the build list, so that a world scene that is not loaded yet can be switched to by index.
    const auto& list = eng::SceneManager::BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        eng::Log::ErrorF("Scene with build index {} is not valid!", buildIndex);
        StartRoutine(FailNextFrame(std::move(onComplete)));
        return;
    }
    ReloadScene(list[buildIndex].name, std::move(onComplete));
}

eng::Routine SceneReloader::FailNextFrame(SceneReloadComplete onComplete) {
    co_await eng::NextFrame{};
    Call(onComplete, false);
}

std::vector<std::string> SceneReloader::GetLoadedWorldScenesExcept(const std::string& targetSceneName) const {
    std::vector<std::string> names;
    for (const auto& name : worldScenes)
        if (name != targetSceneName && Loaded(name)) names.push_back(name);
    return names;
}

eng::Routine SceneReloader::Switch(std::string sceneName, SceneReloadComplete onComplete) {
    // 1-2. The scenes to drop are taken before anything loads.
    eng::Log::InfoF("SceneReloader: loading scene {}", sceneName);
    const std::vector<std::string> toUnload = GetLoadedWorldScenesExcept(sceneName);

    // 3-5. The wanted scene, additively.
    if (Loaded(sceneName)) {
        eng::Log::InfoF("SceneReloader: scene {} already loaded. Skipping load.", sceneName);
        co_await eng::NextFrame{};
    } else {
        // Asked of the build list first, so that a wrong name gives the one line below.
        std::shared_ptr<eng::SceneOperation> op;
        if (InBuildList(sceneName)) op = eng::SceneManager::LoadSceneAsync(sceneName, eng::LoadSceneMode::Additive);
        if (op) co_await std::static_pointer_cast<eng::AsyncOperation>(op);
        // A load that never started, or whose file would not build, leaves the current world as it is.
        if (!op || !Loaded(sceneName)) {
            eng::Log::ErrorF("SceneReloader: failed to load scene {}", sceneName);
            if (!op) co_await eng::NextFrame{};  // never from inside the caller's own call
            Call(onComplete, false);
            co_return;
        }
        eng::Log::InfoF("SceneReloader: scene loaded {}", sceneName);
        co_await eng::NextFrame{};
    }

    // 6. The other world scenes, one after the other.
    int unloaded = 0;
    std::vector<std::string> refused;
    for (const auto& name : toUnload) {
        if (!Loaded(name)) continue;
        ++unloaded;
        eng::Log::InfoF("SceneReloader: unloading unused world scene {}", name);
        auto op = eng::SceneManager::UnloadSceneAsync(name);
        if (!op) refused.push_back(name);
        if (op && !op->isDone()) co_await std::static_pointer_cast<eng::AsyncOperation>(op);
        co_await eng::NextFrame{};
    }

    // 7. A refused unload still counts: the release runs anyway.
    if (unloaded > 0 || MemoryJanitor::HasPending()) {
        auto release = MemoryJanitor::UnloadNow(fmt::format("SceneReloader {}", sceneName));
        co_await std::static_pointer_cast<eng::AsyncOperation>(release);
    }

    // 8. The caller is told.
    if (!refused.empty()) {
        eng::Log::ErrorF("SceneReloader: the engine refused to unload {}; switch to {} incomplete",
                         fmt::join(refused, ", "), sceneName);
        Call(onComplete, false);
        co_return;
    }
    eng::Log::InfoF("SceneReloader: scene switch complete {}", sceneName);
    Call(onComplete, true);
}
