#include "game/missions/CreateRaces.h"

#include "engine/prefs/Prefs.h"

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
    TimeTrialInt = eng::Prefs::GetInt("TimeTrialInt");
    RadarInt = eng::Prefs::GetInt("RadarInt");
    ParkourInt = eng::Prefs::GetInt("ParkourInt");
    TutorialInt = eng::Prefs::GetInt("TutorialInt");
    ChristmasMode = eng::Prefs::GetInt("ChristmasMode");
}
