#pragma once
// The customisation's first-run defaults: rider 0 and bike 0 owned and a first paint and rim
// colour for every bike, written once per install.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class MotoScript : public eng::Behaviour {
public:
    int firstMotoConf = 0;  ///< copy of the saved flag

    /// First paint (1..30) and rim colour (1..15) of bikes 0..17.
    static const std::array<int, 18>& FirstPaint();
    static const std::array<int, 18>& FirstRim();

    static void Describe(eng::TypeBuilder<MotoScript>& t);
    /// At creation: writes the defaults unless "firstMotoConf" is already 1.
    void Awake() override;
    /// The defaults themselves, "firstMotoConf" = 1 last; nothing when it already is.
    static void WriteFirstDefaults();
};
