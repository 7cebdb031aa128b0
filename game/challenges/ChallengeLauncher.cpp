/*
 * Runs each launch as a routine that covers the screen, stops game time, loads and builds the map,
 * optionally switches the world scene, and then hands over to the map's ChallengeController.
 * Launch calls LoadMap for the asset and goes to Cancel when a later step fails; both endings
 * restart time and hide the screen. Two static flags tie launches together: one tells that a map's
 * assets are still loaded, the other that a challenge is ending only to make way for the next.
 * They decide whether assets are released when a challenge finishes or just before the next map is
 * loaded.
 */
#include "game/challenges/ChallengeLauncher.h"

#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeSpot.h"
#include "game/services/SceneLoadGate.h"
#include "game/world/MemoryJanitor.h"
#include "game/world/SceneReloader.h"

ENG_COMPONENT(ChallengeLauncher, eng::Behaviour);

eng::Handle<ChallengeLauncher> ChallengeLauncher::Instance;

namespace {
struct Statics {
    bool transitioning = false;
    bool mapLoadedSinceRelease = false;
};
// The first call creates the flags and registers their reset; later calls only return them.
Statics& S() {
    static Statics s;
    static bool reset = eng::StaticReset::Register([] { ChallengeLauncher::ResetStaticState(); });
    (void)reset;
    return s;
}

/// Puts the background-loading priority back on every way out of the map load.
struct PriorityRestore {
    // Read when the object is created, so it must be created before the priority is changed.
    eng::ThreadPriority previous = eng::Application::backgroundLoadingPriority();
    ~PriorityRestore() { eng::Application::SetBackgroundLoadingPriority(previous); }
};
}  // namespace

bool ChallengeLauncher::IsTransitioningToNextChallenge() { return S().transitioning; }
bool ChallengeLauncher::mapLoadedSinceRelease() { return S().mapLoadedSinceRelease; }

void ChallengeLauncher::ResetStaticState() {
    Instance.reset();
    S().transitioning = false;
    S().mapLoadedSinceRelease = false;
}

void ChallengeLauncher::Describe(eng::TypeBuilder<ChallengeLauncher>& t) {
    t.Field("loadingScreenUI", &ChallengeLauncher::loadingScreenUI)
        .Field("loadingScreenAnimator", &ChallengeLauncher::loadingScreenAnimator)
        .Field("showAnimationDuration", &ChallengeLauncher::showAnimationDuration)
        .Field("hideAnimationDuration", &ChallengeLauncher::hideAnimationDuration)
        .Field("preLoadBlackDelay", &ChallengeLauncher::preLoadBlackDelay)
        .Field("postLoadBlackDelay", &ChallengeLauncher::postLoadBlackDelay)
        .Field("worldSwitchTimeout", &ChallengeLauncher::worldSwitchTimeout);
}

void ChallengeLauncher::Awake() {
    S();  // the statics' reset is registered before the first launch
    // The launcher registered first wins; a second one removes its whole object and leaves
    // Instance alone.
    if (ChallengeLauncher* other = Instance.get(); other && other != this) {
        eng::Destroy(gameObject());
        return;
    }
    Instance = this;
    // The world switcher is taken at the first switch: creating it makes a kept object, and loading
    // the riding scene should add nothing beyond its own objects.
}

void ChallengeLauncher::OnEnable() {
    finished_ = ChallengeController::OnAnyChallengeFinished.Subscribe([this] { OnAnyChallengeFinished(); });
}

void ChallengeLauncher::OnDisable() {
    ChallengeController::OnAnyChallengeFinished -= finished_;
    finished_ = {};
}

void ChallengeLauncher::LaunchChallenge(std::shared_ptr<ChallengeData> data, ChallengeSpot* spot,
                                        const std::string& source) {
    if (!data) {
        eng::Log::Warning("ChallengeLauncher: challengeData is null.");
        return;
    }
    // Read before the call below because data is moved from there, and the order in which
    // arguments are evaluated is not fixed.
    const bool switchWorld = data->SwitchesWorldScene();
    // The routine outlives this call, so it takes its own copy of source and turns the raw spot
    // pointer into a Handle that can be checked after each wait.
    StartRoutine(Launch(std::move(data), spot, source, switchWorld));
}

void ChallengeLauncher::LaunchChallengeAfterEndingCurrent(std::shared_ptr<ChallengeData> next,
                                                          ChallengeController* current) {
    StartRoutine(NextChallenge(std::move(next), current));
}

eng::Routine ChallengeLauncher::Launch(std::shared_ptr<ChallengeData> data, eng::Handle<ChallengeSpot> spot,
                                       std::string source, bool switchWorld) {
    if (!data || !data->challengeMap.IsSet()) {
        eng::Log::Warning("ChallengeLauncher: challengeData o challengeMap missing.");
        co_return;
    }
    if (eng::GameObject* screen = loadingScreenUI.get()) screen->SetActive(true);
    co_await eng::WaitForSecondsRealtime{showAnimationDuration};
    if (preLoadBlackDelay > 0) co_await eng::WaitForSecondsRealtime{preLoadBlackDelay};

    // From here on every way out must set the scale back to 1: the success path does it before the
    // intro, the others through Cancel. The waits in between use real time or frames, since scaled
    // time stands still.
    eng::Time::SetTimeScale(0);
    // LoadMap returns its result through this shared object; a null map in it means the load
    // failed.
    auto load = std::make_shared<MapLoad>();
    co_await LoadMap(data, load);
    if (!load->map) {
        co_await Cancel(spot, nullptr);
        co_return;
    }

    eng::GameObject* root = eng::Instantiate(*load->map);
    eng::Handle<eng::GameObject> map = root;
    eng::Handle<ChallengeController> controller = root ? root->GetComponent<ChallengeController>() : nullptr;
    if (!controller) {
        // A map that cannot run is not left lying in the world.
        eng::Log::ErrorF("ChallengeLauncher: el mapa {} de la prueba {} no tiene ChallengeController; se cancela la prueba",
                         data->challengeMap.ToString(), data->name);
        co_await Cancel(spot, map);
        co_return;
    }
    ChallengeController* c = controller.get();
    // Set before the controller receives its spot and data, and cleared only after
    // PrepareChallengeForIntro, so the controller knows throughout that a world switch is pending.
    if (switchWorld) c->SetWaitingForSceneReload(true);
    c->SetChallengeSpot(spot.get());
    c->SetChallengeData(data);
    c->SetLaunchSource(source);

    if (switchWorld) {
        // Shared with the callback because a switch may report back after the timeout, when this
        // routine and its locals are gone.
        auto done = std::make_shared<int>(0);  // 0 waiting, 1 switched, -1 failed
        const std::string scene = data->GetSceneNameToReload();
        if (!sceneReloader) sceneReloader = SceneReloader::Shared();
        SceneReloader* reloader = sceneReloader.get();
        reloader->ReloadScene(scene, [done](bool success) { *done = success ? 1 : -1; });
        // Measured in unscaled time, as game time is stopped. A callback that has already run ends
        // the wait without a single frame.
        const double started = eng::Time::unscaledTime();
        while (*done == 0 && eng::Time::unscaledTime() - started < worldSwitchTimeout) co_await eng::NextFrame{};
        if (*done != 1) {
            eng::Log::ErrorF("ChallengeLauncher: el cambio a la escena {} {}; se cancela la prueba {}", scene,
                             *done == 0 ? "no ha terminado a tiempo" : "ha fallado", data->name);
            co_await Cancel(spot, map);
            co_return;
        }
        if (postLoadBlackDelay > 0) co_await eng::WaitForSecondsRealtime{postLoadBlackDelay};
    }

    // Time runs again before the intro is prepared and begun, while the loading screen still
    // covers the picture.
    eng::Time::SetTimeScale(1);
    // The controller is fetched from its Handle again because the map may have been destroyed
    // during the waits; then only the screen is hidden.
    if (ChallengeController* c = controller.get()) {
        c->PrepareChallengeForIntro();
        if (switchWorld) c->SetWaitingForSceneReload(false);
        c->BeginChallengeIntro();
    }
    co_await HideLoadingScreen();
}

eng::Routine ChallengeLauncher::LoadMap(std::shared_ptr<ChallengeData> data, std::shared_ptr<MapLoad> out) {
    // Created before the priority is raised, so it remembers the old value; it lives in the
    // routine across the waits and restores that value when the routine ends.
    PriorityRestore restore;
    eng::Application::SetBackgroundLoadingPriority(eng::ThreadPriority::High);
    // True when a challenge was chained, since the release at its end was skipped. The old map's
    // assets are unloaded before the new load, so both sets need not be in memory together.
    if (S().mapLoadedSinceRelease) {
        co_await std::shared_ptr<eng::AsyncOperation>(MemoryJanitor::UnloadNow("mapa de la prueba anterior"));
        S().mapLoadedSinceRelease = false;
    }
    const double started = eng::Time::realtimeSinceStartup();
    auto request = data->challengeMap.LoadAsync<eng::Template>();
    // A null request is not awaited and ends as a failed load.
    if (request) co_await std::shared_ptr<eng::AsyncOperation>(request);
    out->map = request ? request->Get<eng::Template>() : nullptr;
    if (!out->map) {
        eng::Log::ErrorF("ChallengeLauncher: no se ha podido cargar el mapa Resources/{} de la prueba {}.",
                         data->challengeMap.ToString(), data->name);
    } else {
        // Set only after a successful load. If the launch is cancelled afterwards the flag stays
        // set, and the next load or the next finished challenge releases the assets.
        S().mapLoadedSinceRelease = true;
        eng::Log::InfoF("ChallengeLauncher: mapa {} cargado en {} ms", data->challengeMap.path,
                        std::lround((eng::Time::realtimeSinceStartup() - started) * 1000.0));
    }
}

// Both handles may be empty: there is no map when loading failed, and no spot in a chained launch.
eng::Routine ChallengeLauncher::Cancel(eng::Handle<ChallengeSpot> spot, eng::Handle<eng::GameObject> map) {
    // Nothing of a cancelled launch stays behind.
    if (eng::GameObject* m = map.get()) eng::Destroy(m);
    if (ChallengeSpot* s = spot.get()) s->ResetSpot();
    eng::Time::SetTimeScale(1);
    co_await HideLoadingScreen();
}

// Without an animator the screen goes off at once; with one, the real-time wait lets the hide
// animation play first.
eng::Routine ChallengeLauncher::HideLoadingScreen() {
    if (eng::Animator* animator = loadingScreenAnimator.get()) {
        animator->Play(HideAnimationName, 0, 0.0f);
        co_await eng::WaitForSecondsRealtime{hideAnimationDuration};
    }
    if (eng::GameObject* screen = loadingScreenUI.get()) screen->SetActive(false);
}

// A missing next challenge returns before EndChallenge, so the current one goes on.
eng::Routine ChallengeLauncher::NextChallenge(std::shared_ptr<ChallengeData> next,
                                              eng::Handle<ChallengeController> current) {
    if (!next) co_return;
    // Set before EndChallenge so that a finish event raised by it does not start Release.
    S().transitioning = true;
    if (ChallengeController* c = current.get()) c->EndChallenge();
    co_await eng::NextFrame{};
    LaunchChallenge(next, nullptr, "next_challenge");
    double waited = 0;
    // LaunchChallenge only starts a routine, so its success is polled here. The limit counts
    // unscaled frame time, because the launch stops game time; it also ends the wait when the
    // launch was cancelled.
    while (!ChallengeController::IsInChallenge() && waited < 10) {
        co_await eng::NextFrame{};
        waited += eng::Time::unscaledDeltaTime();
    }
    S().transitioning = false;
}

// A chained challenge keeps its assets here and leaves their release to the next LoadMap.
void ChallengeLauncher::OnAnyChallengeFinished() {
    if (S().mapLoadedSinceRelease && !S().transitioning) StartRoutine(Release());
}

eng::Routine ChallengeLauncher::Release() {
    co_await eng::NextFrame{};
    // Cleared before the unload is awaited: a finish event during it starts no second release, and
    // a map loaded meanwhile can set the flag again without losing it.
    S().mapLoadedSinceRelease = false;
    auto op = MemoryJanitor::UnloadNow("fin de prueba");
    SceneLoadGate::Track(op);
    if (op) co_await std::shared_ptr<eng::AsyncOperation>(op);
}
