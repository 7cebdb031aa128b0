/*
 * Puts short-lived bonus messages on the HUD: Spawn creates a popup from the template and hands it
 * the message and colour, and the popup's Play then schedules its own removal.
 */
#include "game/challenges/TimeBonusSpawner.h"

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"

ENG_COMPONENT(TimeBonusPopup, eng::Behaviour);
ENG_COMPONENT(TimeBonusSpawner, eng::Behaviour);

eng::Handle<TimeBonusSpawner> TimeBonusSpawner::Instance;
// Empties the handle on a static reset, so that it doesn't carry a spawner over from before.
static bool instanceReset = eng::StaticReset::Register([] { TimeBonusSpawner::Instance.reset(); });

void TimeBonusPopup::Describe(eng::TypeBuilder<TimeBonusPopup>& t) {
    t.Field("text", &TimeBonusPopup::text).Field("canvasGroup", &TimeBonusPopup::canvasGroup);
}

void TimeBonusPopup::Play(const std::string& message, const eng::Color& color) {
    if (eng::ui::RichText* label = text.get()) {
        label->text = message;
        label->color = color;
    }
    // The delay counts from this call, so popups spawned in quick succession each expire on their
    // own time.
    eng::Destroy(gameObject(), kLifetime);
}

void TimeBonusSpawner::Describe(eng::TypeBuilder<TimeBonusSpawner>& t) {
    t.Field("popupTemplate", &TimeBonusSpawner::popupTemplate).Field("spawnParent", &TimeBonusSpawner::spawnParent);
}

void TimeBonusSpawner::Awake() { Instance = this; }

void TimeBonusSpawner::Spawn(const std::string& message, const eng::Color& color) {
    eng::Template* templ = popupTemplate.get();
    eng::Transform* parent = spawnParent.get();
    if (!templ || !parent) return;
    eng::GameObject* popup = eng::Instantiate(*templ, parent);
    if (!popup) return;
    popup->transform()->SetLocalPosition({0, 150, 0});
    if (auto* p = popup->GetComponent<TimeBonusPopup>()) p->Play(message, color);
}
