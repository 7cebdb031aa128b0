#pragma once
// What the AI driver reads from the scene: the route (`Kadrel_AIWaypointsContainer`), brake zones
// (`Kadrel_AIBrakeZone`, a trigger with its target speed) with their container, and
// `IndicatorOnOff`, the HUD sign that shows while the guide car's player is too far.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_AICarController;

class Kadrel_AIWaypointsContainer : public eng::Behaviour {
public:
    enum class Type { FollowWaypoints = 0, ChaseThisObject = 1 };
    Type type = Type::FollowWaypoints;              ///< not read by the driver
    std::vector<eng::Handle<eng::Transform>> waypoints;  ///< the route, in order
    eng::Handle<eng::Transform> target;             ///< not read by the driver

    static void Describe(eng::TypeBuilder<Kadrel_AIWaypointsContainer>& t);
};

class Kadrel_AIBrakeZone : public eng::Behaviour {
public:
    float targetSpeed = 50;  ///< km/h
    static void Describe(eng::TypeBuilder<Kadrel_AIBrakeZone>& t);
};

class Kadrel_AIBrakeZonesContainer : public eng::Behaviour {
public:
    std::vector<eng::Handle<eng::Transform>> brakeZones;
    static void Describe(eng::TypeBuilder<Kadrel_AIBrakeZonesContainer>& t);
};

class IndicatorOnOff : public eng::Behaviour {
public:
    eng::Handle<Kadrel_AICarController> carAI;
    float lowerUpdate = 0;

    static void Describe(eng::TypeBuilder<IndicatorOnOff>& t);
    void Awake() override;
    void Update() override;
};

template <> struct eng::EnumNames<Kadrel_AIWaypointsContainer::Type> {
    static constexpr std::array names{"FollowWaypoints", "ChaseThisObject"};
};
