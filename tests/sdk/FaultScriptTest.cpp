#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "sdk/Analytics.h"
#include "sdk/Attribution.h"
#include "sdk/FaultScript.h"
#include "sdk/RevenueBridge.h"

namespace {

class FaultScriptTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sdk::FaultScript::Clear();
    }
    // Returns the full path for LoadFile. The stream is a temporary that closes at the end of its
    // statement, so the text is on disk before the caller reads it. Using the same name twice
    // overwrites the earlier file.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = fmt::format("{}sdk_{}", ::testing::TempDir(), name);
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(FaultScriptTest, SettingsFileScriptsCallsAndFacts) {
    // A call may be given as an object with an outcome or as the bare outcome name, as for
    // attribution.init.
    auto path = Write("script.json", R"({
        "calls": {"consent.update": {"outcome": "failure", "error": "offline"},
                  "remoteconfig.fetch": {"outcome": "slow", "delay": 3},
                  "attribution.init": "never",
                  "revenue.init": {"outcome": "sometimes"}},
        "consent": {"status": "required", "answer": "dismissed"},
        "reachability": "none"})");
    // The unknown outcome "sometimes" does not fail the file. It costs one warning and leaves
    // revenue.init at success.
    ASSERT_TRUE(sdk::FaultScript::LoadFile(path));
    auto update = sdk::FaultScript::Get("consent.update");
    EXPECT_EQ(update.outcome, sdk::Outcome::Failure);
    EXPECT_EQ(update.error, "offline");
    auto fetch = sdk::FaultScript::Get("remoteconfig.fetch");
    EXPECT_EQ(fetch.outcome, sdk::Outcome::Slow);
    EXPECT_FLOAT_EQ(fetch.delay, 3);
    EXPECT_EQ(sdk::FaultScript::Get("attribution.init").outcome, sdk::Outcome::Never);
    EXPECT_EQ(sdk::FaultScript::Get("revenue.init").outcome, sdk::Outcome::Success) << "unknown outcome skipped";
    EXPECT_EQ(Warnings(), 1);
    // Nested objects become dotted names, so status inside consent is read as "consent.status". A
    // text at the top level keeps its own key.
    EXPECT_EQ(sdk::FaultScript::Fact("consent.status").value_or(""), "required");
    EXPECT_EQ(sdk::FaultScript::Fact("consent.answer").value_or(""), "dismissed");
    EXPECT_EQ(sdk::FaultScript::Fact("reachability").value_or(""), "none");
    // A call the file does not mention succeeds.
    EXPECT_EQ(sdk::FaultScript::Get("app.checkDependencies").outcome, sdk::Outcome::Success);
}

TEST_F(FaultScriptTest, MissingOrMalformedFileChangesNothing) {
    // Never differs from the default success, so a load that wiped the scripts would show in the
    // last check.
    sdk::FaultScript::Set("consent.update", {sdk::Outcome::Never});
    EXPECT_FALSE(sdk::FaultScript::LoadFile(::testing::TempDir() + "sdk_no_such_file.json"));
    EXPECT_FALSE(sdk::FaultScript::LoadFile(Write("broken.json", R"({"calls": {)")));
    // One error for the missing file and one for the unfinished JSON.
    EXPECT_EQ(Errors(), 2);
    EXPECT_EQ(sdk::FaultScript::Get("consent.update").outcome, sdk::Outcome::Never);
}

// One file that must be refused: its text, and the message that has to name the place of the
// mistake.
struct BadScript {
    const char* name;
    const char* text;
    const char* message;  // in the one error, after the file name
};

class MalformedScript : public FaultScriptTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(MalformedScript, LogsOneErrorAndChangesNothing) {
    const BadScript& b = GetParam();
    // Both settings are made beforehand and differ from anything the bad files contain, so a
    // partly applied file would show.
    sdk::FaultScript::Set("consent.update", {sdk::Outcome::Never});
    sdk::FaultScript::SetFact("reachability", "wifi");
    auto path = Write(std::string(b.name) + ".json", b.text);
    EXPECT_FALSE(sdk::FaultScript::LoadFile(path));
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, path + ": " + b.message), 1) << eng::Log::History().back().text;
    EXPECT_EQ(sdk::FaultScript::Get("consent.update").outcome, sdk::Outcome::Never);
    EXPECT_EQ(sdk::FaultScript::Get("remoteconfig.fetch").outcome, sdk::Outcome::Success);
    // The file of OutcomeNotText also carries a valid reachability of "none". That "wifi" survives
    // shows a file is applied whole or not at all.
    EXPECT_EQ(sdk::FaultScript::Fact("reachability").value_or(""), "wifi");
}

// Messages give the place as a path of keys from the root. DelayHuge is a proper JSON number, but
// 1e300 is beyond the largest float, about 3.4e38, and is refused like a delay given as text. In
// TooDeep the path runs through consent and then a to p, 17 keys, and the object held by p is the
// one reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScript,
    ::testing::Values(
        BadScript{"OutcomeNotText", R"({"reachability": "none", "calls": {"remoteconfig.fetch": {"outcome": 3}}})",
                  "/calls/remoteconfig.fetch/outcome: expected an outcome name"},
        BadScript{"DelayNotNumber", R"({"calls": {"remoteconfig.fetch": {"outcome": "slow", "delay": "3"}}})",
                  "/calls/remoteconfig.fetch/delay: expected seconds"},
        BadScript{"DelayHuge", R"({"calls": {"remoteconfig.fetch": {"outcome": "slow", "delay": 1e300}}})",
                  "/calls/remoteconfig.fetch/delay: expected seconds"},
        BadScript{"ErrorNotText", R"({"calls": {"remoteconfig.fetch": {"outcome": "failure", "error": {}}}})",
                  "/calls/remoteconfig.fetch/error: expected an error text"},
        BadScript{"CallsNotObject", R"({"calls": ["remoteconfig.fetch"]})", "/calls: expected an object of calls"},
        BadScript{"EntryNotOutcome", R"({"calls": {"remoteconfig.fetch": 5}})", "/calls/remoteconfig.fetch: expected"},
        BadScript{"NotObject", R"([1])", "/: expected an object"},
        BadScript{"TooDeep", R"({"consent": {"a": {"b": {"c": {"d": {"e": {"f": {"g": {"h": {"i": {"j": {"k": {"l": {"m": {"n": {"o": {"p": {"q": 1}}}}}}}}}}}}}}}}}})",
                  "/consent/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p: nested too deeply"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultScriptTest, UnknownCallNameWarnsAndTheRestApplies) {
    // The first name lacks its last letter. A name that matches no call only warns, unlike a value
    // of the wrong type, which rejects the whole file.
    auto path = Write("typo.json", R"({"calls": {"consent.updat": "never", "consent.update": "never"}})");
    EXPECT_TRUE(sdk::FaultScript::LoadFile(path));
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "no stand-in makes the call \"consent.updat\""), 1);
    EXPECT_EQ(sdk::FaultScript::Get("consent.update").outcome, sdk::Outcome::Never);
}

TEST_F(FaultScriptTest, AnalyticsKeepsOrderedParametersIndexesAndWritesJsonLines) {
    auto path = ::testing::TempDir() + "sdk_analytics.jsonl";
    // Lines left by an earlier run must not be counted below.
    std::remove(path.c_str());
    ASSERT_TRUE(sdk::Analytics::OpenFileSink(path));
    sdk::AnalyticsTestSink sink;
    sdk::Analytics::LogEvent("first");
    sdk::Analytics::LogEvent("spend_virtual_currency", {{"value", 500}, {"item_name", "bike"}, {"at", 1.5}});
    sdk::Analytics::SetUserProperty("camera_xp", "classic");
    // Closed before the file is read back, so no line is still waiting in a buffer.
    sdk::Analytics::CloseFileSink();

    // The user property is not an event: the sink sees two events while the file gets three lines.
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sdk::Analytics::Events()[1].index, 1);
    // Indexes start at 0 and the given index is included, so asking from 1 returns only the second
    // of the two events.
    auto since = sdk::Analytics::EventsSince(1);
    ASSERT_EQ(since.size(), 1u);
    EXPECT_EQ(since[0].parameters[1].name, "item_name");
    EXPECT_EQ(sdk::Analytics::Count("first"), 1);
    EXPECT_EQ(sdk::Analytics::UserProperty("camera_xp"), "classic");

    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    // The parser throws on a malformed line, which fails the test.
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["event"], "spend_virtual_currency");
    // Parameters are stored as pairs in an array because order matters; nlohmann::json sorts the
    // keys of an object by default. Here value stays ahead of item_name and at.
    EXPECT_EQ(lines[1]["parameters"], nlohmann::json::parse(R"([["value",500],["item_name","bike"],["at",1.5]])"));
    EXPECT_EQ(lines[2]["userProperty"], "camera_xp");
}

struct CredentialCase { const char* id; const char* key; bool ok; };
class RevenueCredentials : public ::testing::TestWithParam<CredentialCase> {};

// The two checks are joined, so a case passes only if both the id and the key are well formed.
TEST_P(RevenueCredentials, OnlyWellFormedIdsAndKeysPass) {
    EXPECT_EQ(sdk::RevenueBridge::ValidAppId(GetParam().id) && sdk::RevenueBridge::ValidAppKey(GetParam().key),
              GetParam().ok);
}

// The first row is well formed. The next four each break one thing: an id of five digits, a letter
// in the id, capitals in the key, and a key of 31 characters instead of 32.
INSTANTIATE_TEST_SUITE_P(Forms, RevenueCredentials, ::testing::Values(
    CredentialCase{"123456", "0123456789abcdef0123456789abcdef", true},
    CredentialCase{"12345", "0123456789abcdef0123456789abcdef", false},
    CredentialCase{"12345a", "0123456789abcdef0123456789abcdef", false},
    CredentialCase{"123456", "0123456789ABCDEF0123456789abcdef", false},
    CredentialCase{"123456", "0123456789abcdef0123456789abcde", false},
    CredentialCase{"", "", false}));

TEST_F(FaultScriptTest, AttributionFailureIsLoggedByTheStandIn) {
    sdk::FaultScript::Set("attribution.init", {sdk::Outcome::Failure, 0, "no network"});
    sdk::Attribution::Initialize();
    // The answer arrives through the frame loop and not inside Initialize, so frames must run
    // before the result is checked.
    eng::Runtime::AdvanceFrames(2);
    EXPECT_FALSE(sdk::Attribution::Initialized());
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "no network"), 1);
}

}  // namespace

struct DeliveryCase {
    const char* name;
    sdk::CallScript script;
    bool delivered;    // in the file after 3 s
    int warnings;      // lines about delivery
};
class AnalyticsDelivery : public FaultScriptTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(AnalyticsDelivery, TheEventsFileInTheSaveDirectoryHoldsWhatWasDelivered) {
    const auto& c = GetParam();
    // Each case has its own directory, deleted first. OpenGameFile therefore has to create it, and
    // old lines cannot be counted.
    auto dir = std::filesystem::path(::testing::TempDir()) / fmt::format("sdk_save_{}", c.name);
    std::filesystem::remove_all(dir);
    sdk::FaultScript::Set("analytics.send", c.script);
    ASSERT_TRUE(sdk::Analytics::OpenGameFile(dir.string()));
    sdk::Analytics::LogEvent("ride_start");
    sdk::Analytics::LogEvent("crash", {{"speed", 42}});
    // 90 ticks of 1/30 s make 3 s. That is past the 1 s delay of the slow case, while the call
    // that never answers is still open.
    for (int i = 0; i < 90; ++i) eng::Runtime::Tick(1.0f / 30);
    sdk::Analytics::CloseFileSink();
    EXPECT_EQ(sdk::Analytics::Count("crash"), 1) << "the game's own record keeps every event";
    std::ifstream in(dir / "analytics_events.jsonl");
    ASSERT_TRUE(in) << "the file is made in the save directory";
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    // The file exists even when nothing was delivered; it is then empty, and closing the sink does
    // not write the waiting events into it.
    EXPECT_EQ(lines, c.delivered ? 2 : 0);
    EXPECT_EQ(sdk::Analytics::Undelivered(), c.delivered ? 0 : 2);
    // A failure gives one warning although two events are waiting. A call without an answer has
    // not failed, so it gives none.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "Analytics: events are not delivered"), c.warnings);
}

// Empty braces leave the script at its defaults, under which events are delivered at once.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AnalyticsDelivery,
    ::testing::Values(DeliveryCase{"Works", {}, true, 0},
                      DeliveryCase{"Slow", {sdk::Outcome::Slow, 1.0f}, true, 0},
                      DeliveryCase{"Fails", {sdk::Outcome::Failure, 0, "offline"}, false, 1},
                      DeliveryCase{"NeverAnswers", {sdk::Outcome::Never}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });
