/*
 * Tells the car how far each on-screen control is held, through a static lookup that needs no
 * reference to the scene's objects. GetInput(Which) finds the component with the car buttons by
 * searching the scene, keeps it in a file-level handle, and then reads the value each button's
 * Kadrel_UIController holds. ChangeCamera stands apart from this and goes through the scene
 * manager to the active rig.
 */
#include "game/vehicles/kadrel/Kadrel_MobileButtons.h"

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

ENG_COMPONENT(Kadrel_MobileButtons, eng::Behaviour);

namespace {
eng::Handle<Kadrel_MobileButtons> g_controls;
const bool g_reset = eng::StaticReset::Register([] { g_controls.reset(); });
}  // namespace

void Kadrel_MobileButtons::Describe(eng::TypeBuilder<Kadrel_MobileButtons>& t) {
    using M = Kadrel_MobileButtons;
    t.Field("gasButton", &M::gasButton)
        .Field("brakeButton", &M::brakeButton)
        .Field("leftButton", &M::leftButton)
        .Field("rightButton", &M::rightButton)
        .Field("handbrakeButton", &M::handbrakeButton)
        .Field("boostButton", &M::boostButton);
    t.Method("ChangeCamera", &M::ChangeCamera);
}

void Kadrel_MobileButtons::ChangeCamera() {
    if (auto* rig = Kadrel_SceneManager::Instance()->activePlayerCamera.get()) rig->ChangeCamera();
}

float Kadrel_MobileButtons::GetInput(const Kadrel_UIController* button) { return button ? button->input : 0.0f; }

float Kadrel_MobileButtons::GetInput(Which which) {
    auto* m = g_controls.get();
    // A cached component whose gasButton is gone counts as stale, so the search runs again;
    // controls without a gas button are therefore searched for on each call.
    if (!m || !m->gasButton) {
        // The camera button carries this component too; the car controls are the one with buttons.
        m = nullptr;
        // The loop does not stop at a match, so with several candidates the last one found is
        // used.
        for (auto* c : eng::GameObject::FindObjectsOfType<Kadrel_MobileButtons>())
            if (c->gasButton || c->brakeButton || c->handbrakeButton) m = c;
        g_controls = m;
    }
    if (!m) return 0;
    switch (which) {
        case Gas: return GetInput(m->gasButton.get());
        case Brake: return GetInput(m->brakeButton.get());
        case Left: return GetInput(m->leftButton.get());
        case Right: return GetInput(m->rightButton.get());
        case Handbrake: return GetInput(m->handbrakeButton.get());
        case Boost: return GetInput(m->boostButton.get());
    }
    // Reached when `which` holds a value outside the enumerators.
    return 0;
}
