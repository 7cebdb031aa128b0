/*
 * Registers the scene components the AI driver works with and the fields they expose. The route
 * and the brake zones are plain data; IndicatorOnOff also acts, finding its driver once in Awake
 * and then copying that driver's lejos flag to its own graphic.
 */
#include "game/vehicles/kadrel/Kadrel_AIWaypoints.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/vehicles/kadrel/Kadrel_AICarController.h"

ENG_COMPONENT(Kadrel_AIWaypointsContainer, eng::Behaviour);
ENG_COMPONENT(Kadrel_AIBrakeZone, eng::Behaviour);
ENG_COMPONENT(Kadrel_AIBrakeZonesContainer, eng::Behaviour);
ENG_COMPONENT(IndicatorOnOff, eng::Behaviour);

void Kadrel_AIWaypointsContainer::Describe(eng::TypeBuilder<Kadrel_AIWaypointsContainer>& t) {
    t.Field("type", &Kadrel_AIWaypointsContainer::type)
        .Field("waypoints", &Kadrel_AIWaypointsContainer::waypoints)
        .Field("target", &Kadrel_AIWaypointsContainer::target);
}

void Kadrel_AIBrakeZone::Describe(eng::TypeBuilder<Kadrel_AIBrakeZone>& t) {
    t.Field("targetSpeed", &Kadrel_AIBrakeZone::targetSpeed);
}

void Kadrel_AIBrakeZonesContainer::Describe(eng::TypeBuilder<Kadrel_AIBrakeZonesContainer>& t) {
    t.Field("brakeZones", &Kadrel_AIBrakeZonesContainer::brakeZones);
}

void IndicatorOnOff::Describe(eng::TypeBuilder<IndicatorOnOff>& t) {
    t.Field("carAI", &IndicatorOnOff::carAI).Field("lowerUpdate", &IndicatorOnOff::lowerUpdate);
}

void IndicatorOnOff::Awake() {
    // The search runs only here; if it finds nothing and carAI is empty, Update leaves the graphic
    // as it is.
    if (auto* go = eng::GameObject::Find("CarAI2")) carAI = go->GetComponent<Kadrel_AICarController>();
}

void IndicatorOnOff::Update() {
    lowerUpdate += eng::Time::deltaTime();
    // Limits the work to about once a second, so the sign can lag behind the flag by that much.
    if (lowerUpdate <= 1) return;
    lowerUpdate = 0;
    auto* ai = carAI.get();
    auto* image = GetComponent<eng::ui::Graphic>();
    // Only the graphic is switched, not its object, so this Update keeps running and can show the
    // sign again.
    if (ai && image) image->SetEnabled(ai->lejos);
}
