/*
 * Changes scenes one request at a time. LoadWithZone raises IsLoading and starts LoadRoutine on an
 * object that survives scene loads; the routine loads the main scene, adds a zone if one is asked
 * for, and lowers the flag at its end. Game time is stopped during the loads, so durations are
 * taken from real time. When there are both a zone and a screen, LoadingCover keeps the screen up
 * meanwhile and is then removed or, if the main scene did not load, undone.
 */
#include "game/world/SceneLoader.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/services/SceneLoadGate.h"
#include "game/world/MemoryJanitor.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(SceneLoader, eng::Behaviour);
ENG_COMPONENT(LoadingCover, eng::Behaviour);
ENG_COMPONENT(ChangeScene, eng::Behaviour);

using eng::GameObject;
using eng::Handle;

namespace {
const bool g_reset = eng::StaticReset::Register([] { SceneLoader::ResetStaticState(); }, 10);

/// Waits for a scene operation; an operation the engine could not start costs one frame.
eng::Routine AwaitLoad(std::shared_ptr<eng::SceneOperation> op) {
    if (!op) {
        co_await eng::NextFrame{};
        co_return;
    }
    // Registered before the wait, so the gate knows of the load while it is still running.
    SceneLoadGate::Track(op);
    co_await std::static_pointer_cast<eng::AsyncOperation>(op);
}

bool Loaded(const std::shared_ptr<eng::SceneOperation>& op) {
    // An operation may be null or end without a usable scene, so the scene itself is asked.
    return op && op->scene.IsValid() && op->scene.isLoaded();
}
}  // namespace

void SceneLoader::ResetStaticState() {
    // A flag left over from a load cut short by the reset would make LoadWithZone ignore every
    // later request.
    IsLoading = false;
    runner_ = {};
}

SceneLoader* SceneLoader::Runner() {
    if (auto* r = runner_.get()) return r;
    GameObject* go = GameObject::Create("SceneLoader");
    // The runner has to outlive the old scene: its routine is still waiting when the single-mode
    // load takes that scene away.
    eng::DontDestroyOnLoad(go);
    auto* r = go->AddComponent<SceneLoader>();
    runner_ = Handle<SceneLoader>(r);
    return r;
}

void SceneLoader::LoadWithZone(int sceneIndex, int zoneIndex, GameObject* loadingScreen) {
    if (IsLoading) {
        eng::Log::Warning(fmt::format(
            "SceneLoader: ya hay un cambio de escena en marcha; se ignora la carga de {}.", sceneIndex));
        return;
    }
    // Raised before the routine starts, so a second request in the same frame is already turned
    // away.
    IsLoading = true;
    // A release that memory pressure asked for during an uncovered load stays pending for the
    // next covered one; clearing it here would lose it.
    SceneLoader* r = Runner();
    // The screen travels as a handle because it may be destroyed with its scene while the routine
    // waits.
    r->StartRoutine(r->LoadRoutine(sceneIndex, zoneIndex, Handle<GameObject>(loadingScreen)));
}

eng::Routine SceneLoader::LoadRoutine(int sceneIndex, int zoneIndex, Handle<GameObject> loadingScreen) {
    const double start = eng::Time::realtimeSinceStartup();
    // Priority and time scale are noted before they are changed, so that both can be put back
    // after the loads.
    const eng::ThreadPriority priority = eng::Application::backgroundLoadingPriority();
    const float timeScale = eng::Time::timeScale();
    eng::Application::SetBackgroundLoadingPriority(eng::ThreadPriority::High);
    eng::Time::SetTimeScale(0);

    const bool hasZone = zoneIndex != NoZone;
    Handle<LoadingCover> cover;
    // Only a load with a zone gets a cover: there the main scene is in place before the zone
    // arrives, and the screen hides the gap.
    if (hasZone && loadingScreen) cover = Handle<LoadingCover>(LoadingCover::Keep(loadingScreen.get()));

    auto main = eng::SceneManager::LoadSceneAsync(sceneIndex, eng::LoadSceneMode::Single);
    co_await AwaitLoad(main);
    const bool mainLoaded = Loaded(main);

    // A world scene on top of a scene that never came would mix it with the old one.
    bool zoneLoaded = false;
    if (hasZone && mainLoaded) {
        auto zone = eng::SceneManager::LoadSceneAsync(zoneIndex, eng::LoadSceneMode::Additive);
        co_await AwaitLoad(zone);
        zoneLoaded = Loaded(zone);
        if (!zoneLoaded) eng::Log::Warning(fmt::format("SceneLoader: la zona {} no se ha cargado.", zoneIndex));
    }

    // Put back only while it is still 0. If the new scene has set a scale of its own, say 1, that
    // one stays.
    if (eng::Time::timeScale() == 0) eng::Time::SetTimeScale(timeScale);
    eng::Application::SetBackgroundLoadingPriority(priority);

    if (LoadingCover* c = cover.get()) {
        if (mainLoaded) {
            // A release postponed by memory pressure runs here, where the cover hides it.
            if (auto release = MemoryJanitor::UnloadIfPending("SceneLoader"))
                co_await std::static_pointer_cast<eng::AsyncOperation>(release);
            // One more frame passes under the cover before the new scene is shown.
            co_await eng::NextFrame{};
            // Read again, because the cover may have been destroyed during the waits.
            if ((c = cover.get())) c->Remove();
        } else {
            c->Abandon();
        }
    }

    // Without a cover nobody else puts away the screen the caller switched on for this load.
    if (!mainLoaded && !cover.get())
        if (GameObject* s = loadingScreen.get(); s && s->transform()->parent()) s->SetActive(false);

    // Lowered only after the cover is dealt with: until here memory pressure is merely marked
    // pending and no other change can begin.
    IsLoading = false;
    const double seconds = eng::Time::realtimeSinceStartup() - start;
    if (!mainLoaded) {
        eng::Log::Error(fmt::format("SceneLoader: la escena {} no se ha podido cargar; sigue la escena actual ({:.2f} s).",
                                    sceneIndex, seconds));
        co_return;
    }
    std::string line = fmt::format("SceneLoader: escena {}", sceneIndex);
    if (zoneLoaded) line += fmt::format(" + zona {}", zoneIndex);
    line += fmt::format(" cargada en {:.2f} s.", seconds);
    eng::Log::Info(line);
}

// ---- LoadingCover ----------------------------------------------------------------------------

LoadingCover* LoadingCover::Keep(GameObject* screen) {
    using namespace eng::ui;
    GameObject* coverObject = nullptr;
    Canvas* canvas = nullptr;
    // The old parent, place and scene are noted before anything moves, since Abandon needs them to
    // put the screen back.
    Handle<eng::Transform> oldParent(screen->transform()->parent());
    int sibling = screen->transform()->GetSiblingIndex();
    int oldOrder = 0;
    bool own = false;

    Canvas* screenCanvas = screen->GetComponent<Canvas>();
    eng::Scene screenScene = screen->scene();
    // A root with its own canvas becomes the cover as it stands and is only raised in sorting
    // order. Any other screen is moved under a new canvas made for it.
    if (!screen->transform()->parent() && screenCanvas) {
        coverObject = screen;
        canvas = screenCanvas;
        oldOrder = canvas->sortingOrder;
        eng::DontDestroyOnLoad(coverObject);
        canvas->sortingOrder = SortingOrder;
    } else {
        own = true;
        coverObject = GameObject::Create("LoadingCover");
        eng::DontDestroyOnLoad(coverObject);
        coverObject->AddComponent<RectTransform>();
        canvas = coverObject->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::ScreenSpaceOverlay;
        canvas->sortingOrder = SortingOrder;
        auto* scaler = coverObject->AddComponent<CanvasScaler>();
        // The screen keeps its on-screen size when the cover scales like the canvas it came from.
        if (Canvas* near = screen->GetComponentInParent<Canvas>(true)) {
            // The scaler is looked for on the root canvas; a canvas that reports no root counts as
            // its own.
            Canvas* root = near->rootCanvas() ? near->rootCanvas() : near;
            if (auto* from = root->gameObject()->GetComponent<CanvasScaler>()) {
                scaler->uiScaleMode = from->uiScaleMode;
                scaler->referenceResolution = from->referenceResolution;
                scaler->matchWidthOrHeight = from->matchWidthOrHeight;
                scaler->scaleFactor = from->scaleFactor;
            }
        }
        // With false the screen keeps its local values, which now apply relative to the cover.
        screen->transform()->SetParent(coverObject->transform(), false);
    }
    screen->SetActive(true);

    GameObject* backdrop = GameObject::Create("Backdrop");
    auto* rt = backdrop->AddComponent<RectTransform>();
    backdrop->transform()->SetParent(coverObject->transform(), false);
    // The first sibling is drawn behind the others, so the black image fills what the screen
    // leaves open without hiding it.
    backdrop->transform()->SetAsFirstSibling();
    // Anchors in opposite corners and a zero size delta stretch the backdrop to the cover's full
    // size at any resolution.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {0, 0};
    auto* image = backdrop->AddComponent<Image>();
    image->color = eng::Color{0, 0, 0, 1};

    auto* cover = coverObject->AddComponent<LoadingCover>();
    cover->screen_ = Handle<GameObject>(screen);
    cover->backdrop_ = Handle<GameObject>(backdrop);
    cover->screenParent_ = oldParent;
    cover->screenSibling_ = sibling;
    cover->screenSortingOrder_ = oldOrder;
    cover->ownObject_ = own;
    cover->screenScene_ = screenScene;
    return cover;
}

// The screen goes too, being either this object or a child of it.
void LoadingCover::Remove() { eng::Destroy(gameObject()); }

void LoadingCover::Abandon() {
    // The backdrop is destroyed separately because a screen that was itself the cover lives on and
    // would keep it as a child.
    if (GameObject* b = backdrop_.get()) eng::Destroy(b);
    GameObject* screen = screen_.get();
    if (screen) {
        if (ownObject_) {
            // If the old parent is gone, the screen stays under the cover and is destroyed with it
            // below.
            if (eng::Transform* p = screenParent_.get()) {
                screen->transform()->SetParent(p, false);
                // Set after the parent, since the index counts among the new siblings.
                screen->transform()->SetSiblingIndex(screenSibling_);
            }
            screen->SetActive(false);
        } else {
            // A root canvas is its scene's own UI (the boot scene's notice and bar): it goes back
            // to that scene, which stays, and stays on; left in the keep-across-loads scene and
            // switched off it would hide the scene the player is left in.
            if (auto* c = screen->GetComponent<eng::ui::Canvas>()) c->sortingOrder = screenSortingOrder_;
            eng::SceneManager::MoveGameObjectToScene(screen, screenScene_);
        }
    }
    // A cover object made for this load goes whole; a kept root loses only this component.
    if (ownObject_) eng::Destroy(gameObject());
    else eng::Destroy(this);
}

// ---- ChangeScene -----------------------------------------------------------------------------

void ChangeScene::Describe(eng::TypeBuilder<ChangeScene>& t) {
    t.Field("LoadingScreen", &ChangeScene::LoadingScreen);
    t.Method("LevelLoader", &ChangeScene::LevelLoader)
        .Method("SelectChallengeLevelScene", &ChangeScene::SelectChallengeLevelScene)
        .Method("RaceSelector", &ChangeScene::RaceSelector)
        .Method("noSelectChallenge", &ChangeScene::noSelectChallenge);
}

// Each start of this component clears the saved race choice, so RaceSelector has to be called
// after it.
void ChangeScene::Start() { eng::Prefs::SetInt(saved::kRaceInt, 0); }

void ChangeScene::LevelLoader(int sceneIndex) {
    // Leaving build index 1 for a scene other than 0 brings zone 3: from there 2 loads as 2 + zone
    // 3, while 0 loads alone.
    int zone = sceneIndex != 0 && eng::SceneManager::GetActiveScene().buildIndex() == 1 ? 3 : SceneLoader::NoZone;
    if (GameObject* s = LoadingScreen.get()) s->SetActive(true);
    // Without a zone the screen gets no cover; if the load then fails, LoadRoutine switches it off
    // again, provided it has a parent.
    SceneLoader::LoadWithZone(sceneIndex, zone, LoadingScreen.get());
}

void ChangeScene::SelectChallengeLevelScene(int zoneID) {
    if (GameObject* s = LoadingScreen.get()) s->SetActive(true);
    // The main scene is fixed at 1 and the caller chooses only the zone on top; passing NoZone
    // would load scene 1 alone.
    SceneLoader::LoadWithZone(1, zoneID, LoadingScreen.get());
}

void ChangeScene::RaceSelector(int IntDelNivel) { eng::Prefs::SetInt(saved::kRaceInt, IntDelNivel); }

void ChangeScene::noSelectChallenge() {
    // Each mode has a saved flag of its own, so all of them are set to 0, whichever was chosen
    // before.
    for (const char* key : {"TimeTrialInt", "RadarInt", "ParkourInt", "TutorialInt", "Modo_Desafio", "ChristmasMode"})
        eng::Prefs::SetInt(key, 0);
}
