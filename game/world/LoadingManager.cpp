/*
 * Runs the boot sequence as a chain of routines begun in Start. A saved acceptance leads straight
 * to LoadRoutine; otherwise PrivacyRoutine shows the notice and the chain rests until AceptPrivacy
 * is called, which saves the answer and reaches LoadRoutine through AcceptRoutine. LoadRoutine
 * starts ProgressRoutine beside itself, so the bar fills while the services are waited for, and
 * ends by handing the scene change to SceneLoader. The saved first-game flag chooses between scene
 * 1 and, after the first-run grant, scene 2.
 */
#include "game/world/LoadingManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/garage/SavedKeys.h"
#include "game/services/AdsConsent.h"
#include "game/services/RemoteConfigService.h"
#include "game/world/SceneLoader.h"
#include "kits/tween/Tween.h"

ENG_COMPONENT(LoadingManager, eng::Behaviour);

namespace tween = eng::tween;
using eng::Prefs;

void LoadingManager::Describe(eng::TypeBuilder<LoadingManager>& t) {
    t.Field("PrivacyPolicy", &LoadingManager::PrivacyPolicy)
        .Field("PrivacyPolicyCanvasGroup", &LoadingManager::PrivacyPolicyCanvasGroup)
        .Field("ButtonResplandor", &LoadingManager::ButtonResplandor)
        .Field("AceptButton", &LoadingManager::AceptButton)
        .Field("Privacy", &LoadingManager::Privacy)
        .Field("LoadingParent", &LoadingManager::LoadingParent)
        .Field("Slider", &LoadingManager::Slider)
        .Field("LoadingPercentage", &LoadingManager::LoadingPercentage)
        .Field("loadingIcon", &LoadingManager::loadingIcon)
        .Field("duracionCarga", &LoadingManager::duracionCarga)
        .Field("Firebase", &LoadingManager::Firebase)
        .Field("Interstitial", &LoadingManager::Interstitial);
    t.Method("AceptPrivacy", &LoadingManager::AceptPrivacy)
        .Method("OpenURL", &LoadingManager::OpenURL)
        .Method("LevelLoader", &LoadingManager::LevelLoader)
        .Method("SaveInitData", &LoadingManager::SaveInitData);
}

void LoadingManager::Start() {
    eng::Application::SetTargetFrameRate(30);
    Privacy = Prefs::GetInt(saved::kPrivacy);
    if (Privacy != 0) StartRoutine(LoadRoutine());
    else StartRoutine(PrivacyRoutine());
    eng::Screen::SetSleepTimeout(eng::SleepTimeout::NeverSleep);
}

eng::Routine LoadingManager::PrivacyRoutine() {
    co_await eng::WaitForSeconds{1};
    if (auto* panel = PrivacyPolicy.get()) panel->SetActive(true);
    if (auto* group = PrivacyPolicyCanvasGroup.get()) tween::Fade(group, 1, 1)->SetEase(tween::Ease::InOutQuart);
    if (auto* glow = ButtonResplandor.get()) {
        // The current y is passed back unchanged, so the glow only slides sideways, to x = 310.
        auto move = tween::AnchorPos(glow, {310, glow->anchoredPosition.y}, 1.5f);
        move->SetEase(tween::Ease::InOutQuart);
        // One pass is 1.5 s of movement and 2 s of rest, so the glow sets off again every 3.5 s
        // from where it began.
        auto sweep = tween::NewSequence();
        sweep->Append(move).AppendInterval(2);
        sweep->SetLoops(-1, tween::LoopType::Restart);
        sweep->SetTarget(glow);
    }
}

void LoadingManager::AceptPrivacy() {
    // Written and flushed before the fade starts, so quitting during the fade does not bring the
    // notice back.
    Prefs::SetInt(saved::kPrivacy, 1);
    Prefs::Save();
    StartRoutine(AcceptRoutine());
    if (auto* ads = Interstitial.get()) {
        ads->Privacy = 1;
        ads->TypeGame(0);
    }
}

eng::Routine LoadingManager::AcceptRoutine() {
    // The button goes dead for the length of the fade; a second press could otherwise start a
    // second LoadRoutine.
    if (auto* b = AceptButton.get()) b->interactable = false;
    if (auto* group = PrivacyPolicyCanvasGroup.get()) tween::Fade(group, 0, 1)->SetEase(tween::Ease::InOutQuart);
    // As long as the fade, so the panel is switched off only once it has faded out.
    co_await eng::WaitForSeconds{1};
    if (auto* panel = PrivacyPolicy.get()) panel->SetActive(false);
    StartRoutine(LoadRoutine());
}

eng::Routine LoadingManager::LoadRoutine() {
    if (auto* icon = loadingIcon.get())
        tween::Rotate(icon->transform(), {0, 0, 360}, 1.5f, tween::RotateMode::FastBeyond360)
            ->SetEase(tween::Ease::Linear)
            .SetLoops(-1, tween::LoopType::Restart);
    // Not awaited: the bar fills while this routine goes on to its own waits.
    StartRoutine(ProgressRoutine());
    if (auto* firebase = Firebase.get()) firebase->IniciarFirebase();
    // The waits follow one another. With the default of 4 s the bar is full when this one ends,
    // and it can stand at 100 % while the next two run within the limits passed to them (2 s and
    // 60 s).
    co_await eng::WaitForSeconds{duracionCarga};
    co_await RemoteConfigService::WaitUntilReady(RemoteConfigTimeoutSeconds);
    co_await AdsConsent::WaitForFormIfNeeded(ConsentTimeoutSeconds);
    if (Prefs::GetInt(saved::kFirstGame) != 0) {
        // Scene 1 loads alone: no zone on top and no screen handed over for a cover.
        SceneLoader::LoadWithZone(1, SceneLoader::NoZone, nullptr);
    } else {
        // The grant comes before the flag, so a stop between the two still counts as a first run
        // on the next start.
        SaveInitData();
        Prefs::SetInt(saved::kFirstGame, 1);
        Prefs::Save();
        LevelLoader(2);
    }
}

eng::Routine LoadingManager::ProgressRoutine() {
    if (auto* parent = LoadingParent.get()) parent->SetActive(true);
    float elapsed = 0;
    while (elapsed < duracionCarga) {
        // Note: once a scene load is under way the loader stops game time, so the bar finishes
        // in unscaled time; in game time it would stop short of 100 % and never say it is done.
        elapsed += SceneLoader::IsLoading ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
        // With a duration of 4 s, 1 s elapsed gives 0.25 and "25%". A long last frame that ends at
        // 4.1 s gives 1.025, which is why the percentage is capped.
        float fill = elapsed / duracionCarga;
        if (auto* bar = Slider.get()) bar->fillAmount = fill;
        int percent = std::min(static_cast<int>(std::floor(fill * 100)), 100);
        if (auto* label = LoadingPercentage.get()) label->text = std::to_string(percent) + "%";
        co_await eng::NextFrame{};
    }
    // Covers a duration of zero or less, which skips the loop, and brings a fill that overshot
    // back to exactly 1.
    if (auto* bar = Slider.get()) bar->fillAmount = 1;
    if (auto* label = LoadingPercentage.get()) label->text = "100%";
    eng::Log::Info("Carga completada.");
}

void LoadingManager::OpenURL(const std::string& web) { eng::Application::OpenURL(web); }

void LoadingManager::LevelLoader(int sceneIndex) {
    // Zone 3 comes along when leaving build index 0 for a scene other than 1: from there 2 loads
    // as 2 + zone 3, while 1 loads alone.
    int zone = sceneIndex != 1 && eng::SceneManager::GetActiveScene().buildIndex() == 0 ? 3 : SceneLoader::NoZone;
    eng::GameObject* screen = nullptr;
    // The topmost ancestor is handed over, not the bar's own parent object, because a root with a
    // canvas can serve whole as the loader's cover.
    if (auto* parent = LoadingParent.get()) screen = parent->transform()->root()->gameObject();
    SceneLoader::LoadWithZone(sceneIndex, zone, screen);
}

void LoadingManager::SaveInitData() {
    // The log line appears only when the grant reports success; the class below is written on each
    // call.
    if (saved::GrantFirstRunCoins()) eng::Log::Info("GUARDANDO");
    Prefs::SetString(saved::kClassCar, "D");
    Prefs::Save();
}
