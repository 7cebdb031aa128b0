#pragma once
// The challenge HUD's one input: modes, the controller and the sequencer publish what the player
// should see here, and the HUD panel listens while it is enabled. Nothing is sent back.
#include "engine/core/Event.h"
#include "game/challenges/ChallengeData.h"

class ChallengeHUDEvents {
public:
    static eng::Event<bool> OnLapsMenuChanged;
    static eng::Event<bool> OnPositionsMenuChanged;
    static eng::Event<bool> OnFinalPosInfoPanelChanged;
    static eng::Event<int, int> OnLapUpdated;       ///< current lap, total laps
    static eng::Event<int, int> OnPositionUpdated;  ///< place, number of racers
    static eng::Event<int> OnFinalPositionSet;      ///< final place
    static eng::Event<float> OnTimeUpdated;         ///< seconds: time left (time trial) or race time
    static eng::Event<float> OnFinalTimeSet;        ///< seconds
    static eng::Event<ChallengeFinalType> OnFinalPanelTypeSet;

    static void SetLapsActive(bool active) { OnLapsMenuChanged.Invoke(active); }
    static void SetPositionsActive(bool active) { OnPositionsMenuChanged.Invoke(active); }
    static void SetFinalPosInfoPanelActive(bool active) { OnFinalPosInfoPanelChanged.Invoke(active); }
    static void UpdateLap(int current, int total) { OnLapUpdated.Invoke(current, total); }
    static void UpdatePosition(int current, int total) { OnPositionUpdated.Invoke(current, total); }
    static void SetFinalPosition(int position) { OnFinalPositionSet.Invoke(position); }
    static void UpdateTime(float seconds) { OnTimeUpdated.Invoke(seconds); }
    static void SetFinalTime(float seconds) { OnFinalTimeSet.Invoke(seconds); }
    static void SetFinalPanelType(ChallengeFinalType type) { OnFinalPanelTypeSet.Invoke(type); }
};
