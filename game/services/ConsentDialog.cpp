/*
 * Builds a modal question out of UI objects in code and hands the player's choice to a callback.
 * Install registers Show as the presenter of the consent form. Show lays out a shade, a panel and
 * two buttons whose listeners share one holder of the callback. The first click empties the
 * holder, destroys the dialog and then calls back.
 */
#include "game/services/ConsentDialog.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "sdk/Consent.h"

namespace {

using namespace eng::ui;

RectTransform* Child(eng::GameObject* parent, const char* name, eng::Vector2 pos, eng::Vector2 size) {
    auto* go = eng::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

void AddLabel(eng::GameObject* parent, const char* text, float size) {
    auto* rt = Child(parent, "Label", {0, 0}, {0, 0});
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    // The label covers the whole button, so it is left out of raycasts and the button's own image
    // receives the pointer.
    t->raycastTarget = false;
}

}  // namespace

void ConsentDialog::Install() { sdk::ConsentForm::SetPresenter([](auto answer) { Show(std::move(answer)); }); }

void ConsentDialog::Show(std::function<void(bool)> answer) {
    auto* root = eng::GameObject::Create("ConsentDialog");
    eng::DontDestroyOnLoad(root);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = SortingOrder;
    root->AddComponent<CanvasScaler>();
    // Full-screen shade: the game behind takes no clicks while the dialog is up.
    auto* shade = Child(root, "Shade", {0, 0}, {0, 0});
    shade->anchorMin = {0, 0};
    shade->anchorMax = {1, 1};
    shade->gameObject()->AddComponent<Image>()->color = eng::Color{0, 0, 0, 0.7f};
    auto* panel = Child(root, "Panel", {0, 0}, {640, 300});
    panel->gameObject()->AddComponent<Image>()->color = eng::Color{0.95f, 0.95f, 0.95f, 1};
    auto* text = Child(panel->gameObject(), "Message", {0, 60}, {600, 120});
    auto* t = text->gameObject()->AddComponent<Text>();
    t->text = "¿Usamos tus datos para anuncios personalizados?";
    t->fontSize = 22;
    t->color = eng::Color{0.1f, 0.1f, 0.1f, 1};
    t->alignment = TextAnchor::MiddleCenter;

    // Shared by both listeners' copies of choose, so a click on one button also disarms the other.
    auto done = std::make_shared<std::function<void(bool)>>(std::move(answer));
    eng::Handle<eng::GameObject> self(root);
    auto choose = [done, self](bool consented) {
        if (!*done) return;
        // Taken out and cleared before the call, so a second click, or a callback that leads back
        // here, finds nothing to run.
        auto fn = std::move(*done);
        *done = nullptr;
        // The root may already be gone; the answer is delivered all the same.
        if (auto* go = self.get()) eng::Destroy(go);
        fn(consented);
    };
    // The centres are at -140 and -140 + 280 = 140; with a width of 240 that leaves a gap of 40.
    int x = -140;
    for (auto [name, label, consented] : {std::tuple{"Accept", "ACEPTAR", true}, {"Decline", "RECHAZAR", false}}) {
        auto* b = Child(panel->gameObject(), name, {static_cast<float>(x), -90}, {240, 64});
        b->gameObject()->AddComponent<Image>()->color = consented ? eng::Color{0.95f, 0.6f, 0.07f, 1} : eng::Color{0.5f, 0.5f, 0.5f, 1};
        b->gameObject()->AddComponent<Button>()->onClick.AddListener([choose, c = consented] { choose(c); });
        AddLabel(b->gameObject(), label, 24);
        x += 280;
    }
}
