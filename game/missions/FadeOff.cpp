/*
 * Runs the fade overlay as a small state machine driven by startFade. Update plays the fade-in
 * once and locks the buttons, plays the fade-out from FadeOutAt, and past FadeLength unlocks them
 * and resets its state for the next request. Apart from that, a routine begun in Awake enables the
 * animator after one second.
 */
#include "game/missions/FadeOff.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

ENG_COMPONENT(FadeOff, eng::Behaviour);

void FadeOff::Describe(eng::TypeBuilder<FadeOff>& t) {
    t.Field("startFade", &FadeOff::startFade)
        .Field("timer", &FadeOff::timer)
        .Field("fade", &FadeOff::fade)
        .Field("oneTime", &FadeOff::oneTime)
        .Field("timer2", &FadeOff::timer2)
        .Field("startTimer2", &FadeOff::startTimer2)
        .Field("ButtonMinimap", &FadeOff::ButtonMinimap)
        .Field("PanelButtons", &FadeOff::PanelButtons);
    t.Method("FadeON", &FadeOff::FadeON);
}

void FadeOff::Awake() {
    startTimer2 = true;
    StartRoutine(EnableAnimatorLater());
}

eng::Routine FadeOff::EnableAnimatorLater() {
    co_await eng::WaitForSeconds{1};
    if (auto* anim = gameObject()->GetComponent<eng::Animator>()) anim->SetEnabled(true);
    startTimer2 = false;
}

void FadeOff::Update() {
    if (startFade != 1) return;
    timer += eng::Time::deltaTime();
    auto* anim = gameObject()->GetComponent<eng::Animator>();
    // oneTime limits this block to the first frame of a fade; setting startFade to 1 again
    // mid-fade leaves it and the timer untouched.
    if (!oneTime) {
        if (anim) anim->Play("_2DegradadoPositivo");
        if (auto* b = ButtonMinimap.get()) b->interactable = false;
        if (auto* p = PanelButtons.get()) p->SetActive(false);
        oneTime = true;
    }
    if (timer >= FadeOutAt && anim) anim->Play("DegradadoNegativo");
    if (timer > FadeLength) {
        if (auto* b = ButtonMinimap.get()) b->interactable = true;
        if (auto* p = PanelButtons.get()) p->SetActive(true);
        startFade = 0;
        timer = 0;
        oneTime = false;
    }
}
