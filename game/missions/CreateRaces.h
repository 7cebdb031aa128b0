#pragma once
// The mission creator of the riding base scene: reads the saved mission selector ints when its
// object is created. The bike spawner enables it once the bike exists; enabling does no work.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class CreateRaces : public eng::Behaviour {
public:
    int TimeTrialInt = 0;  ///< 1..6 time trial
    int RadarInt = 0;      ///< 1..5 speed trap
    int ParkourInt = 0;    ///< 1..3 parkour
    int TutorialInt = 0;
    int ChristmasMode = 0;

    static void Describe(eng::TypeBuilder<CreateRaces>& t);
    void Awake() override;
};
