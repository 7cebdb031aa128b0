/*
 * Holds the traffic density and records clearing requests: each request raises a counter and
 * overwrites the last centre and radius, and no vehicle is touched.
 */
#include "kits/traffic/TrafficManager.h"

namespace traffic {

ENG_COMPONENT(TrafficManager, eng::Behaviour);

void TrafficManager::Describe(eng::TypeBuilder<TrafficManager>& t) {
    t.Field("density", &TrafficManager::density)
        .Field("clears", &TrafficManager::clears)
        .Field("lastClearCentre", &TrafficManager::lastClearCentre)
        .Field("lastClearRadius", &TrafficManager::lastClearRadius);
    t.Method("SetDensity", &TrafficManager::SetDensity);
}

void TrafficManager::ClearTrafficInRadius(const eng::Vector3& centre, float radius) {
    ++clears;
    lastClearCentre = centre;
    lastClearRadius = radius;
}

}  // namespace traffic
