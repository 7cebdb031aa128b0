#pragma once
// The road traffic's manager as the game sees it: a density setting and the clearing of traffic
// near a point. The traffic itself is not simulated yet; the manager keeps what it was told.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"

namespace traffic {

class TrafficManager : public eng::Behaviour {
public:
    int density = 20;              ///< vehicles the traffic keeps around the player
    int clears = 0;                ///< clearing requests so far
    eng::Vector3 lastClearCentre;  ///< centre of the last clearing
    float lastClearRadius = 0;     ///< metres, radius of the last clearing

    static void Describe(eng::TypeBuilder<TrafficManager>& t);
    void SetDensity(int vehicles) { density = vehicles; }
    /// Removes the traffic within `radius` metres of `centre`.
    void ClearTrafficInRadius(const eng::Vector3& centre, float radius);
};

}  // namespace traffic
