// A fault in a scene file gives one error naming the file and the place, and the rest loads.
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "tests/content/AllKinds.h"
#include "tests/content/ContentRoot.h"

using namespace eng;

namespace {

// One row of the table below: a faulty object as JSON text and what loading it must report.
struct Malformed {
    const char* name;
    const char* object;    // the faulty first object; a good one follows it
    const char* message;   // expected in the one error, after "scenes/Bad.json: "
    bool rest = true;      // whether the good object still loads
};

class MalformedFile : public ContentTest, public ::testing::WithParamInterface<Malformed> {};

// Wraps the faulty object and a good one in a scene file, loads it through SceneManager and reads
// the outcome from the log. The scene must give exactly one error, and the good object's presence
// must match the row's rest flag.
TEST_P(MalformedFile, OneErrorNamingFileAndPath) {
    const Malformed& m = GetParam();
    // The faulty object comes first, so the expected paths start with /objects/0. The good one has
    // id 9 because some rows refer to it: their reference resolves, and only the method, index or
    // argument is at fault.
    Write("scenes/Bad.json", std::string(R"({"scene": "Bad", "objects": [)") + m.object +
                                 R"(, {"name": "Good", "id": 9, "components": [{"type": "AllKinds"}]}]})");
    SceneManager::SetBuildList({{0, "Bad", "scenes/Bad.json"}});
    SceneManager::LoadScene("Bad");
    // LoadScene only queues the load; without this flush the log would be read before the file
    // was.
    SceneManager::FlushPendingLoads();
    std::vector<std::string> errors;
    for (auto& e : Log::History())
        if (e.level == LogLevel::Error) errors.push_back(e.text);
    // Stops here when nothing was logged, because back() and front() below need at least one
    // entry.
    ASSERT_GE(errors.size(), 1u);
    EXPECT_EQ(errors.size(), 1u) << errors.back();
    // Searches for file name, separator and message as one string, so the right message under
    // another file or path does not pass.
    EXPECT_NE(errors.front().find(std::string("scenes/Bad.json: ") + m.message), std::string::npos) << errors.front();
    // Compares both ways: a row with rest set to false fails if the good object does appear. Text
    // that is not JSON at all is such a row, since no object can be read from it.
    EXPECT_EQ(GameObject::Find("Good") != nullptr, m.rest);
}

// 4294967297 is 2^32 + 1, which would turn into a plausible 1 if cut to 32 bits, so the integer,
// enum, layer and binding argument rows all use it. 1e30 is a valid double but no int, and 1e300
// is a valid double beyond the largest float, about 3.4e38. The path goes down to the faulty
// element: in ["a", 2] it ends in /names/1. The last argument turns the row name into the test
// name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFile,
    ::testing::Values(
        Malformed{"BadJson", R"({"name": "A",, })", "bad JSON at byte", false},
        Malformed{"UnknownComponent", R"({"name": "A", "components": [{"type": "Nope"}]})",
                  "/objects/0/components/0: unknown component type \"Nope\""},
        Malformed{"WrongFieldType", R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"i": "seven"}}]})",
                  "/objects/0/components/0/fields/i: expected an integer"},
        Malformed{"WrongElementType",
                  R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"names": ["a", 2]}}]})",
                  "/objects/0/components/0/fields/names/1: expected a string"},
        Malformed{"DanglingReference",
                  R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"other": {"ref": 42}}}]})",
                  "/objects/0/components/0/fields/other: dangling reference to id 42"},
        Malformed{"MissingAsset",
                  R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"settings": {"asset": "nope"}}}]})",
                  "/objects/0/components/0/fields/settings: asset \"nope\" is missing"},
        Malformed{"BindingToMissingMethod",
                  R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"onClick": {"target": {"ref": 9, "component": "AllKinds"}, "method": "Fly"}}}]})",
                  "/objects/0/components/0/fields/onClick/target: \"AllKinds\" has no bindable method \"Fly\""},
        Malformed{"NameNotText", R"({"name": 5, "components": [{"type": "AllKinds"}]})",
                  "/objects/0/name: expected a string; object skipped"},
        Malformed{"StaticNotBoolean", R"({"name": "A", "static": "yes"})",
                  "/objects/0/static: expected a boolean; object skipped"},
        Malformed{"ChildNameNotText", R"({"name": "A", "children": [{"name": ["B"]}]})",
                  "/objects/0/children/0/name: expected a string; object skipped"},
        Malformed{"ComponentTypeNotText", R"({"name": "A", "components": [{"type": 3}]})",
                  "/objects/0/components/0/type: expected a component type name; component skipped"},
        Malformed{"ReferenceIndexNotNumber",
                  R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"other": {"ref": 9, "component": "AllKinds", "index": "x"}}}]})",
                  "/objects/0/components/0/fields/other: reference index \"x\" is not a component index"},
        Malformed{"IntBeyondRange", R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"i": 4294967297}}]})",
                  "/objects/0/components/0/fields/i: 4294967297 is out of range (-2147483648 to 2147483647)"},
        Malformed{"IntFromHugeFloat", R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"i": 1e30}}]})",
                  "/objects/0/components/0/fields/i: 1e+30 is out of range"},
        Malformed{"FloatBeyondRange", R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"f": 1e300}}]})",
                  "/objects/0/components/0/fields/f: 1e+300 is out of range"},
        Malformed{"VectorBeyondRange", R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"v3": [0, 1e300, 0]}}]})",
                  "/objects/0/components/0/fields/v3: expected 3 numbers for a Vector3"},
        Malformed{"EnumBeyondNames", R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"mode": 4294967297}}]})",
                  "/objects/0/components/0/fields/mode: enum value 4294967297 is out of range"},
        Malformed{"LayerBeyondRange", R"({"name": "A", "layer": 4294967297})", "/objects/0/layer: unknown layer 4294967297"},
        Malformed{"BindingArgumentBeyondInt",
                  R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"onClick": {"target": {"ref": 9, "component": "AllKinds"}, "method": "Add", "arg": 4294967297}}}]})",
                  "/objects/0/components/0/fields/onClick/arg: argument 4294967297 is out of the int range"},
        Malformed{"BadResourceRef",
                  R"({"name": "A", "components": [{"type": "AllKinds", "fields": {"resource": {"assetGuid": 5}}}]})",
                  "/objects/0/components/0/fields/resource/assetGuid: expected a string"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentTest, TemplateErrorNamesTheTemplateFileOnce) {
    // Every bike template is named "Player"; only the file tells them apart.
    Write("templates/BikeB.json",
          R"({"template": "Player", "object": {"name": "Player", "children": [{"name": 7}, {"name": "Seat"}]}})");
    // The fault does not stop the template from loading; the broken child is left out and the rest
    // can still be instantiated.
    auto t = Resources::Load<Template>("templates/BikeB");
    ASSERT_NE(t, nullptr);
    GameObject* clone = Instantiate(*t);
    ASSERT_NE(clone, nullptr);
    // Counted after both the load and the Instantiate, so the same fault reported by each of them
    // would give 2.
    EXPECT_EQ(Errors(), 1);
    // A template holds a single object under "object", so its paths start there and not at
    // /objects/0.
    EXPECT_TRUE(Logged("templates/BikeB.json: /object/children/0/name: expected a string; object skipped"));
    // The unnamed child leaves no gap: "Seat" was second in the file and is child 0 of the clone.
    ASSERT_EQ(clone->transform()->childCount(), 1);
    EXPECT_EQ(clone->transform()->GetChild(0)->gameObject()->name(), "Seat");
}

// A bad field costs only itself: laps stays at its constructed value of 3, while topSpeed from the
// same file is still set to 80.
TEST_F(ContentTest, MalformedSettingsAssetKeepsDefaultsForBadFields) {
    Write("settings/Track.json", R"({"type": "TrackSettings", "fields": {"laps": "many", "topSpeed": 80}})");
    auto t = Resources::Load<TrackSettings>("settings/Track");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->laps, 3);
    EXPECT_FLOAT_EQ(t->topSpeed, 80);
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(Logged("settings/Track.json: /fields/laps: expected an integer"));

    Write("settings/Unknown.json", R"({"type": "NoSuchSettings", "fields": {}})");
    // Asked for as the base type Asset, so the null comes from the unknown type name and not from
    // a mismatch with the requested type.
    EXPECT_EQ(Resources::Load<Asset>("settings/Unknown"), nullptr);
    EXPECT_TRUE(Logged("settings/Unknown.json: /type: unknown settings asset type \"NoSuchSettings\""));
}

}  // namespace
