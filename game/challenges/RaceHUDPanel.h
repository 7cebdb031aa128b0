#pragma once
// The challenge HUD: lap counter, live place, running time and, at the end, the final place, time
// and result title, all fed by ChallengeHUDEvents while the panel is enabled.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/challenges/ChallengeData.h"

class RaceHUDPanel : public eng::Behaviour {
public:
    eng::Handle<eng::GameObject> lapsContainer;
    eng::Handle<eng::ui::Text> currentLapText, totalLapsText;
    eng::Handle<eng::GameObject> positionsContainer;
    eng::Handle<eng::ui::Text> currentPositionText, totalPositionsText;
    eng::Handle<eng::ui::Text> raceTimeText;
    eng::Handle<eng::ui::RichText> finalPositionText, finalTimeText;
    eng::Handle<eng::GameObject> finalPosInfoPanel;
    eng::Handle<eng::GameObject> finalPanelTitleRace, finalPanelTitleContrarreloj;

    static void Describe(eng::TypeBuilder<RaceHUDPanel>& t);
    /// Hides the lap and place counters until a mode shows them.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetLapsActive(bool active);
    void SetPositionsActive(bool active);
    void SetFinalPosInfoPanelActive(bool active);
    void UpdateLap(int current, int total);
    void UpdatePosition(int current, int total);
    void UpdateFinalPosition(int position);
    void UpdateRaceTime(float seconds);
    void UpdateFinalTime(float seconds);
    void UpdateFinalPanelType(ChallengeFinalType type);

    /// "MM:SS:HH" (minutes, seconds, hundredths; minutes are not wrapped into hours).
    static std::string FormatTime(float seconds);
    /// The place with its English ordinal suffix: 1st, 2nd, 3rd, anything else "th" (11th, 21th).
    static std::string Ordinal(int position);
    /// The localisation code of a result title.
    static const char* TitleCode(ChallengeFinalType type);

private:
    eng::Subscription subs_[9];
};
