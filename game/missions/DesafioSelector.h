#pragma once
// One step of the ten-level challenge ladder, taken from a mission's finish panel: the next level
// by a scene restart, the level-5 gift and then level 6, or the end of the ladder (boot scene).
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class CreateRaces;
class Kadrel_Demo;

class DesafioSelector : public eng::Behaviour {
public:
    static constexpr float EndLoadAfter = 0.5f;  ///< clock value past which the ladder's end loads the boot scene

    eng::Handle<Kadrel_Demo> demo;        ///< restarts the riding scene into the next level
    int level = 0;                        ///< ladder level being entered
    eng::Handle<CreateRaces> createScript;  ///< saves the session and loads the boot scene
    bool noRestart = false;               ///< end in the boot scene instead of a restart
    float timer = 0;                      ///< delayed-load clock, 0 when idle

    static void Describe(eng::TypeBuilder<DesafioSelector>& t);
    void Update() override;

    /// The ladder's continue button: enters the next level.
    void SelectDesafio();
    /// The level-5 gift button: owns bike 7 and enters level 6 as parkour 2.
    void NextPruebaEnLa5();

private:
    void Finish();
};
