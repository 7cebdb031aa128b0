/*
 * Starts the probe as a child process, sends it JSON commands and checks the answers and the exit
 * code. The local ProbeProcess adds the test content, a fixed seed and a private preferences
 * folder to the command line, then leaves the process and its pipe to the base from testsupport.
 * Commands meant to succeed go through Ok; expected refusals use Send, and the test inspects the
 * answer itself. A probe keeps its scenes, clock and field values between commands, so the steps
 * of a test depend on their order.
 */
#include <filesystem>
// The probe driven through a pipe, the way end-to-end tests and scripted rides use it.
#include <gtest/gtest.h>

#include "ProbeProcess.h"
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using Json = nlohmann::json;

namespace {

using testsupport::Env;

// A preferences folder of the probe's own; as a base it outlives the probe process that uses it.
struct PrivatePrefs {
    // Stays empty when mkdtemp fails, and the destructor then has nothing to remove.
    std::string dir;
    PrivatePrefs() {
        // A writable array, not a pointer to a literal, because mkdtemp puts the final name in
        // place of the X characters.
        char tmpl[] = "/tmp/motocity-probe-XXXXXX";
        if (mkdtemp(tmpl)) dir = tmpl;
    }
    ~PrivatePrefs() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

// The probe on the small test content.
class ProbeProcess : private PrivatePrefs, public testsupport::ProbeProcess {
public:
    // Bases are built in the order they are listed, so PrivatePrefs has filled dir by the time
    // Args reads it. Swapping the two would read a string that does not exist yet.
    explicit ProbeProcess(std::vector<std::string> extra = {}) : testsupport::ProbeProcess(Args(dir, extra)) {}

private:
    // Static because it runs while the bases are still being built, before there is a complete
    // object to call it on.
    static std::vector<std::string> Args(const std::string& prefs, const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--content", Env("MOTOCITY_SOURCE", ".") + "/tests/data/content", "--seed", "7",
                                      "--prefs", prefs};
        // Extras go last so that a repeated option can override the one given above.
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

Json Ok(ProbeProcess& p, const Json& cmd) { return p.SendOk(cmd); }

// One probe serves the whole test and the numbers build on each other: count starts at 4 and must
// be 7 after Add with 3.
TEST(ProbePipe, AnswersEveryCommandOnTheTestScene) {
    ProbeProcess p;
    ASSERT_TRUE(p.running());

    // With "world" the load brings City in beside Garage, yet Garage stays the active scene.
    Json scenes = Ok(p, {{"cmd", "load"}, {"scene", "Garage"}, {"world", 1}});
    ASSERT_EQ(scenes["scenes"].size(), 2u);
    EXPECT_EQ(scenes["active"], "Garage");
    EXPECT_EQ(scenes["scenes"][1]["name"], "City");
    // City is already loaded, so a third entry shows that an additive load adds another copy and
    // replaces nothing.
    EXPECT_EQ(Ok(p, {{"cmd", "load_additive"}, {"scene", "City"}})["scenes"].size(), 3u);
    // A load by index without "world" replaces all three scenes and leaves one.
    scenes = Ok(p, {{"cmd", "load"}, {"scene", 0}});
    EXPECT_EQ(scenes["scenes"].size(), 1u);
    EXPECT_EQ(Ok(p, {{"cmd", "scenes"}})["scenes"][0]["loaded"], true);

    Json player = Ok(p, {{"cmd", "find"}, {"object", "Player"}});
    EXPECT_EQ(player["exists"], true);
    EXPECT_EQ(player["tag"], "Player");
    EXPECT_EQ(player["layer"], 8);
    EXPECT_NEAR(player["rotation"][1].get<double>(), 90, 1e-3);
    Json cam = Ok(p, {{"cmd", "find"}, {"object", "Player/Pivot/Camera"}});
    EXPECT_NEAR(cam["position"][0].get<double>(), -1, 1e-4);  // turned by the player's 90 degrees
    EXPECT_NEAR(cam["position"][1].get<double>(), 3, 1e-4);
    EXPECT_EQ(Ok(p, {{"cmd", "find"}, {"object", "Sleeper"}})["active"], false);
    // For find, a missing object is a successful answer with "exists" false; get and set treat the
    // same name as an error.
    EXPECT_EQ(Ok(p, {{"cmd", "find"}, {"object", "Nobody"}})["exists"], false);

    // Serialised fields by object and component, or the first of a type when the object is left out.
    auto get = [&](const char* field) {
        return Ok(p, {{"cmd", "get"}, {"component", "ProbeFixture"}, {"field", field}})["value"];
    };
    EXPECT_EQ(get("count"), 4);
    EXPECT_EQ(get("mode"), "Busy");
    // A reference reads as an object holding the target's path, the same form that set takes
    // below. The extra parentheses keep the comma inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(get("target"), (Json{{"object", "Player/Pivot/Camera"}}));
    EXPECT_EQ(Ok(p, {{"cmd", "set"}, {"object", "Player"}, {"component", "ProbeFixture"}, {"field", "label"},
                     {"value", "blue"}})["value"], "blue");
    Ok(p, {{"cmd", "set"}, {"component", "ProbeFixture"}, {"field", "offset"}, {"value", {1, 2, 3}}});
    EXPECT_EQ(get("offset"), (Json{1.0, 2.0, 3.0}));
    Ok(p, {{"cmd", "set"}, {"component", "ProbeFixture"}, {"field", "target"}, {"value", {{"object", "Sleeper"}}}});
    EXPECT_EQ(get("target"), (Json{{"object", "Sleeper"}}));
    // The object is named because the first Transform found need not be the player's.
    Ok(p, {{"cmd", "set"}, {"object", "Player"}, {"component", "Transform"}, {"field", "position"}, {"value", {0, 5, 0}}});
    EXPECT_EQ(Ok(p, {{"cmd", "get"}, {"object", "Player"}, {"component", "Transform"}, {"field", "position"}})["value"],
              (Json{0.0, 5.0, 0.0}));

    Ok(p, {{"cmd", "call"}, {"object", "Player"}, {"component", "ProbeFixture"}, {"method", "Add"}, {"arg", 3}});
    Ok(p, {{"cmd", "call"}, {"component", "ProbeFixture"}, {"method", "Toggle"}});
    EXPECT_EQ(get("count"), 7);
    EXPECT_EQ(get("flag"), true);

    // The virtual clock.
    Json t = Ok(p, {{"cmd", "frames"}, {"n", 30}});
    // The clock has not moved before this, so frame equals n. Thirty frames make one second, a
    // default step of 1/30 s, and the fixture counts one update per frame.
    EXPECT_EQ(t["frame"], 30);
    EXPECT_NEAR(t["time"].get<double>(), 1.0, 1e-4);
    EXPECT_EQ(get("updates"), 30);
    EXPECT_EQ(Ok(p, {{"cmd", "timescale"}, {"value", 0.5}})["timeScale"], 0.5);
    // The seconds asked for are unscaled: 1 + 2 gives 3, while scaled time gains only 2 * 0.5 and
    // reaches 2.
    t = Ok(p, {{"cmd", "seconds"}, {"t", 2}, {"dt", 0.05}});
    EXPECT_NEAR(t["unscaledTime"].get<double>(), 3.0, 1e-3);
    EXPECT_NEAR(t["time"].get<double>(), 2.0, 1e-3);
    // Without a value the command only reports the scale and leaves it at 0.5.
    EXPECT_EQ(Ok(p, {{"cmd", "timescale"}})["timeScale"], 0.5);

    Ok(p, {{"cmd", "axis"}, {"name", "Vertical"}, {"value", 1}});
    Ok(p, {{"cmd", "key"}, {"name", "X"}, {"down", true}});

    // Quotes and SQL text in the key must be handled as plain data, so the value has to come back
    // under exactly this key.
    const char* key = "coins'; DROP TABLE prefs; --\"";
    Ok(p, {{"cmd", "prefs_set"}, {"key", key}, {"value", 250}});
    Json pref = Ok(p, {{"cmd", "prefs_get"}, {"key", key}});
    EXPECT_EQ(pref["int"], 250);
    EXPECT_EQ(pref["exists"], true);
    // With a "type" the answer carries a single "value", here the empty default of an absent
    // string; the untyped read above answers with "int".
    EXPECT_EQ(Ok(p, {{"cmd", "prefs_get"}, {"key", "absent"}, {"type", "string"}})["value"], "");

    Json log = Ok(p, {{"cmd", "log"}, {"since", 0}});
    EXPECT_TRUE(log["lines"].is_array());
    // "next" is the position after the last line returned, so asking from there gives nothing
    // until something new is logged.
    EXPECT_EQ(Ok(p, {{"cmd", "log"}, {"since", log["next"]}})["lines"].size(), 0u);
    EXPECT_TRUE(Ok(p, {{"cmd", "events"}, {"since", 0}})["events"].is_array());

    Ok(p, {{"cmd", "load"}, {"scene", "City"}});
    // Starts at height 10 and points straight down, so a distance of 10 puts the road surface at
    // height 0.
    Json ray = p.Send(Json{{"cmd", "raycast"}, {"from", {0, 10, 0}}, {"dir", {0, -1, 0}}, {"max", 100}});
    ASSERT_EQ(ray["ok"], true) << ray.dump();
    EXPECT_EQ(ray["hit"], true);
    EXPECT_EQ(ray["object"], "Road");
    EXPECT_EQ(ray["layerName"], "Water");
    EXPECT_NEAR(ray["distance"].get<double>(), 10.0, 1e-3);
    // A ray that meets nothing reports "hit" false, and "max" may be left out.
    EXPECT_EQ(p.Send(Json{{"cmd", "raycast"}, {"from", {0, 10, 0}}, {"dir", {0, 1, 0}}})["hit"], false);
    EXPECT_EQ(p.Send(Json{{"cmd", "axis"}, {"name", "NoSuchAxis"}, {"value", 1}})["ok"], false);

    Ok(p, {{"cmd", "quit"}});
    // Quit is answered first and the process ends afterwards, so the exit code has to be waited
    // for.
    EXPECT_EQ(p.Wait(), 0);
}

struct BadInput {
    // Kept as raw text, since a Json value could not hold the malformed lines.
    const char* line;
    const char* error;   // fragment of the answer's error
};

// All cases go to the same probe, so each answer also shows that the bad lines before it did not
// end the process or put answers out of step.
TEST(ProbePipe, BadInputAnswersNotOkAndTheProbeGoesOn) {
    ProbeProcess p;
    ASSERT_TRUE(p.running());
    Ok(p, {{"cmd", "load"}, {"scene", "Garage"}});
    // The large integers are chosen to look valid if cut to 32 bits: 4294967296 would become scene
    // 0 and 4294967297 would become 1. The last case asks for 86400 / 0.000001, about 86 billion
    // frames.
    const BadInput cases[] = {
        {"not json", "bad JSON"},
        {"[1, 2]", "a command is a JSON object"},
        {R"({"scene": 1})", "\"cmd\" is missing"},
        {R"({"cmd": "fly"})", "unknown command \"fly\""},
        {R"({"cmd": "load", "scene": "Moon"})", "Scene 'Moon' couldn't be loaded"},
        {R"({"cmd": "load", "scene": [1]})", "build index or a name"},
        {R"({"cmd": "find"})", "\"object\" must be"},
        {R"({"cmd": "get", "object": "Nobody", "component": "ProbeFixture", "field": "count"})", "no object \"Nobody\""},
        {R"({"cmd": "get", "object": "Player", "component": "Engine", "field": "rpm"})", "unknown component type \"Engine\""},
        {R"({"cmd": "get", "object": "Player/Pivot", "component": "ProbeFixture", "field": "count"})", "\"Player/Pivot\" has no ProbeFixture"},
        {R"({"cmd": "get", "component": "ProbeFixture", "field": "rpm"})", "ProbeFixture has no field \"rpm\""},
        {R"({"cmd": "get", "component": "Transform", "field": "mass"})", "Transform has no field \"mass\""},
        {R"({"cmd": "set", "component": "ProbeFixture", "field": "count", "value": "many"})", "ProbeFixture.count: expected an integer"},
        {R"({"cmd": "set", "component": "ProbeFixture", "field": "values", "value": [1, "x"]})", "ProbeFixture.values/1: expected an integer"},
        {R"({"cmd": "set", "component": "ProbeFixture", "field": "target", "value": {"object": "Nobody"}})", "no object \"Nobody\""},
        {R"({"cmd": "set", "component": "ProbeFixture", "field": "count"})", "\"value\" is missing"},
        {R"({"cmd": "set", "component": "Transform", "object": "Player", "field": "position", "value": [1]})", "position must be [x, y, z]"},
        {R"({"cmd": "call", "component": "ProbeFixture", "method": "Fly"})", "no bindable method \"Fly\""},
        {R"({"cmd": "call", "component": "ProbeFixture", "method": "Add", "arg": "two"})", "Add takes an int"},
        {R"({"cmd": "frames", "n": -1})", "\"n\" must be"},
        {R"({"cmd": "frames", "n": "ten"})", "\"n\" must be"},
        {R"({"cmd": "seconds", "t": 1, "dt": 0})", "\"dt\" must be"},
        {R"({"cmd": "axis", "name": "Vertical", "value": "up"})", "\"value\" must be a number"},
        {R"({"cmd": "key", "name": "X"})", "\"down\" must be"},
        {R"({"cmd": "prefs_set", "key": "k", "value": [1]})", "\"value\" must be an int"},
        {R"({"cmd": "timescale", "value": -1})", "\"value\" must be a number"},
        // A load that fails says so, whichever line comes first.
        {R"({"cmd": "load", "scene": "Broken"})", "scenes/Broken.json: bad JSON at byte"},
        {R"({"cmd": "load", "scene": 4294967296})", "\"scene\" must be a whole number"},
        // Numbers out of range are refused rather than wrapped.
        {R"({"cmd": "frames", "n": 4294967297})", "\"n\" must be"},
        {R"({"cmd": "prefs_set", "key": "k", "value": 4294967297})", "\"value\" must be a whole number"},
        {R"({"cmd": "call", "component": "ProbeFixture", "method": "Add", "arg": 4294967297})", "Add takes an int"},
        {R"({"cmd": "call", "component": "ProbeFixture", "method": "Add", "arg": 1e30})", "Add takes an int"},
        {R"({"cmd": "log", "since": 1e30})", "\"since\" must be"},
        {R"({"cmd": "events", "since": -1})", "\"since\" must be"},
        {R"({"cmd": "raycast", "from": [0, 1, 0], "dir": [0, -1, 0], "max": 1e300})", "\"max\" must be a number"},
        {R"({"cmd": "axis", "name": "Vertical", "value": 1e300})", "\"value\" must be a number"},
        // One command's work is bounded: a day at a microsecond a frame is refused, not run.
        {R"({"cmd": "seconds", "t": 86400, "dt": 0.000001})", "frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The std::string sends the line as it stands; turned into a Json it would arrive as a
        // quoted JSON string and "not json" would parse.
        Json a = p.Send(std::string(c.line));
        // Stops at the first missing answer, because the remaining cases need a probe that still
        // responds.
        ASSERT_TRUE(a.is_object()) << "no answer";
        EXPECT_EQ(a["ok"], false);
        // Only a fragment has to match. The default lets an answer without "error" fail the check
        // instead of throwing.
        EXPECT_NE(a.value("error", std::string()).find(c.error), std::string::npos) << a.dump();
    }
    // A failed set leaves the field as it was.
    EXPECT_EQ(Ok(p, {{"cmd", "get"}, {"component", "ProbeFixture"}, {"field", "values"}})["value"], (Json{1, 2}));
    // The failed loads of "Moon" and "Broken" must not have unloaded or replaced the current
    // scene.
    EXPECT_EQ(Ok(p, {{"cmd", "scenes"}})["active"], "Garage");
}

// The first probe saves 5000, then the folder loses its write permission and a second probe must
// still read that value, report the failed save and keep 4000 for its session.
TEST(ProbePipe, PrefsSetInAFolderThatCannotBeWrittenAnswersAnError) {
    PrivatePrefs prefs;
    {
        ProbeProcess first({"--prefs", prefs.dir});  // the last --prefs wins
        Ok(first, {{"cmd", "prefs_set"}, {"key", "coins"}, {"value", 5000}});
        Ok(first, {{"cmd", "quit"}});
        // The first probe must have ended before the permissions change, so that its save is
        // finished and it no longer holds the store.
        first.Wait();
    }
    // Read and execute for everyone: mkdtemp gives access to the owner alone, and the child may
    // run as another user. Without write permission no file can be created beside the store.
    std::filesystem::permissions(prefs.dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                 std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // As nobody when the tests run as root, who may write anywhere.
    pid_t pid = fork();
    if (pid == 0) {
        // The group is changed first, since a process that has given up root may no longer change
        // it. Code 90 keeps a failure here apart from the checks' own codes 1 to 3.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        // The child reports through its exit code because a gtest failure recorded in it would not
        // reach the parent. If several checks fail, the last one sets the code.
        int code = 0;
        {
            // The inner block ends this probe and removes its own folder before _exit, which runs
            // no destructors.
            ProbeProcess p({"--prefs", prefs.dir});
            Json got = p.Send(Json{{"cmd", "prefs_get"}, {"key", "coins"}, {"type", "int"}});
            if (got.value("value", 0) != 5000) code = 1;  // the saved value is read
            Json set = p.Send(Json{{"cmd", "prefs_set"}, {"key", "coins"}, {"value", 4000}});
            // "ok" defaults to true here so that an answer lacking the field counts as a failure,
            // not as the expected refusal.
            if (set.value("ok", true) || set.value("error", std::string()).find("kept in memory only") == std::string::npos)
                code = 2;
            Json now = p.Send(Json{{"cmd", "prefs_get"}, {"key", "coins"}, {"type", "int"}});
            if (now.value("value", 0) != 4000) code = 3;  // and the session goes on with the change
        }
        // Leaves at once: returning would run the rest of the tests a second time in the child and
        // let its copy of prefs remove the shared folder.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Comes after the wait, so the child sees the folder read-only throughout, and before prefs is
    // destroyed, because removing the files needs write permission again.
    std::filesystem::permissions(prefs.dir, std::filesystem::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The process starts normally and then ends by itself with code 2; no command is sent.
TEST(ProbePipe, RefusesUnknownOptions) {
    ProbeProcess p({"--fast"});
    ASSERT_TRUE(p.running());
    EXPECT_EQ(p.Wait(), 2);
}

}  // namespace
