/*
 * Runs the start-up chain behind IniciarFirebase in simulated time and checks the order and
 * spacing of its steps: dependency check, remote configuration, attribution, revenue bridge,
 * banner. The fixture stores the bridge's settings, then creates the chain and links the banner,
 * so a test only has to start the chain and advance the clock. Most steps are timed by their log
 * lines, while the bridge is timed by watching its initialisation counter frame by frame. Tests
 * that change the settings afterwards call Awake again before they start the chain.
 */
#include "ServiceTestKit.h"
#include "game/services/AdmobManagerBanner.h"
#include "game/services/FirebaseInit.h"
#include "game/services/RemoteConfigService.h"
#include "sdk/AppServices.h"
#include "sdk/Attribution.h"
#include "sdk/RevenueBridge.h"
#include "sdk/ServiceSettings.h"

using eng::Runtime;

namespace {

// The revenue bridge's credentials come from settings; these are made-up test values.
const std::string kTestAppId = std::to_string(100000 + 23456);
// Thirty-two hex digits, a form the chain accepts; the text NOT-HEX in a later test is the
// malformed counterpart.
const std::string kTestAppKey(32, 'c');

class FirebaseInitTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        sdk::ServiceSettings::Set("mtgAppId", kTestAppId);
        sdk::ServiceSettings::Set("mtgAppKey", kTestAppKey);
        auto* go = eng::GameObject::Create("FirebaseInit");
        banner = eng::GameObject::Create("AdmobBanner")->AddComponent<AdmobManagerBanner>();
        chain = go->AddComponent<FirebaseInit>();
        chain->admob = banner;
    }
    /// Ticks until `seconds` and records when the revenue bridge was initialised.
    void RunUntil(double seconds) {
        // The target is an absolute time, so RunUntil(1.1) followed by RunUntil(8) runs 6.9 s
        // more. The small margin keeps rounding in the summed frame times from adding a frame.
        // Unscaled time lets the loop end even with the time scale at zero.
        while (eng::Time::unscaledTime() < seconds - 1e-6) {
            // Comparing the counter around one tick dates the initialisation to the end of that
            // frame, so the time is exact to about 0.033 s.
            int before = sdk::RevenueBridge::Initializations();
            Runtime::Tick(1.0f / 30);
            if (sdk::RevenueBridge::Initializations() != before) revenueAt.push_back(eng::Time::unscaledTime());
        }
    }
    FirebaseInit* chain = nullptr;
    AdmobManagerBanner* banner = nullptr;
    // One entry for each frame in which the counter changed, in time order; its size therefore
    // tells how many chains reached the bridge.
    std::vector<double> revenueAt;
};

TEST_F(FirebaseInitTest, SlowDependencyCheckShiftsTheWholeChain) {
    // The answer comes after 3 s, which moves the later steps to 4 s, 5 s and 7 s.
    Script("app.checkDependencies", sdk::Outcome::Slow, 3);
    chain->IniciarFirebase();
    RunUntil(1.1);
    // At 1.1 s the check is still pending, yet the guard has been released: it runs on its own
    // second from the start.
    EXPECT_FALSE(chain->isFirebaseInitializing) << "the guard does not wait for the check";
    EXPECT_FALSE(RemoteConfigService::initializationStarted);
    RunUntil(8);
    EXPECT_TRUE(RemoteConfigService::initializationStarted);
    EXPECT_TRUE(sdk::AppServices::AppCreated());
    EXPECT_EQ(chain->dependencyStatus, sdk::DependencyStatus::Available);
    const double tick = 2.0 / 30;  // the answer and its main-thread continuation
    // Three seconds of checking plus a one-second wait give 4; the bridge follows 1 s later and
    // the banner 2 s after that, at 7.
    EXPECT_NEAR(TimeOf("Iniciando Singular"), 4, tick + 0.01) << Dump();
    ASSERT_EQ(revenueAt.size(), 1u);
    EXPECT_NEAR(revenueAt[0] - TimeOf("Iniciando Singular"), 1, 0.04);
    EXPECT_NEAR(TimeOf("Iniciando Admob") - revenueAt[0], 2, 0.04);
    EXPECT_NEAR(TimeOf("Iniciando Admob"), 7, tick + 0.01);
    EXPECT_TRUE(banner->startupRequested);
    EXPECT_TRUE(sdk::RevenueBridge::Initialized());
    EXPECT_EQ(sdk::Attribution::Initializations(), 1);
    // Remote configuration starts on the check's result, before attribution.
    double storedAt = TimeOf("Remote Config: valores guardados");
    EXPECT_GT(storedAt, 3);
    EXPECT_LT(storedAt, TimeOf("Iniciando Singular"));
}

TEST_F(FirebaseInitTest, CredentialsNeverReachTheLog) {
    chain->IniciarFirebase();
    RunUntil(6);
    for (auto& l : lines) {
        EXPECT_EQ(l.text.find(kTestAppId), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find(kTestAppKey), std::string::npos) << l.text;
    }
    // Proves that the credentials were really used, so their absence from the log does not come
    // from a skipped step.
    EXPECT_TRUE(sdk::RevenueBridge::Initialized());
}

// The gap is the time in seconds between the two starts, and chains is the number of complete runs
// expected from them.
struct StartsCase { const char* name; float gap; int chains; };
class RepeatedStarts : public FirebaseInitTest, public ::testing::WithParamInterface<StartsCase> {};

TEST_P(RepeatedStarts, TheGuardDropsAStartWithinOneSecond) {
    chain->IniciarFirebase();
    RunUntil(GetParam().gap);
    chain->IniciarFirebase();
    RunUntil(12);
    // The same number is expected at every stage, so a refused start that still ran part of the
    // chain would show up in one of the counts.
    EXPECT_EQ(sdk::AppServices::DependencyChecks(), GetParam().chains);
    EXPECT_EQ(sdk::Attribution::Initializations(), GetParam().chains);
    EXPECT_EQ(static_cast<int>(revenueAt.size()), GetParam().chains);
    EXPECT_EQ(CountOf("Iniciando Admob"), GetParam().chains);
    EXPECT_TRUE(banner->startupRequested);
}

INSTANTIATE_TEST_SUITE_P(Gaps, RepeatedStarts,
                         ::testing::Values(StartsCase{"HalfSecond", 0.5f, 1}, StartsCase{"OneAndAHalf", 1.5f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirebaseInitTest, MissingDependenciesSkipRemoteConfigurationOnly) {
    Script("app.checkDependencies", sdk::Outcome::Failure);
    // The scripted failure decides that the check fails; this fact decides which status it
    // reports.
    sdk::FaultScript::SetFact("dependencyStatus", "UnavailableMissing");
    chain->IniciarFirebase();
    RunUntil(6);
    EXPECT_EQ(CountOf("Could not resolve all Firebase dependencies: UnavailableMissing"), 1) << Dump();
    EXPECT_EQ(chain->dependencyStatus, sdk::DependencyStatus::UnavailableMissing);
    // Only remote configuration depends on the result of the check; attribution and the banner go
    // on without it.
    EXPECT_FALSE(RemoteConfigService::initializationStarted);
    EXPECT_FALSE(RemoteConfigService::IsReady);
    EXPECT_GT(TimeOf("Iniciando Singular"), 0);
    EXPECT_GT(TimeOf("Iniciando Admob"), 0);
    EXPECT_TRUE(banner->startupRequested);
}

TEST_F(FirebaseInitTest, TimeScaleZeroPausesTheChainsWaits) {
    chain->IniciarFirebase();
    RunUntil(0.5);
    // Half of the first one-second wait has passed here. The chain waits in scaled time, so the
    // other half stays outstanding while RunUntil goes on in unscaled time.
    eng::Time::SetTimeScale(0);
    RunUntil(10);
    EXPECT_LT(TimeOf("Iniciando Singular"), 0);
    // The guard is frozen too, so a start during the pause would still count as a repeat.
    EXPECT_TRUE(chain->isFirebaseInitializing);
    eng::Time::SetTimeScale(1);
    RunUntil(15);
    // The remaining half second runs from 10, giving 10.5 plus two frames for the check's answer;
    // the banner comes 3 s later, at 13.5 plus the same two frames.
    EXPECT_NEAR(TimeOf("Iniciando Singular"), 10.5 + 1.0 / 15, 0.1) << Dump();
    EXPECT_NEAR(TimeOf("Iniciando Admob"), 13.5 + 1.0 / 15, 0.1);
}

TEST_F(FirebaseInitTest, BadCredentialsOrAMissingBannerAreLoggedNotFatal) {
    sdk::ServiceSettings::Set("mtgAppKey", "NOT-HEX");
    // The component took in the valid key when it was created, so Awake has to run again for the
    // changed setting to count.
    chain->Awake();
    chain->admob.reset();
    chain->IniciarFirebase();
    RunUntil(6);
    EXPECT_FALSE(sdk::RevenueBridge::Initialized());
    EXPECT_EQ(CountOf("Mintegral: app id or app key missing or malformed"), 1) << Dump();
    EXPECT_EQ(CountOf("no banner manager linked"), 1);
    // The message reports the malformed key without quoting it.
    EXPECT_EQ(CountOf("NOT-HEX"), 0);
}

TEST_F(FirebaseInitTest, WithoutRevenueCredentialsTheBridgeStaysOffWithOneInfoLine) {
    sdk::ServiceSettings::Set("mtgAppId", "");
    sdk::ServiceSettings::Set("mtgAppKey", "");
    chain->Awake();
    chain->IniciarFirebase();
    RunUntil(6);
    EXPECT_FALSE(sdk::RevenueBridge::Initialized());
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "Mintegral: no app id and key configured"), 1) << Dump();
    EXPECT_EQ(CountOf("Mintegral: app id or app key missing or malformed"), 0) << Dump();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "Mintegral"), 0);
}

TEST_F(FirebaseInitTest, ADeactivatedObjectCanStartAgainLater) {
    chain->IniciarFirebase();
    chain->gameObject()->SetActive(false);
    chain->gameObject()->SetActive(true);
    RunUntil(0.5);
    // Half a second is less than the guard's own second, so it was the deactivation that released
    // it. A guard left set would refuse the next start.
    EXPECT_FALSE(chain->isFirebaseInitializing);
    chain->IniciarFirebase();
    EXPECT_TRUE(chain->isFirebaseInitializing);
    RunUntil(6);
    // The abandoned start had already asked for its check before the object was deactivated, so
    // both starts count.
    EXPECT_EQ(sdk::AppServices::DependencyChecks(), 2);
}

}  // namespace
