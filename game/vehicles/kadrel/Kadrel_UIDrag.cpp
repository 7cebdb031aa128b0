/*
 * Passes drags on the HUD surface to the player's current camera rig, and holds isPressing from
 * the first drag event until the drag ends or the surface is disabled.
 */
#include "game/vehicles/kadrel/Kadrel_UIDrag.h"

#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

ENG_COMPONENT(Kadrel_UIDrag, eng::Behaviour);

void Kadrel_UIDrag::Describe(eng::TypeBuilder<Kadrel_UIDrag>& t) { t.Field("isPressing", &Kadrel_UIDrag::isPressing); }

void Kadrel_UIDrag::OnDrag(eng::ui::PointerEventData& data) {
    isPressing = true;
    if (auto* rig = Kadrel_SceneManager::Instance()->activePlayerCamera.get()) rig->OnDrag(data);
}

void Kadrel_UIDrag::OnEndDrag(eng::ui::PointerEventData&) { isPressing = false; }
