/*
 * Restarts the ride in two passes, so that the fade can cover the screen before the scenes reload.
 * The first call shows the fade and starts a clock, Update runs the clock, and its end calls the
 * same method again to do the load. Plain restarts and unlock restarts have a clock each but share
 * the fade object. Spawn is separate and swaps the player object in place without loading a scene.
 */
#include "game/vehicles/kadrel/Kadrel_Demo.h"

#include "engine/core/Hierarchy.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/garage/SavedKeys.h"
#include "game/missions/MissionKeys.h"
#include "game/services/AdmobManagerInterstitial.h"

ENG_COMPONENT(Kadrel_Demo, eng::Behaviour);

using eng::Prefs;
using eng::SceneManager;

void Kadrel_Demo::Describe(eng::TypeBuilder<Kadrel_Demo>& t) {
    t.Field("selectableVehicles", &Kadrel_Demo::selectableVehicles)
        .Field("selectedVehicleIndex", &Kadrel_Demo::selectedVehicleIndex)
        .Field("selectedBehaviorIndex", &Kadrel_Demo::selectedBehaviorIndex)
        .Field("timer", &Kadrel_Demo::timer)
        .Field("timer2", &Kadrel_Demo::timer2)
        .Field("Fade", &Kadrel_Demo::Fade)
        .Field("zoneMap", &Kadrel_Demo::zoneMap)
        .Field("interstitial", &Kadrel_Demo::interstitial)
        .Field("Privacy", &Kadrel_Demo::Privacy);
    t.Method("RestartScene", &Kadrel_Demo::RestartScene)
        .Method("UnlockVehicleRestartScene", &Kadrel_Demo::UnlockVehicleRestartScene)
        .Method("MostrarAnuncio", &Kadrel_Demo::MostrarAnuncio)
        .Method("Quit", &Kadrel_Demo::Quit)
        .Method("SelectVehicle", &Kadrel_Demo::SelectVehicle)
        .Method("SelectBehavior", &Kadrel_Demo::SelectBehavior)
        .Method("InitBehavior", &Kadrel_Demo::InitBehavior)
        .Method("Spawn", &Kadrel_Demo::Spawn);
}

void Kadrel_Demo::Start() { Privacy = Prefs::GetInt(saved::kPrivacy); }

void Kadrel_Demo::Update() {
    // A missing ad or fade never holds a restart: the clocks alone decide when the reload runs.
    if (timer > 0) {
        timer += eng::Time::deltaTime();
        if (timer > 1) {
            // Cleared before the call because Restart starts a clock only from exactly 0. If the
            // fade was hidden in the meantime, that call shows it again and begins another count
            // instead of loading.
            timer = 0;
            Restart(true);
        }
    }
    if (timer2 > 0) {
        timer2 += eng::Time::deltaTime();
        if (timer2 > 1) {
            timer2 = 0;
            UnlockRestart(true);
        }
    }
}

void Kadrel_Demo::RequestInterstitial() {
    if (!interstitial.get())
        if (auto* go = eng::GameObject::Find("AdmobInterstitial")) interstitial = go->GetComponent<AdmobManagerInterstitial>();
    if (auto* ads = interstitial.get()) ads->ShowInterstitial();
}

int Kadrel_Demo::WorldSceneToLoad() {
    int zone = Prefs::GetInt(saved::kZoneMap);
    // Only build indices 3 to 6 are accepted, so a saved 2, which is the riding base scene, gives
    // the city instead of loading the base twice.
    if (zone >= 3 && zone <= 6) return zone;
    eng::Log::Warning(fmt::format("Kadrel_Demo: saved \"zoneMap\" {} is not a world scene (3 to 6); restarting into the city ({})",
                                  zone, CityScene));
    return CityScene;
}

void Kadrel_Demo::RestartScene() { Restart(false); }

void Kadrel_Demo::Restart(bool fromClock) {
    RequestInterstitial();
    auto* fade = Fade.get();
    // With a fade object, its visibility decides: hidden means first pass, visible means load now,
    // so a second press during the wait reloads at once. Without one, only the clock's call loads.
    bool reload = fade ? fade->activeSelf() : fromClock;
    // Starting at 0.1 marks the clock as running, since 0 means idle, and leaves about 0.9 s until
    // Update sees more than 1. A clock already running is not set back.
    if (!reload && timer == 0) timer = 0.1f;
    if (reload) {
        timer = 0;
        zoneMap = WorldSceneToLoad();
        // The base scene is loaded first and the world scene is then added to it; the other order
        // would not leave the two together.
        SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex());
        SceneManager::LoadScene(zoneMap, eng::LoadSceneMode::Additive);
    }
    if (fade) fade->SetActive(true);
}

void Kadrel_Demo::UnlockVehicleRestartScene() { UnlockRestart(false); }

void Kadrel_Demo::UnlockRestart(bool fromClock) {
    RequestInterstitial();
    auto* fade = Fade.get();
    // The same test as in Restart, on the same fade object, so a call while a plain restart is
    // fading loads straight away.
    bool reload = fade ? fade->activeSelf() : fromClock;
    if (!reload && timer2 == 0) timer2 = 0.1f;
    if (reload) {
        timer2 = 0;
        eng::Log::Info("LA ZONE MAP = " + std::to_string(Prefs::GetInt(saved::kZonesRespawn) - 1));
        // Unlike Restart, this uses fixed scenes and ignores the saved zone.
        SceneManager::LoadScene(RidingScene);
        // Without an accepted privacy notice no ride starts; the city is loaded all the same.
        SceneManager::LoadScene(CityScene, eng::LoadSceneMode::Additive);
    }
    if (fade) fade->SetActive(true);
}

void Kadrel_Demo::MostrarAnuncio() { RequestInterstitial(); }

void Kadrel_Demo::Quit() { eng::Application::Quit(); }

void Kadrel_Demo::InitBehavior() { RestartScene(); }

void Kadrel_Demo::Spawn() {
    // SelectVehicle stores any index unchecked, so the range is tested here, before the list is
    // read.
    if (selectedVehicleIndex < 0 || selectedVehicleIndex >= static_cast<int>(selectableVehicles.size())) return;
    auto* templ = selectableVehicles[selectedVehicleIndex].get();
    auto* player = eng::GameObject::Find("Player(Clone)");
    if (!templ || !player) return;
    // The pose is copied out before the player is destroyed, as the new vehicle needs it
    // afterwards.
    eng::Vector3 pos = player->transform()->position();
    eng::Quaternion rot = player->transform()->rotation();
    eng::Destroy(player);
    eng::Instantiate(templ->object, templ->path, pos, rot);
}
