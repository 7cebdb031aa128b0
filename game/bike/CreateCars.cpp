/*
 * Reads the saved bike index in Awake, loads its template through LoadBike and instantiates it,
 * turning to FallbackBike when the saved one does not load, then enables racesScript, even when
 * neither template could be loaded.
 */
#include "game/bike/CreateCars.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "game/missions/CreateRaces.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(CreateCars, eng::Behaviour);

void CreateCars::Describe(eng::TypeBuilder<CreateCars>& t) {
    t.Field("CarSelected", &CreateCars::CarSelected).Field("motos", &CreateCars::motos).Field("racesScript", &CreateCars::racesScript);
}

std::shared_ptr<eng::Template> CreateCars::LoadBike(int index) const {
    if (index < 0 || index >= static_cast<int>(motos.size())) return nullptr;
    return motos[index].Load<eng::Template>();
}

void CreateCars::Awake() {
    CarSelected = eng::Prefs::GetInt(saved::kCarSelected, 0);
    auto bike = LoadBike(CarSelected);
    // A saved index of 0 that fails is not tried again, since FallbackBike would load the same
    // entry.
    if (!bike && CarSelected != FallbackBike) {
        eng::Log::Error("[CreateCars] La moto " + std::to_string(CarSelected) + " no se ha podido cargar. Se instancia la R3.");
        bike = LoadBike(FallbackBike);
    }
    if (bike) eng::Instantiate(*bike);  // the template's own pose, no parent
    if (auto* races = racesScript.get()) races->SetEnabled(true);
}
