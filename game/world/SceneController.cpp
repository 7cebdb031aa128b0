/*
 * Loads and unloads scenes beside the current ones in routines that first wait for the end of the
 * frame. asyncOperations is the record they share: ILoadLevel enters a load, SetLoadedScene takes
 * it out at a frame end after completion, and the unload path waits for the map to empty before it
 * releases assets. Awake decides which controller stays, and Start acts only for that one.
 */
#include "game/world/SceneController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Application.h"
#include "game/services/SceneLoadGate.h"
#include "game/world/MemoryJanitor.h"

ENG_COMPONENT(SceneController, eng::Behaviour);

// A friend of the class, so that the static reset can clear the private handle.
struct SceneControllerReset {
    static void Run() { SceneController::control_ = {}; }
};

namespace {
const bool g_reset = eng::StaticReset::Register([] { SceneControllerReset::Run(); });

bool Holds(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

void SceneController::Describe(eng::TypeBuilder<SceneController>& t) {
    t.Field("settings", &SceneController::settings);
    t.Method("LoadLevel", static_cast<void (SceneController::*)(const std::string&)>(&SceneController::LoadLevel))
        .Method("UnloadLevels", static_cast<void (SceneController::*)()>(&SceneController::UnloadLevels));
}

void SceneController::Awake() {
    if (SceneController* c = control(); c && c != this) {
        eng::Destroy(gameObject());
        return;
    }
    eng::DontDestroyOnLoad(gameObject());
    control_ = eng::Handle<SceneController>(this);
}

void SceneController::Start() {
    if (control() != this) return;  // a second controller, on its way out
    eng::Application::SetBackgroundLoadingPriority(eng::ThreadPriority::Low);
    if (auto* s = Settings())
        for (const auto& name : s->loadAtStartScenes) StartRoutine(ILoadLevel(name, true));
}

SceneControllerSettingsObject* SceneController::Settings() const {
    if (settings) return settings.get();
    return ProjectSceneList::settings();
}

bool SceneController::SceneExists(const std::string& name) const {
    auto* s = Settings();
    return s && s->SceneExists(name);
}

void SceneController::LoadLevel(const std::string& sceneName, bool allowSceneActivation) {
    StartRoutine(ILoadLevel(sceneName, allowSceneActivation));
}

void SceneController::UnloadLevels(const std::vector<std::string>& exceptions) {
    StartRoutine(IUnloadLevels(exceptions));
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could dangle across the waits.
eng::Routine SceneController::ILoadLevel(std::string sceneName, bool allowSceneActivation) {
    co_await eng::WaitForEndOfFrame{};
    for (int i = 0; i < eng::SceneManager::sceneCount(); ++i)
        if (eng::SceneManager::GetSceneAt(i).name() == sceneName) co_return;
    // Started but not listed yet: one copy is enough.
    if (asyncOperations.count(sceneName)) co_return;
    auto op = eng::SceneManager::LoadSceneAsync(sceneName, eng::LoadSceneMode::Additive);
    if (!op) co_return;  // not in the build; the scene manager has said so
    op->allowSceneActivation = allowSceneActivation;
    // Entered before the wait, so a second request for the same name stops at the check above.
    asyncOperations[sceneName] = op;
    co_await std::static_pointer_cast<eng::AsyncOperation>(op);
    // Until this follow-up routine removes the entry, it still blocks a repeated load and holds
    // back the asset release.
    StartRoutine(SetLoadedScene(sceneName));
}

eng::Routine SceneController::SetLoadedScene(std::string sceneName) {
    co_await eng::WaitForEndOfFrame{};
    asyncOperations.erase(sceneName);
}

eng::Routine SceneController::IUnloadLevels(std::vector<std::string> exceptions) {
    co_await eng::WaitForEndOfFrame{};
    SceneControllerSettingsObject* s = Settings();
    if (!s) co_return;
    // Names are gathered first and unloaded afterwards, so the scene list does not change while it
    // is walked by index.
    std::vector<std::string> names;
    for (int i = 0; i < eng::SceneManager::sceneCount(); ++i) {
        const std::string& name = eng::SceneManager::GetSceneAt(i).name();
        // With A, B and C listed, A persistent and B an exception, only C is gathered.
        if (!Holds(s->persistentScenes, name) && !Holds(exceptions, name)) names.push_back(name);
    }
    if (names.empty()) co_return;
    co_await IUnloadScenesAndFreeAssets(std::move(names));
}

eng::Routine SceneController::IUnloadScenesAndFreeAssets(std::vector<std::string> scenesToUnload) {
    std::vector<std::shared_ptr<eng::SceneOperation>> unloads;
    for (const auto& name : scenesToUnload) {
        eng::Scene scene = eng::SceneManager::GetSceneByName(name);
        // A scene that is listed but still loading, or gone since the names were gathered, is
        // passed over.
        if (!scene.IsValid() || !scene.isLoaded()) continue;
        if (auto op = eng::SceneManager::UnloadSceneAsync(scene)) unloads.push_back(op);
    }
    // Nothing was unloaded, so no release is asked for.
    if (unloads.empty()) co_return;
    // Every unload has been started by now, so awaiting them in turn does not make one wait for
    // another to begin.
    for (auto& op : unloads) co_await std::static_pointer_cast<eng::AsyncOperation>(op);
    // The release waits for the new area's loads too.
    while (!asyncOperations.empty()) co_await eng::NextFrame{};
    // UnloadNow may hand back a release already in flight; the gate then tracks that one.
    SceneLoadGate::Track(MemoryJanitor::UnloadNow(kReleaseReason));
}
