#pragma once
// Turns a ChallengeData into a running challenge: behind its own loading screen, with game time
// stopped, it loads the challenge map asynchronously, builds it, switches the world scene when the
// data asks, and lets the map's controller prepare and begin its intro. It also chains one challenge
// into the next and releases a map's assets once its challenge has ended for good. It lives in the
// riding base scene, which no world switch unloads.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/content/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

class ChallengeController;
class ChallengeData;
class ChallengeSpot;
class SceneReloader;

class ChallengeLauncher : public eng::Behaviour {
public:
    static constexpr const char* HideAnimationName = "DegradadoNegativo";

    /// The registered launcher, or none.
    static eng::Handle<ChallengeLauncher> Instance;
    /// Set from the moment a challenge is ended for the next one until the next one raises
    /// ChallengeController::IsInChallenge or 10 s of real time pass; while set, ending a
    /// challenge keeps the shared course props and releases no assets.
    static bool IsTransitioningToNextChallenge();
    /// A challenge map was loaded and its assets have not been released since.
    static bool mapLoadedSinceRelease();

    eng::Handle<eng::GameObject> loadingScreenUI;     ///< shown during a launch
    eng::Handle<eng::Animator> loadingScreenAnimator; ///< plays the show animation by default, the hide state on request
    float showAnimationDuration = 0.8f;   ///< real seconds after showing the screen
    float hideAnimationDuration = 0.5f;   ///< real seconds between the hide animation and switching the screen off
    float preLoadBlackDelay = 0.1f;       ///< real seconds before the load; 0 or less: none
    float postLoadBlackDelay = 0.05f;     ///< real seconds after the world switch; 0 or less: none
    /// Real seconds a world switch may take before the launch is given up (a switch that fails or
    /// never calls back must not leave the game frozen behind the loading screen).
    float worldSwitchTimeout = 30;
    eng::Handle<SceneReloader> sceneReloader;

    static void Describe(eng::TypeBuilder<ChallengeLauncher>& t);
    /// Registers as Instance, or removes its own object when another launcher is registered.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Starts a launch; `sourceSpot` may be none; `source` is the launch source reported at the start.
    void LaunchChallenge(std::shared_ptr<ChallengeData> challengeData, ChallengeSpot* sourceSpot, const std::string& source);
    /// Ends the current challenge without releasing its assets and launches the next one.
    void LaunchChallengeAfterEndingCurrent(std::shared_ptr<ChallengeData> nextChallenge, ChallengeController* currentController);

    /// Start-of-process state: no instance, no transition, nothing loaded.
    static void ResetStaticState();

private:
    struct MapLoad {
        std::shared_ptr<eng::Template> map;
    };
    eng::Routine Launch(std::shared_ptr<ChallengeData> data, eng::Handle<ChallengeSpot> spot, std::string source,
                        bool switchWorld);
    eng::Routine LoadMap(std::shared_ptr<ChallengeData> data, std::shared_ptr<MapLoad> out);
    eng::Routine Cancel(eng::Handle<ChallengeSpot> spot, eng::Handle<eng::GameObject> map);
    eng::Routine HideLoadingScreen();
    eng::Routine NextChallenge(std::shared_ptr<ChallengeData> next, eng::Handle<ChallengeController> current);
    eng::Routine Release();
    void OnAnyChallengeFinished();

    eng::Subscription finished_;
};
