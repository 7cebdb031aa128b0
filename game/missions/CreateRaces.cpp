/*
 * Turns the saved mission choice into live mission objects when the riding scene starts. Awake
 * reads the selector ints, a lookup maps a nonzero int to one of the template slots, and Create
 * instantiates that slot's template or logs why it cannot. The selectors are handled
 * independently, so two nonzero ints create two missions. LoadScene stands apart from this: it
 * saves the ride's totals and then leaves the scene.
 */
#include "game/missions/CreateRaces.h"

#include <fmt/format.h>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"
#include "game/missions/GhostPlayer.h"
#include "game/missions/MissionLadder.h"
#include "game/world/SceneLoader.h"

ENG_COMPONENT(CreateRaces, eng::Behaviour);

void CreateRaces::Describe(eng::TypeBuilder<CreateRaces>& t) {
    t.Field("distanceS", &CreateRaces::distanceS)
        .Field("RaceInt", &CreateRaces::RaceInt)
        .Field("RadarInt", &CreateRaces::RadarInt)
        .Field("ParkourInt", &CreateRaces::ParkourInt)
        .Field("TutorialInt", &CreateRaces::TutorialInt)
        .Field("ChristmasMode", &CreateRaces::ChristmasMode)
        .Field("Race1", &CreateRaces::Race1)
        .Field("Race2", &CreateRaces::Race2)
        .Field("Race3", &CreateRaces::Race3)
        .Field("Race4", &CreateRaces::Race4)
        .Field("Race5", &CreateRaces::Race5)
        .Field("Race6", &CreateRaces::Race6)
        .Field("RadarChallenge1", &CreateRaces::RadarChallenge1)
        .Field("RadarChallenge2", &CreateRaces::RadarChallenge2)
        .Field("RadarChallenge3", &CreateRaces::RadarChallenge3)
        .Field("RadarChallenge4", &CreateRaces::RadarChallenge4)
        .Field("RadarChallenge5", &CreateRaces::RadarChallenge5)
        .Field("Parkour1", &CreateRaces::Parkour1)
        .Field("Parkour2", &CreateRaces::Parkour2)
        .Field("Parkour3", &CreateRaces::Parkour3)
        .Field("DirectionArrow", &CreateRaces::DirectionArrow);
    t.Method("LoadScene", &CreateRaces::LoadScene);
}

const CreateRaces::Slot* CreateRaces::TimeTrialSlot(int n) const {
    const Slot* slots[] = {&Race1, &Race2, &Race3, &Race4, &Race5, &Race6};
    // The range test comes first, so the array is not indexed with n outside 1..6:
    // TimeTrialSlot(6) gives &Race6 through slots[5], TimeTrialSlot(7) gives null. A slot in range
    // is returned even when it holds no template; Create checks for that.
    return n >= 1 && n <= TimeTrials ? slots[n - 1] : nullptr;
}

const CreateRaces::Slot* CreateRaces::SpeedTrapSlot(int n) const {
    const Slot* slots[] = {&RadarChallenge1, &RadarChallenge2, &RadarChallenge3, &RadarChallenge4, &RadarChallenge5};
    return n >= 1 && n <= SpeedTraps ? slots[n - 1] : nullptr;
}

const CreateRaces::Slot* CreateRaces::ParkourSlot(int n) const {
    const Slot* slots[] = {&Parkour1, &Parkour2, &Parkour3};
    return n >= 1 && n <= Parkours ? slots[n - 1] : nullptr;
}

void CreateRaces::Awake() {
    // Has to stay ahead of the reads below, so that selector values it may write are the ones
    // picked up here.
    ladder::StartChosenLevel();
    RaceInt = eng::Prefs::GetInt(saved::kTimeTrialInt);
    RadarInt = eng::Prefs::GetInt(saved::kRadarInt);
    ParkourInt = eng::Prefs::GetInt(saved::kParkourInt);
    TutorialInt = eng::Prefs::GetInt(saved::kTutorialInt);
    ChristmasMode = eng::Prefs::GetInt(saved::kChristmasMode);
    // Zero means not chosen and is skipped silently; a nonzero value outside the range, negatives
    // included, reaches Create as a null slot and is logged.
    if (RaceInt != 0) Create(TimeTrialSlot(RaceInt), "Race", RaceInt);
    if (RadarInt != 0) Create(SpeedTrapSlot(RadarInt), "RadarChallenge", RadarInt);
    if (ParkourInt != 0) Create(ParkourSlot(ParkourInt), "Parkour", ParkourInt);
}

void CreateRaces::Create(const Slot* slot, const char* family, int n) {
    if (!slot) {
        eng::Log::Warning(fmt::format("CreateRaces: there is no mission {}{}; nothing is created", family, n), gameObject());
        return;
    }
    if (!slot->get()) {
        eng::Log::Error(fmt::format("CreateRaces: the template slot {}{} is empty; no mission is created", family, n),
                        gameObject());
        return;
    }
    eng::Instantiate(*slot->get());  // at the pose stored in the template
}

void CreateRaces::LoadScene(int numScene) {
    if (SceneLoader::IsLoading) return;
    // GhostPlayer keeps the totals in memory between saves, so they are written before the load
    // begins; without a linked GhostPlayer the load goes ahead unsaved.
    if (auto* ghost = distanceS.get()) ghost->SaveDistance();
    SceneLoader::Load(numScene);
}
