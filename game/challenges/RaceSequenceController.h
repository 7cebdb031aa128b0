#pragma once
// The challenge intro on the challenge canvas: letterbox bars and a black fade, the HUD hidden,
// the chase camera on its finish view, the objective banner; then the bars go, the HUD fades back,
// 3-2-1-GO plays with its sound, and the player gets control. The sequencer starts it and waits
// for OnIntroCompleted.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "game/challenges/ChallengeIntroParts.h"

class Kadrel_Camera;

class RaceSequenceController : public eng::Behaviour {
public:
    eng::Event<> OnIntroCompleted;                    ///< the countdown is over and control is given
    eng::Handle<Kadrel_Camera> kadrelCamera;          ///< "KadrelCamera" when empty
    eng::Handle<CountdownAnimator> countdownAnimator;
    eng::Handle<eng::Behaviour> playerController;     ///< the player's input; off during the intro
    eng::Handle<UIFade> fade;
    eng::Handle<CinematicBarsAnimator> cinematicBars;
    eng::Handle<eng::GameObject> SoundCountdown;      ///< active while the countdown sound plays
    eng::Handle<eng::ui::CanvasGroup> mainCanvas;     ///< "KadrelCanvas/Main" when empty
    eng::Handle<eng::ui::CanvasGroup> mapMainCanvas;  ///< "MapCanvas/Main" when empty
    eng::Handle<eng::ui::Button> mapButton;
    eng::Handle<eng::GameObject> raceHUD;             ///< the challenge HUD; hidden during the intro
    eng::Handle<MissionIntroPanel> missionIntroPanel;
    std::string missionCode = "objetivoCarrera";
    float introDuration = 4;       ///< seconds
    float missionDuration = 4;     ///< seconds
    float countdownDuration = 4;   ///< seconds
    bool sequenceRunning = false;
    bool raceStarted = false;

    static void Describe(eng::TypeBuilder<RaceSequenceController>& t);
    void Awake() override;

    /// Starts the intro unless one runs.
    void PlayRaceIntro();
    /// Aborts and restores the HUD, the canvases, the camera and the player's control.
    void StopSequence();
    void SetPlayerControl(bool enabled);
    void FadeCanvasGroup(eng::ui::CanvasGroup* group, float alpha, float duration);
    void TestIntroSequence() { PlayRaceIntro(); }

private:
    eng::Routine Intro();
};
