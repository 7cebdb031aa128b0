/*
 * Advances the saved ladder level by one and decides how the player gets there. Both buttons write
 * the prefs first and then call Finish, which either restarts the riding scene or, with noRestart
 * set, arms a short clock that Update runs before CreateRaces saves the session and loads scene 0.
 */
#include "game/missions/DesafioSelector.h"

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"
#include "game/missions/CreateRaces.h"
#include "game/missions/MissionLadder.h"
#include "game/vehicles/kadrel/Kadrel_Demo.h"

ENG_COMPONENT(DesafioSelector, eng::Behaviour);

using eng::Prefs;

void DesafioSelector::Describe(eng::TypeBuilder<DesafioSelector>& t) {
    t.Field("demo", &DesafioSelector::demo)
        .Field("level", &DesafioSelector::level)
        .Field("createScript", &DesafioSelector::createScript)
        .Field("noRestart", &DesafioSelector::noRestart)
        .Field("timer", &DesafioSelector::timer);
    t.Method("SelectDesafio", &DesafioSelector::SelectDesafio).Method("NextPruebaEnLa5", &DesafioSelector::NextPruebaEnLa5);
}

void DesafioSelector::SelectDesafio() {
    level = Prefs::GetInt(saved::kModoDesafio) + 1;
    Prefs::SetInt(saved::kModoDesafio, level);
    // Cleared before WriteLevel, so the old mission's selectors do not linger beside the new
    // level's.
    Prefs::SetInt(saved::kTimeTrialInt, 0);
    Prefs::SetInt(saved::kParkourInt, 0);
    Prefs::SetInt(saved::kRadarInt, 0);
    bool giftTaken = Prefs::GetInt(saved::kMotoDesafio1) == 1;
    if (level >= ladder::FirstLevel && level <= ladder::LastLevel && (level != ladder::GiftLevel || giftTaken)) {
        ladder::WriteLevel(level);
    } else if (level == ladder::GiftLevel || level == ladder::LastLevel + 1) {
        noRestart = true;
        if (auto* d = demo.get()) d->MostrarAnuncio();
    }
    Prefs::Save();
    Finish();
}

void DesafioSelector::NextPruebaEnLa5() {
    level = Prefs::GetInt(saved::kModoDesafio) + 1;
    Prefs::SetInt(saved::kModoDesafio, level);
    Prefs::SetInt(saved::kTimeTrialInt, 0);
    Prefs::SetInt(saved::kParkourInt, 2);
    Prefs::SetInt(saved::kRadarInt, 0);
    Prefs::SetInt(saved::kZoneMap, ladder::OffRoadScene);
    // SelectDesafio reads this key as gift taken, so from here on it treats the gift level like an
    // ordinary one.
    Prefs::SetInt(saved::kMotoDesafio1, 1);
    Prefs::SetInt(saved::UnlockCar(7), 1);
    Prefs::Save();
    Finish();
}

void DesafioSelector::Finish() {
    // A value above zero is what starts the clock in Update: from 0.1 to past EndLoadAfter (0.5)
    // takes about 0.4 s.
    if (noRestart) timer = 0.1f;
    else if (auto* d = demo.get()) d->RestartScene();
}

void DesafioSelector::Update() {
    if (timer <= 0) return;
    timer += eng::Time::deltaTime();
    if (timer > EndLoadAfter) {
        timer = 0;
        if (auto* races = createScript.get()) races->LoadScene(0);
    }
}
