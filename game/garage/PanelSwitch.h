#pragma once
// Lets a screen button show or hide a panel (the close buttons of the garage's notices).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

class PanelSwitch : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<PanelSwitch>& t) {
        t.Method("Show", &PanelSwitch::Show).Method("Hide", &PanelSwitch::Hide);
    }
    void Show() { gameObject()->SetActive(true); }
    void Hide() { gameObject()->SetActive(false); }
};
