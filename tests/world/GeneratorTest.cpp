// The generator as the build runs it: same input, same bytes; the committed content/ is its
// current output; a description with an error writes nothing and names the file and the place.
#include <unistd.h>

#include "WorldContent.h"
#include "tools/contentgen/Generator.h"

using namespace contentgen;
using namespace worldtest;
namespace fs = std::filesystem;

namespace {

// Maps each regular file's path to its full text. Paths are relative to the root and use forward
// slashes, so trees under different roots compare equal with ==. Directories are skipped, so an
// empty one leaves no trace in the result, and a root that does not exist throws.
std::map<std::string, std::string> ReadTree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = ReadText(e.path());
    return out;
}

// Owns a fresh directory for one test and deletes it with its contents at the end of the scope,
// also when a failed ASSERT returns early.
class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "contentgen-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place with a unique suffix, so it needs
        // the string's own writable buffer, not a constant.
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

TEST(Generator, TwoRunsWriteIdenticalFilesAndMatchTheCommittedContent) {
    TempDir tmp;
    std::string error;
    // Each run gets an output directory of its own, so the second cannot pass by finding the first
    // one's files. A failed run ends the test here, before any tree is read.
    ASSERT_TRUE(contentgen::Run(ToolsDir(), (tmp.path / "a").string(), &error)) << error;
    ASSERT_TRUE(contentgen::Run(ToolsDir(), (tmp.path / "b").string(), &error)) << error;
    auto a = ReadTree(tmp.path / "a"), b = ReadTree(tmp.path / "b");
    EXPECT_EQ(a, b);
    // The game runs from a clean clone: what is committed is what the generator writes now.
    auto committed = ReadTree(ContentDir());
    // The count comes first because operator[] would add an empty entry for a missing file. This
    // loop finds files that are missing or differ, the next one files left over in the committed
    // tree.
    for (auto& [rel, text] : a) EXPECT_TRUE(committed.count(rel) && committed[rel] == text) << rel << " is out of date";
    for (auto& [rel, text] : committed) EXPECT_TRUE(a.count(rel)) << rel << " is not generated any more";
}

TEST(Generator, RerunReplacesTheOutputAndLeavesNoTemporaryDirectory) {
    TempDir tmp;
    fs::path out = tmp.path / "content";
    fs::create_directories(out / "scenes");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // generator runs. It stands for a scene that an earlier run wrote and the descriptions no
    // longer produce.
    std::ofstream(out / "scenes" / "Stale.json") << "{}";
    std::string error;
    ASSERT_TRUE(contentgen::Run(ToolsDir(), out.string(), &error)) << error;
    EXPECT_FALSE(fs::exists(out / "scenes" / "Stale.json"));
    EXPECT_TRUE(fs::exists(out / "scenes" / "Riding.json"));
    std::vector<std::string> entries;
    for (auto& e : fs::directory_iterator(tmp.path)) entries.push_back(e.path().filename().string());
    // Looking at the parent directory shows that the run left no working directory beside its
    // output.
    EXPECT_EQ(entries, std::vector<std::string>{"content"});
}

// One case is a single text edit to a valid description, together with the part of the message it
// must cause.
struct BadInput {
    const char* label;
    const char* file;     // under tools/
    const char* find;     // text replaced in it
    const char* replace;
    const char* expected; // the message holds this (file and place)
};

class BadDescription : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadDescription, NamesTheFileAndThePlaceAndWritesNothing) {
    const BadInput& c = GetParam();
    TempDir tmp;
    fs::path tools = tmp.path / "tools";
    // The edit is made in a copy, so the real descriptions stay untouched and each case starts
    // from valid input.
    fs::copy(ToolsDir(), tools, fs::copy_options::recursive);
    fs::remove_all(tools / "contentgen");
    std::string text = ReadText(tools / c.file);
    // Only the first occurrence is replaced, and the expected place depends on that: the first
    // "width": 14 belongs to ramp 0. If a description changes so that the text no longer occurs,
    // the ASSERT stops the case instead of running it on unedited input.
    auto at = text.find(c.find);
    ASSERT_NE(at, std::string::npos) << c.find;
    text.replace(at, std::strlen(c.find), c.replace);
    // Binary mode writes the text back byte for byte, and the stream closes before the generator
    // reads the file.
    std::ofstream(tools / c.file, std::ios::binary | std::ios::trunc) << text;

    fs::path out = tmp.path / "content";
    fs::create_directories(out);
    // The output directory already holds a file, so the test can tell a run that leaves old output
    // alone from one that clears it before finding the error.
    std::ofstream(out / "keep.txt") << "old";
    std::string error;
    EXPECT_FALSE(contentgen::Run(tools.string(), out.string(), &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    EXPECT_EQ(ReadTree(out), (std::map<std::string, std::string>{{"keep.txt", "old"}}));
    // The directory the new output is built in must not be left behind after a failure either.
    EXPECT_FALSE(fs::exists(tmp.path / "content.new"));
}

// Places in the messages are JSON paths with indexes from 0, so /roads/1 is the second road;
// inserting an entry ahead of it in the description shifts the expected place. The label becomes
// part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDescription,
    ::testing::Values(
        BadInput{"Syntax", "map/ground.json", "\"slabs\": [", "\"slabs\": [,", "map/ground.json: /: parse error at line"},
        BadInput{"WrongType", "map/ground.json", "\"width\": 14", "\"width\": \"wide\"", "map/ground.json: /ramps/0/width: expected a number"},
        BadInput{"ZeroWidth", "map/ground.json", "\"width\": 14", "\"width\": 0", "map/ground.json: /ramps/0/width: expected a number above 0"},
        BadInput{"Missing", "map/roads.json", "\"spacing\": 30,", "", "map/roads.json: /: missing \"spacing\""},
        BadInput{"UnknownJunction", "map/roads.json", "{\"from\": \"K1\", \"to\": \"P0\"", "{\"from\": \"K1\", \"to\": \"Nowhere\"",
                 "map/roads.json: /roads/1: unknown junction \"Nowhere\""},
        BadInput{"RoadOverTheSea", "map/roads.json", "\"P6\": [2025, 1150]", "\"P6\": [2300, 1150]",
                 "map/roads.json: /roads/5: no ground under the road"},
        BadInput{"UnknownTag", "map/zones.json", "\"tag\": \"FallPort\"", "\"tag\": \"FallHarbour\"",
                 "map/zones.json: /restricted/6/tag: tag \"FallHarbour\" is not in map/lists.json"},
        BadInput{"UnknownLayer", "map/city.json", "\"layer\": \"Ramp\"", "\"layer\": \"Rampe\"",
                 "map/city.json: /ramps/0/layer: unknown layer \"Rampe\""},
        BadInput{"BuildingOnAFixedPoint", "map/port.json", "\"min\": [1566, 626], \"max\": [1574, 634]",
                 "\"min\": [1495, 610], \"max\": [1505, 630]", "map/port.json: /buildings/0: stands within 6 m of a fixed coordinate"},
        BadInput{"MisspeltKey", "map/ground.json", "\"thickness\": 1.7", "\"thicknes\": 1.7",
                 "map/ground.json: /slabs/14/thicknes: unknown key \"thicknes\""},
        BadInput{"BadColour", "map/port.json", "\"#d0a030\"", "\"yellow\"", "map/port.json: /buildings/0/color: expected a colour"},
        BadInput{"BadPaletteColour", "map/port.json", "\"colors\": [\"#9b8f7e\"", "\"colors\": [\"#9b8f7\"",
                 "map/port.json: /rows/0/colors/0: expected a colour"},
        BadInput{"EmptyPalette", "map/industry.json", "\"colors\": [\"#9a8d7a\", \"#5f7f6a\", \"#a06a50\"]", "\"colors\": []",
                 "map/industry.json: /rows/1/colors: expected at least one colour"},
        BadInput{"BadRoadPaint", "map/roads.json", "\"paint\": \"#46454a\"", "\"paint\": \"asphalt\"",
                 "map/roads.json: /roads/14/paint: expected a colour"},
        BadInput{"OverlappingStreamingAreas", "map/zones.json", "\"port\": [{\"min\": [880,", "\"port\": [{\"min\": [800,",
                 "map/zones.json: /areas/port/0: overlaps an area box of zone \"city\" at /areas/city/0"},
        BadInput{"FixedPointNotANumber", "fixed_points.json", "[-477, 5, -190]", "[-477, \"5\", -190]",
                 "fixed_points.json: /points/0/pos/1: expected a number"},
        BadInput{"BikeSpeedBarBeyondTheGarage", "map/bikes.json", "\"speedBar\": 1100", "\"speedBar\": 9000100",
                 "map/bikes.json: /catalogue/11/speedBar: expected 100 to 1250"},
        BadInput{"BikeClassNotTheGarages", "map/bikes.json", "\"model\": \"Vespa\", \"kind\": \"scooter\", \"class\": \"D\"",
                 "\"model\": \"Vespa\", \"kind\": \"scooter\", \"class\": \"A\"", "map/bikes.json: /catalogue/2/class: the garage gives bike 2 the class D"},
        BadInput{"BikeFigureWithoutUnit", "map/bikes.json", "\"drag\": {\"unit\": \"1/s, linear air drag of the body\", ",
                 "\"drag\": {\"unit\": \"\", ", "map/bikes.json: /fields/drag/unit: a unit is required"},
        BadInput{"BikeFigureUndocumented", "map/bikes.json", "\"drag\": 0.005,", "\"drag\": 0.005, \"boost\": 2,",
                 "map/bikes.json: /drive/boost: unknown key \"boost\""},
        BadInput{"GroundTagUnknown", "map/ground.json", "\"name\": \"Beach\", \"tag\": \"ground\"",
                 "\"name\": \"Beach\", \"tag\": \"sand\"", "map/ground.json: /slabs/2/tag: tag \"sand\" is not in map/lists.json"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Generator, BuildListLayersAndTagsAreThoseTheGameNames) {
    auto build = ReadJson(ContentDir() + "/build_list.json")["scenes"];
    // These seven scenes must hold indexes 0 to 6 in this order. Further scenes may follow in any
    // order, and the check below requires at least one.
    const std::vector<std::string> fixedOrder{"Boot", "Menu", "Riding", "MyCity", "Industry", "OffRoad", "Port-New-V2"};
    ASSERT_GT(build.size(), fixedOrder.size());
    for (size_t i = 0; i < build.size(); ++i) {
        // The stored index must equal the position in the list, so inserting a scene means
        // renumbering those after it.
        EXPECT_EQ(build[i]["index"], int(i));
        if (i < fixedOrder.size()) {
            EXPECT_EQ(build[i]["name"], fixedOrder[i]);
        }
        EXPECT_TRUE(fs::exists(ContentDir() + "/" + build[i]["file"].get<std::string>())) << build[i]["file"];
    }
    auto layers = ReadJson(ContentDir() + "/data/layers.json");
    std::map<std::string, int> byName;
    for (auto& l : layers["layers"]) byName[l["name"]] = l["index"];
    // Built-in layers keep the engine's numbers.
    EXPECT_EQ(byName["Default"], 0);
    EXPECT_EQ(byName["TransparentFX"], 1);
    EXPECT_EQ(byName["Ignore Raycast"], 2);
    EXPECT_EQ(byName["Water"], 4);
    EXPECT_EQ(byName["UI"], 5);
    for (const char* n : {"Buildings", "RacingProps", "Traffic", "Ramp", "BikeCollXRoad", "Coche", "Player", "Obstacle",
                          "Train", "Carton", "DetectCollision", "CollMoto", "Publi", "InGameAds", "Hiter", "WheelCollider"})
        EXPECT_TRUE(byName.count(n)) << n;
    // The exact count makes any change to the list of non-ground layers show up here, so it has to
    // be updated along with that list.
    EXPECT_EQ(layers["nonGroundLayers"].size(), 14u);

    // Every layer and tag a scene uses is listed; ids are unique within a file.
    std::set<int> layerIds;
    // Scenes refer to layers by number but to tags by text, hence a set of indexes here and a set
    // of names below.
    for (auto& [n, i] : byName) layerIds.insert(i);
    std::set<std::string> tags;
    auto tagList = ReadJson(ContentDir() + "/data/tags.json");
    for (auto& t : tagList["tags"]) tags.insert(t.get<std::string>());
    for (auto& s : build) {
        auto scene = ReadJson(ContentDir() + "/" + s["file"].get<std::string>());
        EXPECT_EQ(scene["scene"], s["name"]);
        // A new set for each scene: an id may occur again in another file, but not twice in one.
        std::set<int> ids;
        // A std::function gives the lambda a name by which it can call itself for the children. It
        // holds ids by reference, so it must not outlive this pass of the loop.
        std::function<void(const Json&)> walk = [&](const Json& o) {
            // Layer, tag and id are optional; an object without one of them skips that check.
            if (o.contains("layer")) {
                EXPECT_TRUE(layerIds.count(o["layer"].get<int>())) << o["name"];
            }
            if (o.contains("tag")) {
                EXPECT_TRUE(tags.count(o["tag"].get<std::string>())) << o["tag"];
            }
            if (o.contains("id")) {
                // insert reports false in second when the id was already there, which is how a
                // duplicate is caught.
                EXPECT_TRUE(ids.insert(o["id"].get<int>()).second) << o["name"];
            }
            // An object without children yields an empty array, which ends the recursion.
            for (auto& c : o.value("children", Json::array())) walk(c);
        };
        for (auto& o : scene["objects"]) walk(o);
    }
}

}  // namespace
