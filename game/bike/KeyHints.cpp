#include "game/bike/KeyHints.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/bike/BikeControl.h"

ENG_COMPONENT(KeyHints, eng::Behaviour);

void KeyHints::Describe(eng::TypeBuilder<KeyHints>& t) { t.Field("labels", &KeyHints::labels); }

void KeyHints::Update() {
    if (!bike_.get())
        if (auto* go = eng::GameObject::Find("Player(Clone)")) bike_ = go->GetComponent<BikeControl>();
    BikeControl* control = bike_.get();
    if (!control) return;
    int want = control->controlMode == ControlMode::touch ? 0 : 1;
    if (want == shown_) return;
    shown_ = want;
    for (auto& h : labels)
        if (auto* text = h.get()) text->gameObject()->SetActive(want == 1);
}
