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
    size_t n = std::min(labels.size(), want ? keyCaptions.size() : touchCaptions.size());
    if (saved_.size() < labels.size()) saved_.resize(labels.size());
    if (want) {
        // A caption written over the keys (a language change) becomes the one the touch mode gets back.
        for (size_t i = 0; i < n; ++i)
            if (auto* text = labels[i].get(); text && text->text != keyCaptions[i]) {
                saved_[i] = text->text;
                text->text = keyCaptions[i];
            }
    } else if (shown_ == 1) {
        for (size_t i = 0; i < n; ++i)
            if (auto* text = labels[i].get()) text->text = saved_[i].empty() ? touchCaptions[i] : saved_[i];
    }
    shown_ = want;
}
