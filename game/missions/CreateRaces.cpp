#include "game/missions/CreateRaces.h"

#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(CreateRaces, eng::Behaviour);

void CreateRaces::Describe(eng::TypeBuilder<CreateRaces>& t) {
    t.Field("TimeTrialInt", &CreateRaces::TimeTrialInt)
        .Field("RadarInt", &CreateRaces::RadarInt)
        .Field("ParkourInt", &CreateRaces::ParkourInt)
        .Field("TutorialInt", &CreateRaces::TutorialInt)
        .Field("ChristmasMode", &CreateRaces::ChristmasMode);
}

void CreateRaces::Awake() {
    // The mission templates these choose come with the missions themselves.
    TimeTrialInt = eng::Prefs::GetInt(saved::kTimeTrialInt);
    RadarInt = eng::Prefs::GetInt(saved::kRadarInt);
    ParkourInt = eng::Prefs::GetInt(saved::kParkourInt);
    TutorialInt = eng::Prefs::GetInt(saved::kTutorialInt);
    ChristmasMode = eng::Prefs::GetInt(saved::kChristmasMode);
}
