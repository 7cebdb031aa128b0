#pragma once
// The HUD surface that orbits the camera rig when dragged.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Events.h"

class Kadrel_UIDrag : public eng::Behaviour, public eng::ui::IDragHandler, public eng::ui::IEndDragHandler {
public:
    bool isPressing = false;  ///< a drag over the surface is going on

    static void Describe(eng::TypeBuilder<Kadrel_UIDrag>& t);
    void OnDrag(eng::ui::PointerEventData& data) override;
    void OnEndDrag(eng::ui::PointerEventData& data) override;
    void OnDisable() override { isPressing = false; }
};
