#pragma once
// The time trial's bonus popup ("+15s") and the spawner that puts one on the HUD.
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/ContentFields.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/ui/Graphic.h"

class TimeBonusPopup : public eng::Behaviour {
public:
    eng::Handle<eng::ui::RichText> text;
    eng::Handle<eng::Behaviour> canvasGroup;

    static void Describe(eng::TypeBuilder<TimeBonusPopup>& t);
    /// Shows the message in the colour, then removes the popup (it lives 1.1 s of game time).
    void Play(const std::string& message, const eng::Color& color);
    static constexpr float kLifetime = 1.1f;
};

class TimeBonusSpawner : public eng::Behaviour {
public:
    /// The last spawner created.
    static eng::Handle<TimeBonusSpawner> Instance;
    eng::AssetRef<eng::Template> popupTemplate;  ///< a template with a TimeBonusPopup on its root
    eng::Handle<eng::Transform> spawnParent;

    static void Describe(eng::TypeBuilder<TimeBonusSpawner>& t);
    void Awake() override;
    /// One popup under spawnParent at local (0, 150, 0); nothing without a template or a parent.
    void Spawn(const std::string& message, const eng::Color& color);
};
