#pragma once
// The map's presentation and pay-out: the intro and countdown before each run; after the finish
// the result report, the saved stars, the coin reward (once per run), the finish panel with its
// bonus spinner, and the next, retry and close buttons with their interstitial requests.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

class AdmobManagerInterstitial;
class ChallengeController;
class ChallengeData;
class FinalPanelAnimator;
class RaceSequenceController;

class ChallengeSequencer : public eng::Behaviour {
public:
    /// Asks the in-challenge controls to fade out (next and close).
    static eng::Event<> OnCollectFadeRequested;
    /// A new coin balance for the panel's counter.
    static eng::Event<int> OnCoinsUpdated;

    eng::Handle<ChallengeController> challengeController;
    eng::Handle<RaceSequenceController> raceSequenceController;  ///< found on "ChallengeCanvas" when empty
    eng::Handle<FinalPanelAnimator> finalPanelAnimator;          ///< found under "ChallengeCanvas" when empty
    bool countdownFinished = false;
    bool progressSavedThisRun = false;
    bool baseRewardGrantedThisRun = false;
    bool spinnerBonusGrantedThisRun = false;
    int coinsBeforeBaseReward = 0;
    int coinsAfterBaseReward = 0;
    bool finishAnalyticsLoggedThisRun = false;
    eng::Handle<AdmobManagerInterstitial> interstitialManager;

    static void Describe(eng::TypeBuilder<ChallengeSequencer>& t);
    /// Finds its collaborators and subscribes, at creation: the launcher begins the intro in the frame
    /// the map is created, and the first run's start must reach the sequencer.
    void Awake() override;
    void OnDestroy() override;

    // --- from the controller
    void StartChallengeSequence(const std::string& missionCode);
    void HideAllUI();
    void AbortIntroSequence();
    void PlayFinishSequence();
    bool IsCountdownFinished() const { return countdownFinished; }
    void UpdatePositionDisplay(int) {}
    void SetFinalPosition(const std::string&) {}

    // --- the finish panel's buttons and spinner
    void OnNextChallengeClicked();
    void OnRetryClicked();
    void OnCloseClicked();
    void HandleSpinnerResolved(float multiplier, int finalReward, int bonusReward);
    void HandleRewardedUnavailable();
    void HandleRewardedAttempt();

    /// Adds to the saved "coins" and writes them at once; the new balance.
    int AddCoins(int amount, bool notifyNow);
    /// The interstitial game type of a challenge: race 1, time trial 2, parkour 3, other 5; 1 without data.
    static int GameTypeFor(const ChallengeData* data);

private:
    void FindCollaborators();
    void OnRunStarted();
    void OnRunFinished();
    ChallengeData* Data() const;
    eng::Routine Intro(std::string missionCode);
    eng::Routine NextChallenge(std::shared_ptr<ChallengeData> next);
    eng::Routine Close();

    eng::Subscription started_, finished_;
    eng::Subscription spinResolved_, spinUnavailable_, spinAttempt_;
    int nextListener_ = 0, retryListener_ = 0, closeListener_ = 0;
    eng::Handle<ChallengeController> subscribedController_;
};
