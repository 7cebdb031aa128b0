/*
 * Presents a challenge run and pays out its result. StartChallengeSequence plays the intro and
 * then tells the controller that the countdown is over. The controller's started event clears the
 * once-per-run flags, and its finished event leads to PlayFinishSequence, which reports, saves
 * stars, pays coins and opens the panel. The panel's buttons and spinner call back into the
 * handlers here. Next and close run as routines that wait for a fade and a map transition before
 * they hand over to the launcher or the controller.
 */
#include "game/challenges/ChallengeSequencer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/challenges/ChallengeAnalytics.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeHUDEvents.h"
#include "game/challenges/ChallengeLauncher.h"
#include "game/challenges/ChallengeProgressManager.h"
#include "game/challenges/ContrarelojChallengeMode.h"
#include "game/challenges/FinalPanelAnimator.h"
#include "game/challenges/RaceSequenceController.h"
#include "game/garage/SavedKeys.h"
#include "game/services/AdmobManagerInterstitial.h"

ENG_COMPONENT(ChallengeSequencer, eng::Behaviour);

eng::Event<> ChallengeSequencer::OnCollectFadeRequested;
eng::Event<int> ChallengeSequencer::OnCoinsUpdated;

void ChallengeSequencer::Describe(eng::TypeBuilder<ChallengeSequencer>& t) {
    t.Field("challengeController", &ChallengeSequencer::challengeController)
        .Field("raceSequenceController", &ChallengeSequencer::raceSequenceController)
        .Field("finalPanelAnimator", &ChallengeSequencer::finalPanelAnimator)
        .Field("countdownFinished", &ChallengeSequencer::countdownFinished)
        .Field("progressSavedThisRun", &ChallengeSequencer::progressSavedThisRun)
        .Field("baseRewardGrantedThisRun", &ChallengeSequencer::baseRewardGrantedThisRun)
        .Field("spinnerBonusGrantedThisRun", &ChallengeSequencer::spinnerBonusGrantedThisRun)
        .Field("coinsBeforeBaseReward", &ChallengeSequencer::coinsBeforeBaseReward)
        .Field("coinsAfterBaseReward", &ChallengeSequencer::coinsAfterBaseReward)
        .Field("finishAnalyticsLoggedThisRun", &ChallengeSequencer::finishAnalyticsLoggedThisRun);
    t.Method("OnNextChallengeClicked", &ChallengeSequencer::OnNextChallengeClicked)
        .Method("OnRetryClicked", &ChallengeSequencer::OnRetryClicked)
        .Method("OnCloseClicked", &ChallengeSequencer::OnCloseClicked)
        .Method("PlayFinishSequence", &ChallengeSequencer::PlayFinishSequence)
        .Method("HandleRewardedUnavailable", &ChallengeSequencer::HandleRewardedUnavailable)
        .Method("HandleRewardedAttempt", &ChallengeSequencer::HandleRewardedAttempt);
}

// Asks the controller anew on each call, so a handler sees the challenge that is active at that
// moment. The result is null without a controller, and callers that need the data test for it.
ChallengeData* ChallengeSequencer::Data() const {
    ChallengeController* c = challengeController.get();
    return c ? c->GetActiveChallengeData() : nullptr;
}

void ChallengeSequencer::Awake() { FindCollaborators(); }

void ChallengeSequencer::FindCollaborators() {
    if (eng::GameObject* canvas = eng::GameObject::Find("ChallengeCanvas")) {
        // A link that is already set is kept, and the search fills only an empty handle.
        if (!raceSequenceController) raceSequenceController = canvas->GetComponent<RaceSequenceController>();
        if (!finalPanelAnimator) finalPanelAnimator = canvas->GetComponentInChildren<FinalPanelAnimator>(true);
    }
    if (FinalPanelAnimator* panel = finalPanelAnimator.get()) {
        // The listener ids are kept because OnDestroy needs them to take these lambdas off again.
        // They capture this and must not be called after the sequencer is gone.
        if (auto* b = panel->nextChallengeButton.get()) nextListener_ = b->onClick.AddListener([this] { OnNextChallengeClicked(); });
        if (auto* b = panel->retryButton.get()) retryListener_ = b->onClick.AddListener([this] { OnRetryClicked(); });
        if (auto* b = panel->closeButton.get()) closeListener_ = b->onClick.AddListener([this] { OnCloseClicked(); });
        if (RewardSpinnerUI* s = panel->spinnerUI.get()) {
            spinResolved_ = s->OnSpinResolved.Subscribe([this](float m, int r, int b) { HandleSpinnerResolved(m, r, b); });
            spinUnavailable_ = s->OnRewardedUnavailable.Subscribe([this] { HandleRewardedUnavailable(); });
            spinAttempt_ = s->OnRewardedAttempt.Subscribe([this] { HandleRewardedAttempt(); });
        }
    }
    if (ChallengeController* c = challengeController.get()) {
        started_ = c->OnChallengeStarted.Subscribe([this] { OnRunStarted(); });
        finished_ = c->OnChallengeFinished.Subscribe([this] { OnRunFinished(); });
        // Remembers which controller holds the subscriptions. challengeController is a public
        // field and may point to another one by the time OnDestroy runs.
        subscribedController_ = c;
    }
    // Looked up once. The uses below test the handle, so a run also works without an interstitial
    // manager.
    interstitialManager = eng::GameObject::FindObjectOfType<AdmobManagerInterstitial>(true);
}

void ChallengeSequencer::OnDestroy() {
    // The panel, its buttons, the spinner or the controller may be gone before the sequencer, so
    // each handle is tested before anything is removed from it.
    if (FinalPanelAnimator* panel = finalPanelAnimator.get()) {
        if (auto* b = panel->nextChallengeButton.get()) b->onClick.RemoveListener(nextListener_);
        if (auto* b = panel->retryButton.get()) b->onClick.RemoveListener(retryListener_);
        if (auto* b = panel->closeButton.get()) b->onClick.RemoveListener(closeListener_);
        if (RewardSpinnerUI* s = panel->spinnerUI.get()) {
            s->OnSpinResolved -= spinResolved_;
            s->OnRewardedUnavailable -= spinUnavailable_;
            s->OnRewardedAttempt -= spinAttempt_;
        }
    }
    if (ChallengeController* c = subscribedController_.get()) {
        c->OnChallengeStarted -= started_;
        c->OnChallengeFinished -= finished_;
    }
}

// --- intro

void ChallengeSequencer::StartChallengeSequence(const std::string& missionCode) {
    // Stops an earlier intro first, so two of them cannot both wait for completion and report a
    // finished countdown to the controller.
    AbortIntroSequence();
    StartRoutine(Intro(missionCode));
}

void ChallengeSequencer::AbortIntroSequence() {
    // This also drops a next or close routine that is still waiting, not just the intro. The intro
    // controller has a sequence of its own, which is stopped separately.
    StopAllRoutines();
    if (RaceSequenceController* intro = raceSequenceController.get()) intro->StopSequence();
    countdownFinished = false;
}

void ChallengeSequencer::HideAllUI() {
    AbortIntroSequence();
    if (FinalPanelAnimator* panel = finalPanelAnimator.get()) panel->HideInstant();
}

// The mission code is taken by value because the routine outlives the call that starts it, and a
// reference could dangle after the first wait.
eng::Routine ChallengeSequencer::Intro(std::string missionCode) {
    if (RaceSequenceController* intro = raceSequenceController.get()) {
        if (!missionCode.empty()) intro->missionCode = missionCode;
        // The flag is shared by the event callback and the wait, so it stays valid for whichever
        // of them lives longer.
        auto done = std::make_shared<bool>(false);
        // Subscribing comes before PlayRaceIntro, so an intro that completes at once is noticed
        // too.
        eng::Subscription s = intro->OnIntroCompleted.Subscribe([done] { *done = true; });
        // The raw pointer must not be used after the wait, since the object may be destroyed
        // meanwhile. The handle is asked again instead.
        eng::Handle<RaceSequenceController> held = intro;
        intro->PlayRaceIntro();
        // A named wait: the compiler mishandles a capturing temporary in a co_await expression.
        eng::WaitUntil finished{[done] { return *done; }};
        co_await finished;
        if (RaceSequenceController* i = held.get()) i->OnIntroCompleted -= s;
    }
    // Set before the controller is told, so IsCountdownFinished already answers true inside
    // OnCountdownFinished. Without an intro controller the routine comes here straight away.
    countdownFinished = true;
    if (ChallengeController* c = challengeController.get()) c->OnCountdownFinished();
}

// --- a run

int ChallengeSequencer::GameTypeFor(const ChallengeData* data) {
    if (!data || !data->typeSettings) return 1;
    switch (data->typeSettings->challengeType) {
        case ChallengeType::Race: return 1;
        case ChallengeType::Contrareloj: return 2;
        case ChallengeType::Parkour: return 3;
    }
    return 5;
}

void ChallengeSequencer::OnRunStarted() {
    eng::Log::Info("ChallengeSequencer: Challenge started");
    // Clearing all four flags lets the next finish report, save and pay again. The two coin
    // amounts keep their old values until the next base reward overwrites them.
    finishAnalyticsLoggedThisRun = progressSavedThisRun = baseRewardGrantedThisRun = spinnerBonusGrantedThisRun = false;
    if (AdmobManagerInterstitial* ads = interstitialManager.get()) {
        ads->NotifyChallengeStarted();
        ads->TypeGame(GameTypeFor(Data()));
    }
}

void ChallengeSequencer::OnRunFinished() {
    eng::Log::Info("ChallengeSequencer: Challenge finished");
    PlayFinishSequence();
    if (AdmobManagerInterstitial* ads = interstitialManager.get()) ads->NotifyChallengeFinished();
}

// Reads the saved balance afresh, so coins written elsewhere in the meantime are counted. With 100
// saved and an amount of 50 it writes and returns 150. Callers pass false for notifyNow when the
// panel animates the counter itself.
int ChallengeSequencer::AddCoins(int amount, bool notifyNow) {
    const int balance = eng::Prefs::GetInt(saved::kCoins, 0) + amount;
    eng::Prefs::SetInt(saved::kCoins, balance);
    eng::Prefs::Save();
    if (notifyNow) OnCoinsUpdated.Invoke(balance);
    return balance;
}

// May be called more than once in a run. The flags hold the report, the stars and the base reward
// to one time each, while the panel is set up and played on each call.
void ChallengeSequencer::PlayFinishSequence() {
    ChallengeController* c = challengeController.get();
    BaseChallengeMode* mode = c ? c->challengeMode.get() : nullptr;
    // The cast gives null for a null mode as well, so a missing controller is treated like any
    // mode other than the time trial: Parkour title, and stars shown on the panel.
    auto* trial = dynamic_cast<ContrarelojChallengeMode*>(mode);
    // 1. the result title (the race mode comes with the race)
    ChallengeHUDEvents::SetFinalPanelType(trial ? (trial->WasWon() ? ChallengeFinalType::ContrarrelojWin
                                                                   : ChallengeFinalType::ContrarrelojLose)
                                                : ChallengeFinalType::Parkour);
    // 2. the result
    const int stars = c ? c->GetEarnedStars() : 0;
    const int reward = c ? c->GetRewardAmount() : 0;
    // This fits the time trial too, whose mode sets one star for a win and none for a loss.
    const bool failed = stars <= 0;
    ChallengeData* data = Data();
    // 3. the report, once per run
    if (!finishAnalyticsLoggedThisRun) {
        ChallengeAnalytics::LogChallengeFinish(data, failed ? "fail" : "win", stars, reward, c ? c->GetFinalPosition() : -1);
        finishAnalyticsLoggedThisRun = true;
    }
    // 4. the stars, once per run
    ChallengeProgressManager* progress = ChallengeProgressManager::Instance.get();
    // The flag is set only after a real save. If the data or the manager is absent now, a later
    // call in the same run can still store the stars.
    if (!progressSavedThisRun && data && progress) {
        progress->SaveStars(data, stars);
        progressSavedThisRun = true;
    }
    // 5. the base reward, once per run (failed runs are paid too)
    if (!baseRewardGrantedThisRun) {
        // Both balances are kept as members, so a repeated call shows the same count without
        // paying again. With 200 coins and a reward of 50 the panel counts from 200 to 250.
        coinsBeforeBaseReward = eng::Prefs::GetInt(saved::kCoins, 0);
        coinsAfterBaseReward = AddCoins(reward, false);
        ChallengeAnalytics::LogEarnChallengeCoins(data, reward, "base_reward");
        baseRewardGrantedThisRun = true;
        eng::Log::InfoF("ChallengeSequencer: Base reward granted = {}", reward);
    }
    // 6. the panel
    FinalPanelAnimator* panel = finalPanelAnimator.get();
    if (!panel) return;
    // Next needs a won run, progression mode and a following level in the list.
    const bool showNext = !failed && data && progress && progress->UseProgressionMode() && progress->HasNextChallenge(data);
    // Three stars leave nothing to improve and hide retry, and zero stars show it. With one or two
    // stars retry is shown except in the time trial, where one star is already the full result.
    const bool showRetry = stars >= 3 ? false : stars <= 0 ? true : !trial;
    panel->ConfigureButtons(showNext, showRetry, true);
    panel->ConfigureReward(reward, stars > 0);
    panel->earnedStars = stars;
    panel->showStars = !trial;
    // The counter is put on the old balance before the panel plays, so the coin animation after it
    // has the right place to start from.
    panel->SetCoinsVisualValue(coinsBeforeBaseReward);
    panel->Play();
    panel->PlayBaseRewardCoinsTo(coinsAfterBaseReward);
}

// --- spinner

void ChallengeSequencer::HandleSpinnerResolved(float multiplier, int, int bonusReward) {
    // A result without a bonus, or a second one in the same run, pays nothing and is not logged.
    if (bonusReward <= 0 || spinnerBonusGrantedThisRun) return;
    ChallengeData* data = Data();
    ChallengeAnalytics::LogSpinnerResult(data, true, true, multiplier, bonusReward);
    const int balance = AddCoins(bonusReward, false);
    // The panel animates up to the new balance. Without a panel the event has to carry it, which
    // is why AddCoins was told not to notify.
    if (FinalPanelAnimator* panel = finalPanelAnimator.get()) panel->PlaySpinnerBonusCoinsTo(balance);
    else OnCoinsUpdated.Invoke(balance);
    ChallengeAnalytics::LogEarnChallengeCoins(data, bonusReward, "spinner_bonus");
    spinnerBonusGrantedThisRun = true;
    eng::Log::InfoF("ChallengeSequencer: Spinner bonus granted = {} (x{})", bonusReward, multiplier);
}

// spinnerBonusGrantedThisRun stays as it is, so a later spin in the same run can still pay its
// bonus.
void ChallengeSequencer::HandleRewardedUnavailable() {
    eng::Log::Info("ChallengeSequencer: Rewarded ad not available.");
    ChallengeAnalytics::LogSpinnerResult(Data(), false, false, 0, 0);
    if (FinalPanelAnimator* panel = finalPanelAnimator.get()) panel->ShowRewardedUnavailableMessage();
}

void ChallengeSequencer::HandleRewardedAttempt() { ChallengeAnalytics::LogSpinnerAttempt(Data()); }

// --- buttons

void ChallengeSequencer::OnNextChallengeClicked() {
    ChallengeData* data = Data();
    ChallengeProgressManager* progress = ChallengeProgressManager::Instance.get();
    if (!data || !progress) return;
    auto next = progress->GetNextChallenge(data);
    if (!next) return;
    ChallengeAnalytics::LogChallengeNext(data, next.get());
    StartRoutine(NextChallenge(next));
    if (AdmobManagerInterstitial* ads = interstitialManager.get()) ads->TryShowChallengeFinalInterstitial();
}

// Holding the next level by shared pointer keeps it alive through the waits, even if the list lets
// go of it.
eng::Routine ChallengeSequencer::NextChallenge(std::shared_ptr<ChallengeData> next) {
    OnCollectFadeRequested.Invoke();
    // Gives the controls 0.15 seconds to fade before the transition begins.
    co_await eng::WaitForSeconds{0.15f};
    if (FinalPanelAnimator* panel = finalPanelAnimator.get()) {
        auto done = std::make_shared<bool>(false);
        panel->PlayMapTransition([done] { *done = true; });
        // A named wait: the compiler mishandles a capturing temporary in a co_await expression.
        eng::WaitUntil finished{[done] { return *done; }};
        co_await finished;
    }
    // The launcher and the controller are looked up after the waits, because either may have gone
    // while the transition played. The launcher also receives the current controller, whose
    // challenge has to end first.
    if (ChallengeLauncher* launcher = ChallengeLauncher::Instance.get())
        launcher->LaunchChallengeAfterEndingCurrent(next, challengeController.get());
}

void ChallengeSequencer::OnRetryClicked() {
    ChallengeAnalytics::LogChallengeRetry(Data());
    // Retry has no transition: the panel goes at once and the controller restarts. The
    // once-per-run flags are cleared by the controller's started event, not here.
    if (FinalPanelAnimator* panel = finalPanelAnimator.get()) panel->HideInstant();
    if (ChallengeController* c = challengeController.get()) c->RestartChallenge();
    if (AdmobManagerInterstitial* ads = interstitialManager.get()) ads->TryShowChallengeRetryInterstitial();
}

void ChallengeSequencer::OnCloseClicked() {
    // Logged before the close routine ends the challenge, while the controller can still name the
    // active data.
    ChallengeAnalytics::LogChallengeExit(Data());
    StartRoutine(Close());
    if (AdmobManagerInterstitial* ads = interstitialManager.get()) ads->TryShowChallengeFinalInterstitial();
}

eng::Routine ChallengeSequencer::Close() {
    OnCollectFadeRequested.Invoke();
    co_await eng::WaitForSeconds{0.15f};
    if (FinalPanelAnimator* panel = finalPanelAnimator.get()) {
        auto done = std::make_shared<bool>(false);
        panel->PlayMapTransition([done] { *done = true; });
        // A named wait: the compiler mishandles a capturing temporary in a co_await expression.
        eng::WaitUntil finished{[done] { return *done; }};
        co_await finished;
    }
    // The controller is asked for again after the waits, and if it has gone there is nothing left
    // to end.
    if (ChallengeController* c = challengeController.get()) {
        c->RestoreTraffic();
        c->EndChallenge();
    }
}
