/*
 * Checks how remote texts become typed values and how the service's start-up moves through
 * settings, stored values and fetch. A JSON file plays the server; Activate brings its values into
 * a configuration object without the service, so that ReadValues can be tested alone, while the
 * start-up tests run the whole sequence. The service keeps its state in statics, so a test that
 * starts it twice in earnest calls ResetStaticState in between. Activated values and the time of
 * the last fetch outlive that reset, which is what the tests of a later start rely on.
 */
#include <cstdio>
#include <fstream>

#include "ServiceTestKit.h"
#include "engine/core/TypeRegistry.h"
#include "game/services/RemoteConfigService.h"
#include "sdk/Analytics.h"
#include "engine/prefs/Prefs.h"

using eng::Runtime;

namespace {

// The value is what the output must hold afterwards, also for a refused text, where it is 0.
struct IntCase { const char* text; bool ok; int64_t value; };
class ParseInt64Table : public ::testing::TestWithParam<IntCase> {};
TEST_P(ParseInt64Table, AcceptsOnlyPlainSignedIntegers) {
    // Starting from -1 shows that a refused text writes 0 instead of leaving the output alone.
    int64_t v = -1;
    EXPECT_EQ(RemoteConfigService::ParseInt64(GetParam().text, v), GetParam().ok);
    EXPECT_EQ(v, GetParam().value);
}
// Space around the number is dropped, but space inside it is refused. 9223372036854775808 is one
// above the largest 64-bit value and fails instead of wrapping to a negative number.
INSTANTIATE_TEST_SUITE_P(Texts, ParseInt64Table, ::testing::Values(
    IntCase{"0", true, 0}, IntCase{" 1 ", true, 1}, IntCase{"\t-7\n", true, -7}, IntCase{"+3", true, 3},
    IntCase{"9223372036854775807", true, INT64_MAX}, IntCase{"-9223372036854775808", true, INT64_MIN},
    IntCase{"9223372036854775808", false, 0}, IntCase{"1.0", false, 0}, IntCase{"1,000", false, 0},
    IntCase{"0x10", false, 0}, IntCase{"", false, 0}, IntCase{" ", false, 0}, IntCase{"+-1", false, 0},
    IntCase{"1 2", false, 0}, IntCase{"true", false, 0}));

// As in the integer table, a refused text is expected to leave 0 in the output.
struct FloatCase { const char* text; bool ok; float value; };
class ParseFloatTable : public ::testing::TestWithParam<FloatCase> {};
TEST_P(ParseFloatTable, AcceptsInvariantNumbersOnly) {
    float v = -1;
    EXPECT_EQ(RemoteConfigService::ParseFloat(GetParam().text, v), GetParam().ok);
    EXPECT_FLOAT_EQ(v, GetParam().value);
}
// A comma is refused both as a decimal sign and as a thousands separator, whatever the locale.
// Digits on one side of the point are enough, so .5 and 5. pass and a lone point does not. 1e99 is
// beyond the range of a float and fails instead of becoming infinity.
INSTANTIATE_TEST_SUITE_P(Texts, ParseFloatTable, ::testing::Values(
    FloatCase{"60", true, 60}, FloatCase{" 29.5 ", true, 29.5f}, FloatCase{"-3", true, -3},
    FloatCase{"+0.5", true, 0.5f}, FloatCase{".5", true, 0.5f}, FloatCase{"5.", true, 5},
    FloatCase{"6e1", true, 60}, FloatCase{"6.05E+1", true, 60.5f}, FloatCase{"60,5", false, 0},
    FloatCase{"1,000", false, 0}, FloatCase{"NaN", false, 0}, FloatCase{"Infinity", false, 0},
    FloatCase{"1e99", false, 0}, FloatCase{"0x1p3", false, 0}, FloatCase{"e5", false, 0},
    FloatCase{".", false, 0}, FloatCase{"1e", false, 0}, FloatCase{"", false, 0}));

class RemoteConfigServiceTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Parameterised tests have a slash in their name, which would be taken for a directory in
        // the path, so it is replaced. The name gives each test its own server file.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (auto& c : name)
            if (c == '/') c = '_';
        serverPath = ::testing::TempDir() + "remote_config_" + name + ".json";
        // A file left by an earlier run would otherwise answer a test that expects none.
        std::remove(serverPath.c_str());
        sdk::RemoteConfig::SetServerFile(serverPath);
    }
    // The temporary stream replaces the old content and closes at the end of the statement, so the
    // text is on disk before the next fetch.
    void Server(const std::string& json) { std::ofstream(serverPath) << json; }
    /// Server values fetched and activated into `rc`, without the service reading them.
    void Activate(sdk::RemoteConfig& rc, const std::string& json) {
        Server(json);
        // Without a minimum interval each call reads the server again; a test that activates twice
        // depends on it.
        rc.SetConfigSettingsAsync({0, 0});
        auto f = rc.FetchAndActivateAsync();
        Runtime::AdvanceFrames(3);
        ASSERT_TRUE(f.IsCompleted() && !f.IsFaulted()) << f.Error().message;
    }
    std::string serverPath;
};

// Both settings are expected in each row, so a row also shows that the key it does not set keeps
// its default, 10 for the banner and 60 for the fall.
struct RangeCase { const char* key; const char* remote; float banner; float fall; bool logged; };
class RemoteRanges : public RemoteConfigServiceTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RemoteRanges, TuningValuesKeepTheirDefaultOutsideTheirRange) {
    const auto& c = GetParam();
    sdk::RemoteConfig rc;
    // The remote text goes in as raw JSON: 29 arrives as a number, and a text with its own quotes
    // arrives as a string.
    Activate(rc, fmt::format(R"({{"{}": {}}})", c.key, c.remote));
    RemoteConfigService::ReadValues(rc);
    EXPECT_FLOAT_EQ(RemoteConfigService::BannerRefreshSeconds, c.banner);
    EXPECT_FLOAT_EQ(RemoteConfigService::InterstitialFallCooldownSeconds, c.fall);
    EXPECT_EQ(Warnings() > 0, c.logged) << Dump();
}

// For limit_fall 29 and 91 are refused, while 29.5 and 90.9 pass. A refused value is not moved to
// the nearest limit: 91 gives the default 60. The banner rate must be above zero, but a fraction
// such as 0.5 is accepted.
INSTANTIATE_TEST_SUITE_P(Values, RemoteRanges, ::testing::Values(
    RangeCase{"limit_fall", "29", 10, 60, true}, RangeCase{"limit_fall", "91", 10, 60, true},
    RangeCase{"limit_fall", "29.5", 10, 29.5f, false}, RangeCase{"limit_fall", "90.9", 10, 90.9f, false},
    RangeCase{"limit_fall", "\"60,5\"", 10, 60, true}, RangeCase{"limit_fall", "\" 45 \"", 10, 45, false},
    RangeCase{"banner_refresh_rate_zuq", "0", 10, 60, true},
    RangeCase{"banner_refresh_rate_zuq", "-3", 10, 60, true},
    RangeCase{"banner_refresh_rate_zuq", "0.5", 0.5f, 60, false},
    RangeCase{"banner_refresh_rate_zuq", "\"fast\"", 10, 60, true}));

TEST_F(RemoteConfigServiceTest, EnumerationsTakeOnlyDefinedMembersFromTheRemoteSource) {
    sdk::RemoteConfig rc;
    rc.SetDefaultsAsync({{"camera_xp", "1"}});  // an in-app default is not a remote value
    Activate(rc, R"({"ingameads_remote_xp_v4": " 0 ", "rider_tricks_xp": 2, "banner_refresh_rate_zuq": 30})");
    EXPECT_EQ(rc.GetValue("camera_xp").source, sdk::ValueSource::Default);
    // A key with neither a remote value nor an in-app default has a third source, which is not
    // read as a remote value either.
    EXPECT_EQ(rc.GetValue("limit_fall").source, sdk::ValueSource::Static);
    RemoteConfigService::ReadValues(rc);
    EXPECT_EQ(RemoteConfigService::latestInGameAdsProvider, InGameAdsProvider::Gadsme);
    EXPECT_EQ(RemoteConfigService::riderTricksExperiment.Latest, RiderTricksVariant::Control);
    // The in-app default 1 would mean Dynamic, so Classic shows that the source is checked before
    // the value.
    EXPECT_EQ(RemoteConfigService::cameraExperiment.Latest, CameraVariant::Classic);
    EXPECT_FLOAT_EQ(RemoteConfigService::BannerRefreshSeconds, 30);
    EXPECT_EQ(CountOf("rider_tricks_xp = 2"), 1) << Dump();

    // The low 32 bits decide: 2^32 + 1 is member 1.
    Activate(rc, R"({"ingameads_remote_xp_v4": 2, "camera_xp": 4294967297})");
    RemoteConfigService::ReadValues(rc);
    // The undefined member 2 is ignored and the provider stays as it was.
    EXPECT_EQ(RemoteConfigService::latestInGameAdsProvider, InGameAdsProvider::Gadsme);
    EXPECT_EQ(RemoteConfigService::cameraExperiment.Latest, CameraVariant::Dynamic);
}

TEST_F(RemoteConfigServiceTest, ExperimentsAreFixedAtTheirFirstReadAndReportedOnce) {
    EXPECT_EQ(RemoteConfigService::RiderTricksVariant(), RiderTricksVariant::Control);
    // The first call fixes the variant and reports it to the log and to analytics; this one only
    // returns it, which is why the line is counted once.
    EXPECT_EQ(RemoteConfigService::RiderTricksVariant(), RiderTricksVariant::Control);
    EXPECT_EQ(CountOf("Experimento rider_tricks_xp en esta sesión: control"), 1);
    EXPECT_EQ(sdk::Analytics::UserProperty("rider_tricks_xp"), "control");

    EXPECT_EQ(RemoteConfigService::CameraVariant(), CameraVariant::Classic);
    sdk::RemoteConfig rc;
    Activate(rc, R"({"camera_xp": 1, "ingameads_remote_xp_v4": 0})");
    RemoteConfigService::ReadValues(rc);
    // ReadValues changes Latest, while the accessor keeps what it returned first. Code that reads
    // Latest directly can therefore see a different variant from the one in use.
    EXPECT_EQ(RemoteConfigService::CameraVariant(), CameraVariant::Classic) << "fixed for the session";
    EXPECT_EQ(RemoteConfigService::cameraExperiment.ToString(), "camera_xp=dynamic");
    // The provider had not been read before the remote values arrived, so its first read takes the
    // remote member 0.
    EXPECT_EQ(RemoteConfigService::InGameAdsProvider(), InGameAdsProvider::Gadsme);
    EXPECT_EQ(sdk::Analytics::UserProperty("ingame_ads_provider"), "gadsme");
}

TEST_F(RemoteConfigServiceTest, StartUpIsReadyBeforeTheFetchEndsAndLogsEachStep) {
    Server(R"({"rider_tricks_xp": 1, "limit_fall": 45})");
    Script("remoteconfig.fetch", sdk::Outcome::Slow, 5);
    RemoteConfigService::Initialize();
    // The second call has no effect; otherwise the log lines and the server reads counted below
    // would double.
    RemoteConfigService::Initialize();
    Runtime::AdvanceSeconds(1);
    // Readiness depends on the stored values alone, so callers are not held up by the 5 s
    // download.
    EXPECT_TRUE(RemoteConfigService::IsReady);
    EXPECT_EQ(CountOf("Remote Config: valores guardados: rider_tricks_xp=control, camera_xp=classic"), 1) << Dump();
    // Until the fetch is activated the default 60 applies; the server's 45 replaces it in the
    // running session.
    EXPECT_FLOAT_EQ(RemoteConfigService::InterstitialFallCooldownSeconds, 60);
    Runtime::AdvanceSeconds(5);
    EXPECT_EQ(CountOf("Remote Config: descarga terminada, valores nuevos: True; asignado: rider_tricks_xp=tricks, "
                      "camera_xp=classic"), 1) << Dump();
    EXPECT_FLOAT_EQ(RemoteConfigService::InterstitialFallCooldownSeconds, 45);
    EXPECT_EQ(sdk::RemoteConfig::DefaultInstance().ServerReads(), 1);
    // 86,400,000 ms are 24 hours, the interval that the next test crosses.
    EXPECT_EQ(sdk::RemoteConfig::DefaultInstance().Settings().minimumFetchIntervalMs, 86400000u);
}

// A fresh start reads the values activated in the earlier run at the stored-values step, and does
// not ask the server again within 24 hours.
TEST_F(RemoteConfigServiceTest, NextStartReadsStoredValuesAndHonoursTheFetchInterval) {
    double now = 1'000'000;
    // The clock reads the local variable by reference, so adding to it moves time for every
    // configuration object.
    sdk::RemoteConfig::SetClock([&now] { return now; });
    Server(R"({"camera_xp": 1})");
    // Each object plays one run of the game; what one has activated reaches the next through
    // storage.
    sdk::RemoteConfig first;
    RemoteConfigService::InitializeAsync(first);
    Runtime::AdvanceFrames(10);
    EXPECT_EQ(first.ServerReads(), 1);

    RemoteConfigService::ResetStaticState();
    // The server now says 0, so a camera variant of dynamic in the second run can only come from
    // the stored values.
    Server(R"({"camera_xp": 0})");
    now += 3600;
    sdk::RemoteConfig second;
    auto done = RemoteConfigService::InitializeAsync(second);
    Runtime::AdvanceFrames(10);
    ASSERT_TRUE(done.IsCompleted());
    // Only 3600 of the 86400 s have passed, so the fetch succeeds without asking the server and
    // reports no new values.
    EXPECT_EQ(second.ServerReads(), 0);
    EXPECT_EQ(CountOf("valores guardados: rider_tricks_xp=control, camera_xp=dynamic"), 1) << Dump();
    EXPECT_EQ(CountOf("valores nuevos: False"), 1) << Dump();
    EXPECT_EQ(RemoteConfigService::CameraVariant(), CameraVariant::Dynamic);

    // That makes 90000 s since the first fetch, past the interval, so the third run asks the
    // server and gets 0.
    now += 86400;
    RemoteConfigService::ResetStaticState();
    sdk::RemoteConfig third;
    RemoteConfigService::InitializeAsync(third);
    Runtime::AdvanceFrames(10);
    EXPECT_EQ(third.ServerReads(), 1);
    EXPECT_EQ(RemoteConfigService::cameraExperiment.Latest, CameraVariant::Classic);
}

// The last field is the part of the failure line that tells the cases apart.
struct FetchFailure { const char* name; const char* server; bool writeServer; const char* expect; };
class FailedFetch : public RemoteConfigServiceTest, public ::testing::WithParamInterface<FetchFailure> {};

TEST_P(FailedFetch, MissingOrCorruptServerFileIsAFailedFetchAndDefaultsStand) {
    // For the missing case nothing is written, and SetUp has already removed any older file.
    if (GetParam().writeServer) Server(GetParam().server);
    RemoteConfigService::Initialize();
    Runtime::AdvanceFrames(10);
    EXPECT_TRUE(RemoteConfigService::IsReady);
    EXPECT_EQ(CountOf("Remote Config: la descarga ha fallado. "), 1) << Dump();
    EXPECT_EQ(CountOf(GetParam().expect), 1) << Dump();
    EXPECT_EQ(CountOf("descarga terminada"), 0);
    EXPECT_FLOAT_EQ(RemoteConfigService::BannerRefreshSeconds, 10);
    // A recorded time would make the next start wait out the interval although it had received
    // nothing.
    EXPECT_FALSE(eng::Prefs::HasKey(sdk::RemoteConfig::kLastFetchKey)) << "a failure is not a fetch";
}

// The truncated text lacks its closing brace, while the array is valid JSON of the wrong kind;
// both end in the same message.
INSTANTIATE_TEST_SUITE_P(Files, FailedFetch, ::testing::Values(
    FetchFailure{"Missing", "", false, "not found"},
    FetchFailure{"Truncated", R"({"limit_fall": 4)", true, "not a JSON object"},
    FetchFailure{"NotAnObject", R"([1, 2])", true, "not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigServiceTest, EveryStepLogsItsOwnFailureAndGoesOn) {
    Server(R"({"limit_fall": 45})");
    sdk::FaultScript::Set("remoteconfig.setSettings", {sdk::Outcome::Failure, 0, "no settings"});
    // The last value marks the failure as a date conversion error, which has its own message; the
    // later script without it gets the general one.
    sdk::FaultScript::Set("remoteconfig.ensureInitialized", {sdk::Outcome::Failure, 0, "bad date", true});
    RemoteConfigService::Initialize();
    Runtime::AdvanceFrames(10);
    EXPECT_EQ(CountOf("Remote Config: no se ha podido fijar el intervalo entre descargas. no settings"), 1);
    EXPECT_EQ(CountOf("Remote Config: EnsureInitializedAsync no ha podido convertir sus fechas; se leen los "
                      "valores guardados. bad date"), 1) << Dump();
    EXPECT_TRUE(RemoteConfigService::IsReady);
    // Neither failure stops the sequence: the fetch still runs and its 45 is applied.
    EXPECT_FLOAT_EQ(RemoteConfigService::InterstitialFallCooldownSeconds, 45);

    // Without the reset the second Initialize would be ignored as a repeat.
    RemoteConfigService::ResetStaticState();
    sdk::FaultScript::Set("remoteconfig.ensureInitialized", {sdk::Outcome::Failure, 0, "disk"});
    RemoteConfigService::Initialize();
    Runtime::AdvanceFrames(10);
    EXPECT_EQ(CountOf("Remote Config: no se han podido cargar los valores guardados. disk"), 1) << Dump();
}

// Runs the wait inside a routine and notes when it ended; -1 means that it is still waiting.
class ReadyWaiter : public eng::Behaviour {
public:
    double endedAt = -1;
    void Start() override { StartRoutine(Wait()); }
    eng::Routine Wait() {
        // The wait ends on readiness or after 2 s, whichever comes first, and the routine goes on
        // in the same way after both.
        co_await RemoteConfigService::WaitUntilReady(2);
        endedAt = eng::Time::unscaledTime();
    }
};
ENG_COMPONENT(ReadyWaiter, eng::Behaviour);

TEST_F(RemoteConfigServiceTest, WaitUntilReadyGivesUpAfterItsTimeoutOfRealTime) {
    // With scaled time stopped, a wait that used it would never end.
    eng::Time::SetTimeScale(0);
    auto* w = eng::GameObject::Create("W")->AddComponent<ReadyWaiter>();
    Runtime::AdvanceSeconds(1.9f);
    EXPECT_LT(w->endedAt, 0);
    // 1.9 s fall just short of the timeout and 2.1 s pass it, which brackets the 2 s from both
    // sides.
    Runtime::AdvanceSeconds(0.2f);
    EXPECT_NEAR(w->endedAt, 2.0, 0.05);
}

TEST_F(RemoteConfigServiceTest, WaitUntilReadyEndsWhenReady) {
    auto* w = eng::GameObject::Create("W")->AddComponent<ReadyWaiter>();
    Runtime::AdvanceSeconds(0.5f);
    // Setting the flag directly tests the wait without running the start-up. One frame is enough
    // for it to be noticed, long before the 2 s timeout.
    RemoteConfigService::IsReady = true;
    Runtime::AdvanceFrames(1);
    EXPECT_NEAR(w->endedAt, 0.5, 0.05);
}

}  // namespace
