#pragma once
// The dashboard value feed on the package canvas: the active player car's revs, speed, gear and
// lamps, refreshed each frame while that car exists, takes input and drives itself.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_DashboardInputs : public eng::Behaviour {
public:
    float RPM = 0;        ///< engine rpm
    float KMH = 0;        ///< speed, km/h
    int direction = 1;    ///< 1 forward, -1 reverse, 0 neutral
    float Gear = 0;       ///< current gear index (0 = first)
    bool changingGear = false;
    bool NGear = false;
    bool ABS = false, ESP = false;  ///< the aid acted in the last step
    bool Park = false;              ///< hand brake on
    bool Headlights = false;
    int indicators = 0;             ///< Off, Right, Left, All

    static void Describe(eng::TypeBuilder<Kadrel_DashboardInputs>& t);
    void Update() override;
};
