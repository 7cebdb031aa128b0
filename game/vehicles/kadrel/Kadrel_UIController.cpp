/*
 * Turns one on-screen control into a value from 0 to 1 that Kadrel_MobileButtons reads for the
 * car. Pointer events merely set `pressing`; Update moves `input` each frame, by a ramp for a
 * button or straight from the slider.
 */
#include "game/vehicles/kadrel/Kadrel_UIController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/math/Mathf.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"

ENG_COMPONENT(Kadrel_UIController, eng::Behaviour);

void Kadrel_UIController::Describe(eng::TypeBuilder<Kadrel_UIController>& t) {
    t.Field("input", &Kadrel_UIController::input).Field("pressing", &Kadrel_UIController::pressing);
    t.Method("OnPress", &Kadrel_UIController::OnPress);
}

void Kadrel_UIController::Awake() {
    button = GetComponent<eng::ui::Button>();
    slider = GetComponent<eng::ui::Slider>();
}

void Kadrel_UIController::Update() {
    auto* b = button.get();
    auto* s = slider.get();
    // Locking the widget also drops the press, so a finger still resting on it must press again
    // once it is unlocked.
    if (b && !b->interactable) {
        pressing = false;
        input = 0;
        return;
    }
    if (s && !s->interactable) {
        pressing = false;
        input = 0;
        s->SetValue(0);
        return;
    }
    if (s) {
        if (pressing) {
            input = s->value();
        } else {
            input = 0;
            s->SetValue(0);
        }
    } else {
        auto* settings = Kadrel_Settings::Instance();
        const float dt = eng::Time::deltaTime();
        // With the default settings a press reaches 1 after a third of a second and a release
        // reaches 0 after 0.2 s; any overshoot is cut off below.
        input += (pressing ? settings->UIButtonSensitivity : -settings->UIButtonGravity) * dt;
    }
    // Missions write 1 here to hold the car; anything not finite reads as released.
    input = std::isfinite(input) ? eng::Mathf::Clamp01(input) : 0.0f;
}

// Without this, a control switched off in mid-press could come back still held.
void Kadrel_UIController::OnDisable() {
    input = 0;
    pressing = false;
}
