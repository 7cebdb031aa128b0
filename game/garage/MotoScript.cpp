/*
 * Seeds the saved preferences with the first ownership flags and colours at creation, guarded by a
 * saved flag, from two tables indexed by bike.
 */
#include "game/garage/MotoScript.h"

#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(MotoScript, eng::Behaviour);

using eng::Prefs;

// Entry n belongs to bike n and is a palette number counted from 1: bike 0 starts with paint 7.
const std::array<int, 18>& MotoScript::FirstPaint() {
    static const std::array<int, 18> v{7, 10, 14, 6, 12, 23, 24, 2, 1, 2, 15, 3, 1, 1, 1, 3, 9, 14};
    return v;
}

const std::array<int, 18>& MotoScript::FirstRim() {
    static const std::array<int, 18> v{3, 15, 1, 2, 3, 3, 3, 2, 9, 3, 3, 3, 9, 3, 3, 3, 1, 3};
    return v;
}

void MotoScript::Describe(eng::TypeBuilder<MotoScript>& t) { t.Field("firstMotoConf", &MotoScript::firstMotoConf); }

void MotoScript::Awake() {
    firstMotoConf = Prefs::GetInt(saved::kFirstMotoConf);
    if (firstMotoConf == 0) WriteFirstDefaults();
}

void MotoScript::WriteFirstDefaults() {
    // Tested again because this method is public and can be called without Awake; a second run
    // would overwrite colours the player has saved since.
    if (Prefs::GetInt(saved::kFirstMotoConf) != 0) return;
    Prefs::SetInt(saved::Character(0), 1);
    Prefs::SetInt(saved::UnlockCar(0), 1);
    for (int n = 0; n < 18; ++n) {
        Prefs::SetInt(saved::MotoColor(n), FirstPaint()[n]);
        Prefs::SetInt(saved::MotoColorWheel(n), FirstRim()[n]);
    }
    // Last, so an interrupted first start writes the defaults again.
    Prefs::SetInt(saved::kFirstMotoConf, 1);
}
