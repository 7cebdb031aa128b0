/*
 * Finds the player bike by name, maps its control mode to 0 or 1 and rewrites the label texts only
 * when that differs from shown_.
 */
#include "game/bike/KeyHints.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/bike/BikeControl.h"

ENG_COMPONENT(KeyHints, eng::Behaviour);

void KeyHints::Describe(eng::TypeBuilder<KeyHints>& t) {
    t.Field("labels", &KeyHints::labels)
        .Field("touchCaptions", &KeyHints::touchCaptions)
        .Field("keyCaptions", &KeyHints::keyCaptions);
}

void KeyHints::Update() {
    if (!bike_.get())
        if (auto* go = eng::GameObject::Find("Player(Clone)")) bike_ = go->GetComponent<BikeControl>();
    BikeControl* control = bike_.get();
    if (!control) return;
    int want = control->controlMode == ControlMode::touch ? 0 : 1;
    // shown_ starts at -1, so the first frame with a bike writes the captions in either mode.
    if (want == shown_) return;
    shown_ = want;
    const auto& captions = want ? keyCaptions : touchCaptions;
    // Labels beyond the shorter list keep their text.
    size_t n = std::min(labels.size(), captions.size());
    for (size_t i = 0; i < n; ++i)
        if (auto* text = labels[i].get()) text->text = captions[i];
}
