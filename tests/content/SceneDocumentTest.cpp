// Scene files go through a fast reader that turns one object at a time into JSON; what it builds
// must be what the JSON library's own parse builds, and text it refuses takes the usual road.
#include <gtest/gtest.h>

#include "engine/content/SceneFile.h"
#include "engine/core/Hierarchy.h"
#include "engine/scene/SceneManager.h"
#include "tests/content/AllKinds.h"
#include "tests/content/ContentRoot.h"

using namespace eng;

namespace {

// Negative, unsigned and float numbers, a key given twice, escapes, nesting, references across roots.
const char* kObjects = R"([
  {"name": "A\u00e9\n", "id": 1, "tag": "Player", "layer": 3, "static": true,
   "transform": {"position": [-1, 2.5, 3e2], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
   "components": [{"type": "AllKinds", "fields": {"i": -7, "f": 0.1, "names": ["x", "y"], "other": {"ref": 2}}}],
   "children": [{"name": "Kid", "id": 3, "active": false, "components": [{"type": "AllKinds", "enabled": false, "fields": {"i": 18446744073709551615}}]}]},
  {"name": "first", "name": "B", "id": 2, "components": [{"type": "AllKinds", "fields": {"i": 4, "other": {"ref": 3}}}]}
])";

// A reference out of the saved hierarchy names its target instead of its handle slot.
void NameOutsideReferences(Json& j) {
    if (j.is_object() && j.contains("ext") && j["ext"].is_array()) {
        Object* o = HandleTable::Get(j["ext"][0].get<uint32_t>(), j["ext"][1].get<uint32_t>());
        j["ext"] = o ? o->name() : "none";
        return;
    }
    if (j.is_structured())
        for (auto& x : j) NameOutsideReferences(x);
}

class SceneDocumentTest : public ContentTest {
protected:
    /// Every root of the loaded scene, saved back to JSON.
    static Json Loaded() {
        Json out = Json::array();
        for (auto* go : GameObject::All(true))
            if (!go->transform()->parent()) out.push_back(SaveHierarchy(go));
        NameOutsideReferences(out);
        return out;
    }
    Json LoadThroughTheSceneManager(const std::string& text) {
        Write("scenes/S.json", text);
        SceneManager::SetBuildList({{0, "S", "scenes/S.json"}});
        SceneManager::LoadScene("S");
        SceneManager::FlushPendingLoads();
        return Loaded();
    }
    static Json BuildFromTheLibrarysParse(const std::string& text) {
        StaticReset::ResetAll();
        Scene s = Scenes::Create("S");
        BuildSceneObjects(Json::parse(text), "scenes/S.json", s);
        return Loaded();
    }
};

TEST_F(SceneDocumentTest, BuildsWhatTheLibrarysParseBuilds) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"plain", std::string(R"({"scene": "S", "objects": )") + kObjects + "}"},
        {"byte-order mark", "\xEF\xBB\xBF" + std::string(R"({"scene": "S", "objects": )") + kObjects + "}"},
        {"number past 64 bits", std::string(R"({"scene": "S", "big": 1234567890123456789012345, "objects": )") + kObjects + "}"},
        {"objects twice", std::string(R"({"scene": "S", "objects": [{"name": "Gone"}], "objects": )") + kObjects + "}"},
    };
    for (auto& c : cases) {
        Log::ClearHistory();
        Json fast = LoadThroughTheSceneManager(c.text);
        EXPECT_EQ(Errors(), 0) << c.name;
        ASSERT_EQ(fast.size(), 2u) << c.name;
        Json reference = BuildFromTheLibrarysParse(c.text);
        EXPECT_EQ(fast, reference) << c.name << "\n" << fast.dump() << "\n" << reference.dump();
        Resources::SetRoot(root.string());
    }
}

TEST_F(SceneDocumentTest, ObjectsThatAreNotAListSayWhereAsBefore) {
    Json fast = LoadThroughTheSceneManager(R"({"scene": "S", "objects": {"name": "A"}})");
    EXPECT_TRUE(fast.empty());
    EXPECT_EQ(Log::Count(LogLevel::Error, "scenes/S.json: /objects: expected a list of objects"), 1);
}

}  // namespace
