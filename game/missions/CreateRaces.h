#pragma once
// The mission creator of the riding base scene: when its object is created it reads the saved
// mission selector ints and creates the chosen missions from their templates. The bike spawner
// enables it once the bike exists; enabling does no work.
#include <string>

#include "engine/content/ContentFields.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

class GhostPlayer;

class CreateRaces : public eng::Behaviour {
public:
    using Slot = eng::AssetRef<eng::Template>;
    static constexpr int TimeTrials = 6, SpeedTraps = 5, Parkours = 3;

    eng::Handle<GhostPlayer> distanceS;  ///< saves the session before a plain load
    int RaceInt = 0;       ///< saved "TimeTrialInt": 1..6 time trial
    int RadarInt = 0;      ///< 1..5 speed trap
    int ParkourInt = 0;    ///< 1..3 parkour
    int TutorialInt = 0;   ///< read, no effect here
    int ChristmasMode = 0; ///< read, no effect here
    Slot Race1, Race2, Race3, Race4, Race5, Race6;
    Slot RadarChallenge1, RadarChallenge2, RadarChallenge3, RadarChallenge4, RadarChallenge5;
    Slot Parkour1, Parkour2, Parkour3;
    eng::Handle<eng::GameObject> DirectionArrow;  ///< kept for the scene

    static void Describe(eng::TypeBuilder<CreateRaces>& t);
    /// Creates the missions the saved keys choose, each at its template's own pose.
    void Awake() override;

    /// Loads scene `numScene` alone after saving the session; ignored while a load runs.
    void LoadScene(int numScene);

    /// The template slot of time trial, speed trap or parkour `n` (1-based); none outside the range.
    const Slot* TimeTrialSlot(int n) const;
    const Slot* SpeedTrapSlot(int n) const;
    const Slot* ParkourSlot(int n) const;

private:
    void Create(const Slot* slot, const char* family, int n);
};
