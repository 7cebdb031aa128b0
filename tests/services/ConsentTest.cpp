/*
 * Runs the consent flow in simulated time and counts what it does: update requests, forms shown
 * and results reported to AdsConsent. The flow waits for the privacy notice, asks for an update,
 * shows a form if one is required and reports a result, also on failure. After a failure that
 * leaves ads disallowed, it tries again once the backoff, the network and the scene-load gate all
 * permit. Outcomes are scripted before time advances, because requests go out as soon as frames
 * run.
 */
#include "ServiceTestKit.h"
#include "engine/core/TypeRegistry.h"
#include "game/services/AdmobUMP.h"
#include "game/services/AdsConsent.h"
#include "game/services/SceneLoadGate.h"
#include "sdk/Consent.h"
#include "sdk/Device.h"
#include "engine/prefs/Prefs.h"

using eng::Runtime;
using sdk::ConsentInformation;

namespace {

class ConsentTest : public ServiceTest {
protected:
    AdmobUMP* StartFlow() {
        auto* go = eng::GameObject::Create("AdmobUMP");
        ump = go->AddComponent<AdmobUMP>();
        // The first delay is 10 s, the second 20 s, and jitter adds up to a fifth: 12 s and 24 s
        // when it is 1. The function reads the member on each call, so a test can fix the delays
        // exactly.
        ump->consentRetryBackoff = RetryBackoff(10, 300, 0.2f, [this] { return jitter; });
        return ump;
    }
    static void AcceptPrivacy() { eng::Prefs::SetInt("Privacy", 1); }
    AdmobUMP* ump = nullptr;
    float jitter = 0;
};

TEST_F(ConsentTest, NoRequestBeforeThePrivacyNoticeIsAcceptedThenWithinOneFrame) {
    StartFlow();
    Runtime::AdvanceSeconds(5);
    EXPECT_EQ(ConsentInformation::Updates(), 0);
    AcceptPrivacy();
    Runtime::AdvanceFrames(1);
    EXPECT_EQ(ConsentInformation::Updates(), 1);
    EXPECT_FALSE(ConsentInformation::LastUnderAgeTag());
}

struct ResultCase {
    const char* name;
    const char* status;   // scripted status of the update
    const char* answer;   // scripted form answer
    sdk::ConsentStatus after;
    // How many times the form must have been shown.
    int forms;
};
class ConsentResults : public ConsentTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ConsentResults, ASuccessfulFlowCountsOneResult) {
    const auto& c = GetParam();
    sdk::FaultScript::SetFact("consent.status", c.status);
    sdk::FaultScript::SetFact("consent.answer", c.answer);
    AcceptPrivacy();
    StartFlow();
    Runtime::AdvanceSeconds(1);
    EXPECT_EQ(AdsConsent::ResolutionCount, 1);
    EXPECT_EQ(ConsentInformation::Status(), c.after);
    EXPECT_EQ(sdk::ConsentForm::FormsShown(), c.forms);
    EXPECT_EQ(Errors(), 0) << Dump();
    // Longer than the longest first delay of 12 s, so a retry would have shown up by now.
    Runtime::AdvanceSeconds(30);
    EXPECT_EQ(ConsentInformation::Updates(), 1) << "no retry after a result";
}

// A dismissed form leaves the status at Required but still counts as a result and causes no retry.
// With NotRequired, the scripted answer is never asked for.
INSTANTIATE_TEST_SUITE_P(Answers, ConsentResults, ::testing::Values(
    ResultCase{"NotRequired", "notRequired", "obtained", sdk::ConsentStatus::NotRequired, 0},
    ResultCase{"RequiredAndGiven", "required", "obtained", sdk::ConsentStatus::Obtained, 1},
    ResultCase{"RequiredAndDismissed", "required", "dismissed", sdk::ConsentStatus::Required, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Offline first launch: each retry waits its backoff in real time, then for the network, then for
// an idle scene-load gate.
TEST_F(ConsentTest, OfflineFailureRetriesAfterBackoffNetworkAndIdleGate) {
    jitter = 1;  // the longest delays: 12 s, then 24 s
    Script("consent.update", sdk::Outcome::Failure, 0, "offline");
    sdk::Device::SetInternetReachability(sdk::Reachability::NotReachable);
    eng::Time::SetTimeScale(0);  // real-time waits run while the game is stopped
    AcceptPrivacy();
    StartFlow();
    Runtime::AdvanceSeconds(0.5f);
    EXPECT_EQ(AdsConsent::ResolutionCount, 1);
    EXPECT_EQ(CountOf("offline"), 1) << Dump();
    EXPECT_EQ(Errors(), 1);

    // The 12 s backoff has run out by now, so only the missing network holds the request back.
    Runtime::AdvanceSeconds(12);
    EXPECT_EQ(ConsentInformation::Updates(), 1) << "still offline";
    SceneLoadGate::NotifySceneLoaded();
    sdk::Device::SetInternetReachability(sdk::Reachability::ViaCarrierDataNetwork);
    // After a scene load the gate stays busy for about 2 s: still closed at 1.9 s, open by 2.2 s.
    Runtime::AdvanceSeconds(1.9f);
    EXPECT_EQ(ConsentInformation::Updates(), 1) << "gate busy";
    Runtime::AdvanceSeconds(0.3f);
    EXPECT_EQ(ConsentInformation::Updates(), 2);

    // Second failure: 20 s plus 20 %.
    Runtime::AdvanceSeconds(0.5f);
    EXPECT_EQ(AdsConsent::ResolutionCount, 2);
    // The second request went out up to 0.3 s before it was checked. Its age is now 23.5 to 23.8
    // s, short of the 24 s delay, and 1.2 s more takes it past.
    Runtime::AdvanceSeconds(23);
    EXPECT_EQ(ConsentInformation::Updates(), 2);
    Runtime::AdvanceSeconds(1.2f);
    EXPECT_EQ(ConsentInformation::Updates(), 3);
}

TEST_F(ConsentTest, FirstRetryComesAfterTenToTwelveSeconds) {
    for (float j : {0.0f, 1.0f}) {
        SCOPED_TRACE(j);
        // Both rounds share one test, so the static state and the script are reset by hand.
        eng::StaticReset::ResetAll();
        sdk::FaultScript::Clear();
        Script("consent.update", sdk::Outcome::Failure);
        jitter = j;
        AcceptPrivacy();
        StartFlow();
        double firstAt = -1, secondAt = -1;
        // Stops after 20 s if no retry comes; secondAt is then still -1 and the check below fails.
        for (int i = 0; i < 30 * 20 && secondAt < 0; ++i) {
            Runtime::Tick(1.0f / 30);
            if (firstAt < 0 && ConsentInformation::Updates() == 1) firstAt = eng::Time::unscaledTime();
            if (ConsentInformation::Updates() == 2) secondAt = eng::Time::unscaledTime();
        }
        EXPECT_NEAR(secondAt - firstAt, 10 + 2 * j, 0.15);
    }
}

TEST_F(ConsentTest, FailureWhileEarlierConsentAllowsAdsDoesNotRetry) {
    // Consent stored by an earlier run already allows ads, so a failed update gives no reason to
    // ask again.
    eng::Prefs::SetInt(ConsentInformation::kStatusKey, static_cast<int>(sdk::ConsentStatus::Obtained));
    Script("consent.update", sdk::Outcome::Failure, 0, "timeout");
    AcceptPrivacy();
    StartFlow();
    Runtime::AdvanceSeconds(60);
    EXPECT_EQ(AdsConsent::ResolutionCount, 1);
    EXPECT_EQ(ConsentInformation::Updates(), 1);
}

TEST_F(ConsentTest, FormErrorCountsAsAResultAndRetries) {
    sdk::FaultScript::SetFact("consent.status", "required");
    Script("consent.form", sdk::Outcome::Failure, 0, "form failed to load");
    AcceptPrivacy();
    StartFlow();
    Runtime::AdvanceSeconds(1);
    EXPECT_EQ(AdsConsent::ResolutionCount, 1);
    EXPECT_EQ(CountOf("form failed to load"), 1);
    // 11.5 s in all, past the first delay of 10 s without jitter.
    Runtime::AdvanceSeconds(10.5f);
    EXPECT_EQ(ConsentInformation::Updates(), 2);
}

TEST_F(ConsentTest, DestroyedFlowIgnoresALateAnswer) {
    Script("consent.update", sdk::Outcome::Slow, 3);
    AcceptPrivacy();
    StartFlow();
    // The request must be under way before the object is destroyed. Its answer is due after 3 s,
    // inside the 5 s below.
    Runtime::AdvanceFrames(2);
    eng::Destroy(ump->gameObject());
    Runtime::AdvanceSeconds(5);
    EXPECT_EQ(AdsConsent::ResolutionCount, 0);
    EXPECT_EQ(Errors(), 0);
}

// Records when the wait ends; -1 means it is still waiting.
class FormWaiter : public eng::Behaviour {
public:
    double endedAt = -1;
    void Start() override { StartRoutine(Wait()); }
    eng::Routine Wait() {
        co_await AdsConsent::WaitForFormIfNeeded(60);
        endedAt = eng::Time::unscaledTime();
    }
};
ENG_COMPONENT(FormWaiter, eng::Behaviour);

struct WaitCase { sdk::ConsentStatus status; bool resolveAt5; double endsAt; };
class FormWait : public ConsentTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(FormWait, WaitsOnlyWhileConsentIsUnknownOrRequired) {
    eng::Prefs::SetInt(ConsentInformation::kStatusKey, static_cast<int>(GetParam().status));
    // With game time stopped, the wait can end only if it runs on real time.
    eng::Time::SetTimeScale(0);
    auto* w = eng::GameObject::Create("W")->AddComponent<FormWaiter>();
    Runtime::AdvanceSeconds(5);
    if (GetParam().resolveAt5) AdsConsent::MarkResolved();
    // 65 s in all, so a wait that nothing resolves reaches its limit of 60 s.
    Runtime::AdvanceSeconds(60);
    EXPECT_NEAR(w->endedAt, GetParam().endsAt, 0.05);
}

// A status that needs no wait ends in the first frame, at 1/30 s. Resolving at 5 s ends the wait
// one frame later.
INSTANTIATE_TEST_SUITE_P(Statuses, FormWait, ::testing::Values(
    WaitCase{sdk::ConsentStatus::Obtained, false, 1.0 / 30}, WaitCase{sdk::ConsentStatus::NotRequired, false, 1.0 / 30},
    WaitCase{sdk::ConsentStatus::Required, false, 60}, WaitCase{sdk::ConsentStatus::Unknown, false, 60},
    WaitCase{sdk::ConsentStatus::Required, true, 5 + 1.0 / 30}));

}  // namespace
