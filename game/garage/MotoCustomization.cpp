/*
 * Dresses the garage's showcase model from saved choices: the bike index picks the model on the
 * stand, and the two colour numbers saved for that index tint its paint and rim materials. Start
 * does this once; ActualizarCarInt just stores an index, so a caller has to follow it with
 * LoadCustomizacion to change what is shown.
 */
#include "game/garage/MotoCustomization.h"

#include "engine/prefs/Prefs.h"
#include "game/garage/GarageModels.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(MotoCustomization, eng::Behaviour);

void MotoCustomization::Describe(eng::TypeBuilder<MotoCustomization>& t) {
    t.Field("CarInt", &MotoCustomization::CarInt)
        .Field("BikeShowcase", &MotoCustomization::BikeShowcase)
        .Field("PC", &MotoCustomization::PC)
        .Field("C", &MotoCustomization::C)
        .Method("LoadCustomizacion", &MotoCustomization::LoadCustomizacion)
        .Method("ActualizarCarInt", &MotoCustomization::ActualizarCarInt);
}

void MotoCustomization::LoadCustomizacion() {
    auto* showcase = BikeShowcase.get();
    if (!showcase) return;
    auto* model = showcase->Show(CarInt);
    auto* bike = model ? model->GetComponentInChildren<GarageBike>(true) : nullptr;
    if (!bike) return;
    // Saved numbers count from 1 and the palette from 0, so number 7 takes palette[6]; 0 or a
    // number past the palette leaves the material's colour as it was.
    auto apply = [](const std::shared_ptr<eng::Material>& m, const std::vector<eng::Color>& palette, int number) {
        if (m && number >= 1 && number <= static_cast<int>(palette.size())) m->SetColor("_Color", palette[number - 1]);
    };
    apply(bike->paint, PC, eng::Prefs::GetInt(saved::MotoColor(CarInt)));
    apply(bike->wheelPaint, C, eng::Prefs::GetInt(saved::MotoColorWheel(CarInt)));
}
