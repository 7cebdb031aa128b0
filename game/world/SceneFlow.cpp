/*
 * Returns the scene services to their start state, then hooks one handler to the scene manager's
 * loaded event. The handler tells the gate of each loaded scene and then asks the janitor to
 * subscribe, which has an effect only the first time. A static reset repeats the hook-up.
 */
#include "game/world/SceneFlow.h"

#include "engine/core/StaticReset.h"
#include "engine/scene/SceneManager.h"
#include "game/services/AdsConsent.h"
#include "game/services/RemoteConfigService.h"
#include "game/services/SceneLoadGate.h"
#include "game/world/BootComponents.h"
#include "game/world/MemoryJanitor.h"
#include "game/world/SceneLoader.h"
#include "game/world/SceneReloader.h"

namespace {
struct State {
    eng::Subscription loaded;
    bool installed = false;
};
State& S() {
    static State s;
    return s;
}
// After the engine's own resets (which clear every event's handlers).
const bool g_reset = eng::StaticReset::Register([] {
    // Clearing `installed` is what lets Install subscribe afresh; left true, it would return at
    // once and the emptied event would have no handler.
    S() = State{};
    SceneFlow::Install();
}, 100);
}  // namespace

void SceneFlow::StartProcess() {
    SceneLoader::ResetStaticState();
    SceneReloader::ResetStaticState();
    MemoryJanitor::ResetStaticState();
    AdsConsent::ResetStaticState();
    RemoteConfigService::ResetStaticState();
    SceneLoadGate::Initialize();
    KeepAliveRegistry::ResetStaticState();
    Install();
}

void SceneFlow::Install() {
    State& s = S();
    if (s.installed) return;
    s.installed = true;
    s.loaded = eng::SceneManager::sceneLoaded.Subscribe([](eng::Scene, eng::LoadSceneMode) {
        SceneLoadGate::NotifySceneLoaded();
        MemoryJanitor::SubscribeMemoryNotifications();
    });
}
