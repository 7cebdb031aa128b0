/*
 * Draws an interstitial as a panel built in code from engine UI objects. Install gives Show to the
 * ad class as its presenter; Show builds the canvas, shade, labels and close button, and Update
 * then runs the countdown. The button only closes the ad, and the panel removes itself once the ad
 * no longer reports that it is showing.
 */
#include "game/services/AdOverlay.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

ENG_COMPONENT(AdOverlay, eng::Behaviour);

namespace {
using namespace eng::ui;

RectTransform* Child(eng::GameObject* parent, const char* name, eng::Vector2 anchor, eng::Vector2 pos, eng::Vector2 size) {
    auto* go = eng::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}
Text* Label(eng::GameObject* parent, const std::string& text, float size, eng::Vector2 anchor, eng::Vector2 pos, eng::Vector2 box) {
    auto* t = Child(parent, "Label", anchor, pos, box)->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    // Labels ignore raycasts, so a click on the "X" reaches the button beneath it.
    t->raycastTarget = false;
    return t;
}
}  // namespace

void AdOverlay::Install() { sdk::InterstitialAd::SetPresenter([](auto ad, float seconds) { Show(std::move(ad), seconds); }); }

void AdOverlay::Show(std::shared_ptr<sdk::InterstitialAd> ad, float seconds) {
    auto* root = eng::GameObject::Create("AdOverlay");
    eng::DontDestroyOnLoad(root);
    auto* rt = root->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    root->AddComponent<Canvas>()->sortingOrder = SortingOrder;
    root->AddComponent<CanvasScaler>();
    // The whole window: the game behind takes no clicks while the ad is up.
    auto* shade = Child(root, "Shade", {0, 0}, {0, 0}, {0, 0});
    // Child pinned both anchors to the lower-left corner; moving the maximum to the opposite
    // corner stretches the zero-size shade over the parent.
    shade->anchorMax = {1, 1};
    shade->gameObject()->AddComponent<Image>()->color = eng::Color{0.08f, 0.1f, 0.14f, 1};
    Label(root, "ANUNCIO DE PRUEBA", 56, {0.5f, 0.5f}, {0, 40}, {900, 90});
    Label(root, ad ? ad->adUnitId() : "", 18, {0.5f, 0.5f}, {0, -30}, {900, 40});
    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->ad_ = ad;
    overlay->left_ = seconds;
    overlay->countdown_ = eng::Handle<Text>(Label(root, "", 30, {1, 1}, {-200, -50}, {300, 60}));
    auto* close = Child(root, "Close", {1, 1}, {-50, -50}, {70, 70});
    close->gameObject()->AddComponent<Image>()->color = eng::Color{0.35f, 0.35f, 0.38f, 1};
    // The listener holds the ad weakly, so the button does not keep it alive; a click after it is
    // gone does nothing.
    std::weak_ptr<sdk::InterstitialAd> weak = ad;
    close->gameObject()->AddComponent<Button>()->onClick.AddListener([weak] {
        if (auto a = weak.lock()) a->Close();
    });
    Label(close->gameObject(), "X", 34, {0.5f, 0.5f}, {0, 0}, {70, 70});
}

void AdOverlay::Update() {
    left_ -= eng::Time::unscaledDeltaTime();
    // Rounds up, so 4.2 seconds left reads "5" and the text goes blank at 0.
    if (auto* t = countdown_.get()) t->text = left_ > 0 ? fmt::format("{}", static_cast<int>(std::ceil(left_))) : "";
    // An overlay given no ad is removed at its first update.
    if (!ad_ || !ad_->showing()) eng::Destroy(gameObject());
}
