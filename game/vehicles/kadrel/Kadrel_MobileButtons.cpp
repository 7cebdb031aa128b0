#include "game/vehicles/kadrel/Kadrel_MobileButtons.h"

#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

ENG_COMPONENT(Kadrel_MobileButtons, eng::Behaviour);

void Kadrel_MobileButtons::Describe(eng::TypeBuilder<Kadrel_MobileButtons>& t) {
    t.Method("ChangeCamera", &Kadrel_MobileButtons::ChangeCamera);
}

void Kadrel_MobileButtons::ChangeCamera() {
    if (auto* rig = Kadrel_SceneManager::Instance()->activePlayerCamera.get()) rig->ChangeCamera();
}
