/*
 * Copies the active car's state into plain fields once per frame, so that readers of the dashboard
 * need not know the car. Nothing is computed beyond a few conversions.
 */
#include "game/vehicles/kadrel/Kadrel_DashboardInputs.h"

#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

ENG_COMPONENT(Kadrel_DashboardInputs, eng::Behaviour);

void Kadrel_DashboardInputs::Describe(eng::TypeBuilder<Kadrel_DashboardInputs>& t) {
    using D = Kadrel_DashboardInputs;
    t.Field("RPM", &D::RPM)
        .Field("KMH", &D::KMH)
        .Field("direction", &D::direction)
        .Field("Gear", &D::Gear)
        .Field("changingGear", &D::changingGear)
        .Field("NGear", &D::NGear)
        .Field("ABS", &D::ABS)
        .Field("ESP", &D::ESP)
        .Field("Park", &D::Park)
        .Field("Headlights", &D::Headlights)
        .Field("indicators", &D::indicators);
}

void Kadrel_DashboardInputs::Update() {
    auto* car = Kadrel_SceneManager::Instance()->activeCar();
    // When the car is missing, not controllable or driven externally, the fields keep their last
    // values instead of dropping to zero.
    if (!car || !car->canControl || car->externalController) return;
    RPM = car->engineRPM;
    KMH = car->speed;
    direction = car->direction;
    Gear = static_cast<float>(car->currentGear);
    changingGear = car->changingGear;
    NGear = car->NGear;
    ABS = car->ABSAct;
    ESP = car->ESPAct;
    // The brake input is analogue: 0.05 leaves the lamp off, 0.2 lights it.
    Park = car->handbrakeInput > 0.1f;
    Headlights = car->lowBeamHeadLightsOn || car->highBeamHeadLightsOn;
    // The number follows the order of the car's indicator enum, so reordering that enum changes
    // what readers see.
    indicators = static_cast<int>(car->indicatorsOn);
}
