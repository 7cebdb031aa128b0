/*
 * Registers the garage's display components and exposes their fields to the type registry,
 * PanelSwitch among them. The one piece of behaviour is the rider's texture swap, which reads the
 * texture lists filled in through those fields.
 */
#include "game/garage/GarageModels.h"

#include "engine/render/TextureAsset.h"

ENG_COMPONENT(GarageBike, eng::Behaviour);
ENG_COMPONENT(GarageRider, eng::Behaviour);

void GarageBike::Describe(eng::TypeBuilder<GarageBike>& t) {
    t.Field("paint", &GarageBike::paint)
        .Field("wheelPaint", &GarageBike::wheelPaint)
        .Field("neon", &GarageBike::neon)
        .Field("neonMaterial", &GarageBike::neonMaterial)
        .Field("standardLivery", &GarageBike::standardLivery);
}

void GarageRider::Describe(eng::TypeBuilder<GarageRider>& t) {
    t.Field("suit", &GarageRider::suit)
        .Field("helmet", &GarageRider::helmet)
        .Field("suitColors", &GarageRider::suitColors)
        .Field("helmetColors", &GarageRider::helmetColors)
        .Method("ApplyColor", &GarageRider::ApplyColor);
}

// A negative colour leaves both materials as they are. The two lists are checked apart because
// their lengths may differ: with 5 suits and 3 helmets, colour 4 changes the suit and leaves the
// helmet's texture alone.
void GarageRider::ApplyColor(int color) {
    if (color < 0) return;
    if (suit && color < static_cast<int>(suitColors.size()) && suitColors[color].IsSet())
        suit->SetMainTexture(eng::TextureAsset::Load(suitColors[color].path));
    if (helmet && color < static_cast<int>(helmetColors.size()) && helmetColors[color].IsSet())
        helmet->SetMainTexture(eng::TextureAsset::Load(helmetColors[color].path));
}

#include "game/garage/PanelSwitch.h"
ENG_COMPONENT(PanelSwitch, eng::Behaviour);
