/*
 * Runs the race intro as a single coroutine and provides the abort that undoes it. Awake looks up
 * the canvas groups and the camera that were left empty, PlayRaceIntro starts the coroutine, and
 * two timed waits divide it into the view on the finish, the countdown and the handover of
 * control. sequenceRunning guards against a second start, while raceStarted turns true only after
 * the countdown. StopSequence has to work from whatever step the coroutine had reached, so a new
 * intro step that hides or locks something needs its counterpart there.
 */
#include "game/challenges/RaceSequenceController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/bike/camera/Kadrel_Camera.h"
#include "kits/tween/Tween.h"

ENG_COMPONENT(RaceSequenceController, eng::Behaviour);

void RaceSequenceController::Describe(eng::TypeBuilder<RaceSequenceController>& t) {
    t.Field("kadrelCamera", &RaceSequenceController::kadrelCamera)
        .Field("countdownAnimator", &RaceSequenceController::countdownAnimator)
        .Field("playerController", &RaceSequenceController::playerController)
        .Field("fade", &RaceSequenceController::fade)
        .Field("cinematicBars", &RaceSequenceController::cinematicBars)
        .Field("SoundCountdown", &RaceSequenceController::SoundCountdown)
        .Field("mainCanvas", &RaceSequenceController::mainCanvas)
        .Field("mapMainCanvas", &RaceSequenceController::mapMainCanvas)
        .Field("mapButton", &RaceSequenceController::mapButton)
        .Field("raceHUD", &RaceSequenceController::raceHUD)
        .Field("missionIntroPanel", &RaceSequenceController::missionIntroPanel)
        .Field("missionCode", &RaceSequenceController::missionCode)
        .Field("introDuration", &RaceSequenceController::introDuration)
        .Field("missionDuration", &RaceSequenceController::missionDuration)
        .Field("countdownDuration", &RaceSequenceController::countdownDuration)
        .Field("sequenceRunning", &RaceSequenceController::sequenceRunning)
        .Field("raceStarted", &RaceSequenceController::raceStarted);
    t.Method("PlayRaceIntro", &RaceSequenceController::PlayRaceIntro)
        .Method("StopSequence", &RaceSequenceController::StopSequence)
        .Method("TestIntroSequence", &RaceSequenceController::TestIntroSequence);
}

// A handle that is already set is kept; the lookup by path only fills the gaps. When nothing is
// found the handle stays empty, and the steps that use it are skipped.
void RaceSequenceController::Awake() {
    auto group = [](const char* path) -> eng::ui::CanvasGroup* {
        eng::GameObject* go = eng::GameObject::Find(path);
        return go ? go->GetComponent<eng::ui::CanvasGroup>() : nullptr;
    };
    if (!mainCanvas) mainCanvas = group("KadrelCanvas/Main");
    if (!mapMainCanvas) mapMainCanvas = group("MapCanvas/Main");
    if (!kadrelCamera)
        if (eng::GameObject* rig = eng::GameObject::Find("KadrelCamera")) kadrelCamera = rig->GetComponent<Kadrel_Camera>();
}

void RaceSequenceController::SetPlayerControl(bool enabled) {
    if (eng::Behaviour* p = playerController.get()) p->SetEnabled(enabled);
}

void RaceSequenceController::FadeCanvasGroup(eng::ui::CanvasGroup* group, float alpha, float duration) {
    if (group) eng::tween::Fade(group, alpha, duration);
}

// A call during a running intro is ignored, so two coroutines don't fight over the same canvases
// and camera.
void RaceSequenceController::PlayRaceIntro() {
    if (sequenceRunning) return;
    StartRoutine(Intro());
}

eng::Routine RaceSequenceController::Intro() {
    // 1. black, bars, no HUD, no input
    if (CinematicBarsAnimator* b = cinematicBars.get()) b->SetVisibleInstant();
    if (auto* g = mainCanvas.get()) g->alpha = 0;
    if (auto* g = mapMainCanvas.get()) g->alpha = 0;
    if (auto* b = mapButton.get()) b->interactable = false;
    if (UIFade* f = fade.get()) f->FadeOut();
    sequenceRunning = true;
    raceStarted = false;
    SetPlayerControl(false);
    if (eng::GameObject* hud = raceHUD.get()) hud->SetActive(false);
    // 2. the bike
    if (!eng::GameObject::Find("Player(Clone)")) {
        eng::Log::Error("RaceSequenceController: no se encontr\xEF\xBF\xBD Player(Clone)");
        sequenceRunning = false;
        co_return;
    }
    // 3.-5. the finish view and the banner
    if (Kadrel_Camera* rig = kadrelCamera.get()) {
        rig->introLock = true;
        rig->FinalView();
    }
    if (MissionIntroPanel* banner = missionIntroPanel.get()) banner->Play(missionCode);
    // The two durations overlap rather than add up, so the longer one decides: with 4 and 6 the
    // countdown starts after 6 seconds. With the defaults, this wait and the countdown's put 4 + 4
    // = 8 seconds before control is given.
    co_await eng::WaitForSeconds{std::max(introDuration, missionDuration)};
    // 6. the bars go, the HUD comes back, the camera follows again
    if (CinematicBarsAnimator* b = cinematicBars.get()) b->PlayHide();
    FadeCanvasGroup(mainCanvas.get(), 1, 0.5f);
    FadeCanvasGroup(mapMainCanvas.get(), 1, 0.5f);
    if (auto* b = mapButton.get()) b->interactable = true;
    if (UIFade* f = fade.get(); f && f->fadeImage) f->fadeImage->gameObject()->SetActive(false);
    if (Kadrel_Camera* rig = kadrelCamera.get()) {
        rig->introLock = false;
        rig->NormalView();
    }
    // 7. 3-2-1-GO
    if (CountdownAnimator* c = countdownAnimator.get()) {
        c->Play();
        if (eng::GameObject* sound = SoundCountdown.get()) sound->SetActive(true);
    }
    if (eng::GameObject* hud = raceHUD.get()) hud->SetActive(true);
    co_await eng::WaitForSeconds{countdownDuration};
    // 9. go
    SetPlayerControl(true);
    // Both flags change before the event is raised, so a listener already sees the sequence as
    // finished and the race as started.
    sequenceRunning = false;
    raceStarted = true;
    eng::Log::Info("Race started");
    OnIntroCompleted.Invoke();
    // The player already has control here; the half second only delays switching off the
    // countdown's sound object.
    co_await eng::WaitForSeconds{0.5f};
    if (eng::GameObject* sound = SoundCountdown.get()) sound->SetActive(false);
}

void RaceSequenceController::StopSequence() {
    // The coroutine has to stop first, otherwise it would resume after its wait and change the
    // restored state again. OnIntroCompleted is not raised on this path.
    StopAllRoutines();
    sequenceRunning = false;
    raceStarted = false;
    for (eng::ui::CanvasGroup* g : {mainCanvas.get(), mapMainCanvas.get()})
        if (g) {
            // A fade begun by the intro may still be running; without the kill it would go on
            // writing alpha over the 1 set below.
            eng::tween::Kill(g);
            g->alpha = 1;
        }
    if (auto* b = mapButton.get()) b->interactable = true;
    if (Kadrel_Camera* rig = kadrelCamera.get()) {
        rig->introLock = false;
        rig->NormalView();
    }
    if (CinematicBarsAnimator* b = cinematicBars.get()) b->SetHiddenInstant();
    if (MissionIntroPanel* banner = missionIntroPanel.get()) banner->HideInstant();
    if (UIFade* f = fade.get(); f && f->fadeImage) f->fadeImage->gameObject()->SetActive(false);
    if (CountdownAnimator* c = countdownAnimator.get()) c->Stop();
    if (eng::GameObject* sound = SoundCountdown.get()) sound->SetActive(false);
    if (eng::GameObject* hud = raceHUD.get()) hud->SetActive(true);
    // An intro cut short must not leave the player without input for good.
    SetPlayerControl(true);
}
