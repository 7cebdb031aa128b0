#pragma once
// The garage's customisation screen for the bike on display and the rider. For now the part the
// bike selector calls: the shown bike's index and dressing the showcase model with its saved paint
// and rim colour. The previews, purchases, vinyl, neon and rider choice come with the
// customisation work and complete this class.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "game/garage/GarageShowcase.h"

class MotoCustomization : public eng::Behaviour {
public:
    int CarInt = 0;                         ///< bike index whose customisation is shown, set by the bike selector
    eng::Handle<GarageShowcase> BikeShowcase;  ///< the bike stand
    std::vector<eng::Color> PC;             ///< paint colours 1..30 (entry 0 is colour 1)
    std::vector<eng::Color> C;              ///< rim colours 1..15

    static void Describe(eng::TypeBuilder<MotoCustomization>& t);
    void Start() override { LoadCustomizacion(); }
    /// Shows bike `CarInt` with its saved paint and rim colour.
    void LoadCustomizacion();
    void ActualizarCarInt(int num) { CarInt = num; }
    /// Saves the rider choice; the rider screen comes with the customisation work.
    void SaveCharacter() {}
};
