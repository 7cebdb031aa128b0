/*
 * Checks remote configuration against a local file that plays the server, and how consent is kept
 * on the device. A test writes JSON with Server, runs Fetch to read and activate it, and looks at
 * the values through GetValue. Time comes from the fixture's own clock, so the minimum interval
 * between server reads can be crossed by changing one number. Active values must survive a failed
 * fetch, and stored ones must reach a new RemoteConfig object.
 */
#include <fstream>

#include <fmt/format.h>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "sdk/Consent.h"
#include "sdk/FaultScript.h"
#include "engine/prefs/Prefs.h"
#include "sdk/RemoteConfig.h"

using eng::Runtime;

namespace {

class RemoteConfigTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sdk::FaultScript::Clear();
        // The test's name is part of the path, so tests do not read each other's server file.
        path = fmt::format("{}sdk_rc_{}.json", ::testing::TempDir(),
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::remove(path.c_str());
        sdk::RemoteConfig::SetServerFile(path);
        sdk::RemoteConfig::SetClock([this] { return now; });
    }
    void Server(const std::string& json) { std::ofstream(path) << json; }
    // The future completes only as frames run, so two are advanced before it is returned. Callers
    // can then read its result or error directly.
    sdk::Future<bool> Fetch(sdk::RemoteConfig& rc) {
        auto f = rc.FetchAndActivateAsync();
        Runtime::AdvanceFrames(2);
        EXPECT_TRUE(f.IsCompleted());
        return f;
    }
    std::string path;
    // In seconds, while the fetch interval is set in milliseconds. It starts high enough to stay
    // positive when a test sets it back by 1,000,000.
    double now = 5'000'000;
};

TEST_F(RemoteConfigTest, ValuesCarryTheirSource) {
    sdk::RemoteConfig rc;
    rc.SetDefaultsAsync({{"a", "1"}, {"b", "2"}});
    Server(R"({"a": "10", "n": 2.5, "flag": true, "obj": {"x": 1}})");
    ASSERT_FALSE(Fetch(rc).IsFaulted());
    EXPECT_EQ(rc.GetValue("a").source, sdk::ValueSource::Remote);
    EXPECT_EQ(rc.GetValue("a").text, "10");
    EXPECT_EQ(rc.GetValue("n").text, "2.5");
    EXPECT_EQ(rc.GetValue("flag").text, "true");
    EXPECT_EQ(rc.GetValue("b").source, sdk::ValueSource::Default);
    // An object is not taken as a value, so obj reads as if the server had not sent it. Numbers
    // and booleans are taken and turned into text.
    EXPECT_EQ(rc.GetValue("obj").source, sdk::ValueSource::Static);
    EXPECT_EQ(rc.GetValue("none").text, "");
}

TEST_F(RemoteConfigTest, MinimumIntervalServesTheCacheAcrossRuns) {
    sdk::RemoteConfig rc;
    // 86400000 ms is 86400 s, one day.
    rc.SetConfigSettingsAsync({0, 86400000});
    Runtime::AdvanceFrames(2);
    Server(R"({"k": "1"})");
    EXPECT_TRUE(Fetch(rc).Result()) << "new values activated";
    EXPECT_FALSE(Fetch(rc).Result()) << "nothing new";
    EXPECT_EQ(rc.ServerReads(), 1);

    // A later run within the interval: the stored values, no server read.
    Server(R"({"k": "2"})");
    now += 86399;
    // A new object plays the next start of the game; it can know k only from what the first one
    // stored.
    sdk::RemoteConfig next;
    next.SetConfigSettingsAsync({0, 86400000});
    next.EnsureInitializedAsync();
    Runtime::AdvanceFrames(2);
    EXPECT_EQ(next.GetValue("k").text, "1");
    Fetch(next);
    EXPECT_EQ(next.ServerReads(), 0);
    // The first fetch is now 86401 s old, just past the limit; at 86399 s it was still inside.
    // Serving the cache in between must not restart the interval.
    now += 2;
    EXPECT_TRUE(Fetch(next).Result());
    EXPECT_EQ(next.GetValue("k").text, "2");
}

TEST_F(RemoteConfigTest, UnreadableServerFailsTheFetchAndKeepsActiveValues) {
    sdk::RemoteConfig rc;
    // Without an interval each fetch reads the file. Otherwise the cache would answer and the bad
    // contents would never be seen.
    rc.SetConfigSettingsAsync({0, 0});
    Runtime::AdvanceFrames(2);
    Server(R"({"k": "1"})");
    Fetch(rc);
    // No text, JSON that breaks off, and valid JSON that is not an object.
    for (const char* bad : {"", "{\"k\": ", "\"text\""}) {
        SCOPED_TRACE(bad);
        Server(bad);
        auto f = Fetch(rc);
        EXPECT_TRUE(f.IsFaulted());
        EXPECT_EQ(rc.GetValue("k").text, "1");
    }
    std::remove(path.c_str());
    EXPECT_NE(Fetch(rc).Error().message.find("not found"), std::string::npos);
}

TEST_F(RemoteConfigTest, ClockGoingBackwardsDoesNotFreezeFetching) {
    sdk::RemoteConfig rc;
    rc.SetConfigSettingsAsync({0, 86400000});
    Runtime::AdvanceFrames(2);
    Server(R"({"k": "1"})");
    Fetch(rc);
    // The last fetch now lies in the future, so its age is negative. Compared simply with the
    // interval, it would block server reads for over 1,000,000 s.
    now -= 1'000'000;  // device clock set back
    Server(R"({"k": "2"})");
    Fetch(rc);
    EXPECT_EQ(rc.ServerReads(), 2);
}

TEST_F(RemoteConfigTest, ConsentStatusIsKeptOnTheDeviceAndTheDialogHookAnswersTheForm) {
    sdk::FaultScript::SetFact("consent.status", "required");
    std::function<void(bool)> pending;
    // Keeps the answer function instead of showing a dialog, so the test decides when the form is
    // answered.
    sdk::ConsentForm::SetPresenter([&](std::function<void(bool)> answer) { pending = answer; });
    int dismissed = 0;
    sdk::ConsentInformation::Update({}, [&](std::optional<sdk::FormError> e) {
        EXPECT_FALSE(e);
        sdk::ConsentForm::LoadAndShowConsentFormIfRequired([&](std::optional<sdk::FormError>) { ++dismissed; });
    });
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(sdk::ConsentInformation::Status(), sdk::ConsentStatus::Required);
    EXPECT_FALSE(sdk::ConsentInformation::CanRequestAds());
    ASSERT_TRUE(pending);
    pending(true);
    Runtime::AdvanceFrames(1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(eng::Prefs::GetInt(sdk::ConsentInformation::kStatusKey), 3);
    EXPECT_TRUE(sdk::ConsentInformation::CanRequestAds());

    // Once given, a later update does not ask again.
    sdk::ConsentInformation::Update({}, nullptr);
    Runtime::AdvanceFrames(2);
    EXPECT_EQ(sdk::ConsentInformation::Status(), sdk::ConsentStatus::Obtained);
    // This fact overrules the stored status, which is still Obtained.
    sdk::FaultScript::SetFact("consent.canRequestAds", "false");
    EXPECT_FALSE(sdk::ConsentInformation::CanRequestAds());
}

}  // namespace

TEST_F(RemoteConfigTest, WithNoServerSetTheShippedFileAnswersWithTheGamesDefaults) {
    const char* src = std::getenv("MOTOCITY_SOURCE");
    // The shipped content is looked up from the source directory in the environment, or from the
    // working directory if that is not set.
    eng::Resources::SetRoot(std::string(src ? src : ".") + "/content");
    sdk::RemoteConfig::SetServerFile("");
    sdk::RemoteConfig rc;
    auto f = Fetch(rc);
    ASSERT_FALSE(f.IsFaulted()) << f.Error().message;
    EXPECT_EQ(rc.GetValue("limit_fall").text, "60");
    // No defaults were set on this object, so the value can only have come through the fetch.
    EXPECT_EQ(rc.GetValue("camera_xp").source, sdk::ValueSource::Remote);
    EXPECT_EQ(rc.GetValue("camera_xp").text, "0");
}
