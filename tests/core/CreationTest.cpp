/*
 * Builds hierarchies from JSON and checks what creation callbacks can see and when they run.
 * Looker performs several lookups inside Awake and OnEnable and writes the results as text lines,
 * which the tests compare with an exact list, so the order of callbacks is checked too. Switcher
 * turns off another object of the same build from its Awake, and Counted shows whether that
 * object's own Awake was held back. The records are static and outlive a test, so they are cleared
 * before use.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/TypeRegistry.h"

using namespace eng;

namespace {
// Has no behaviour of its own; it is there to be found by type.
class Marker : public Behaviour {};
ENG_COMPONENT(Marker, Behaviour);

// Records, in each creation callback, what the lookups see of the objects named in `looksFor`.
class Looker : public Behaviour {
public:
    std::vector<std::string> looksFor;
    static inline std::vector<std::string> seen;
    static void Describe(TypeBuilder<Looker>& t) { t.Field("looksFor", &Looker::looksFor); }
    // Adds one line for each name, with a word for every lookup that found it. If all succeed the
    // line reads "Awake Bike(Clone) finds Wheel: Find active FindObjectOfType InChildren"; if none
    // does, it ends at the colon.
    void Look(const char* when) {
        for (auto& name : looksFor) {
            GameObject* found = GameObject::Find(name);
            std::string line = std::string(when) + " " + gameObject()->name() + " finds " + name + ":";
            line += found ? " Find" : "";
            line += found && found->activeInHierarchy() ? " active" : "";
            Marker* m = GameObject::FindObjectOfType<Marker>();
            // The type lookup returns a single Marker, so it counts only when that Marker sits on
            // the object being looked for.
            line += m && m->gameObject()->name() == name ? " FindObjectOfType" : "";
            Marker* c = GetComponentInChildren<Marker>();
            line += c && c->gameObject()->name() == name ? " InChildren" : "";
            seen.push_back(line);
        }
    }
    void Awake() override { Look("Awake"); }
    void OnEnable() override { Look("OnEnable"); }
};
ENG_COMPONENT(Looker, Behaviour);

class Creation : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Looker::seen.clear();
    }
};
}  // namespace

// Wheel lies two levels below the object that looks for it, so the whole tree has to exist and be
// active before the first Awake runs. Shadow exists as well, but Find passes over inactive
// objects.
TEST_F(Creation, ATemplatesCreationCallbacksFindItsWholeHierarchyActive) {
    Json t = Json::parse(R"({"name": "Bike",
        "components": [{"type": "Looker", "fields": {"looksFor": ["Wheel", "Shadow"]}}],
        "children": [{"name": "Body", "children": [{"name": "Wheel", "components": [{"type": "Marker"}]}]},
                     {"name": "Shadow", "active": false}]})");
    Instantiate(t, "Bike");
    EXPECT_EQ(Looker::seen, (std::vector<std::string>{
                                "Awake Bike(Clone) finds Wheel: Find active FindObjectOfType InChildren",
                                "Awake Bike(Clone) finds Shadow:",  // inactive as authored
                                "OnEnable Bike(Clone) finds Wheel: Find active FindObjectOfType InChildren",
                                "OnEnable Bike(Clone) finds Shadow:",
                            }));
}

TEST_F(Creation, ASceneFilesCreationCallbacksFindEveryRoot) {
    Json doc = Json::parse(R"({"scene": "S", "objects": [
        {"name": "First", "components": [{"type": "Looker", "fields": {"looksFor": ["Last"]}}]},
        {"name": "Middle"},
        {"name": "Last", "components": [{"type": "Marker"}]}]})");
    // The result counts the root objects built. "InChildren" is absent from the lines below
    // because Last is a separate root, not a child of First.
    EXPECT_EQ(BuildSceneObjects(doc, "s.json", scene), 3);
    EXPECT_EQ(Looker::seen, (std::vector<std::string>{"Awake First finds Last: Find active FindObjectOfType",
                                                      "OnEnable First finds Last: Find active FindObjectOfType"}));
}

namespace {
// Switches another object of the same build off in its creation callback.
class Switcher : public Behaviour {
public:
    // Filled from the "ref" in the JSON, so it has to be resolved before Awake runs.
    Handle<GameObject> target;
    static void Describe(TypeBuilder<Switcher>& t) { t.Field("target", &Switcher::target); }
    void Awake() override {
        if (target) target->SetActive(false);
    }
};
ENG_COMPONENT(Switcher, Behaviour);

class Counted : public Behaviour {
public:
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};
ENG_COMPONENT(Counted, Behaviour);
}  // namespace

// Root's Awake switches Late off before Late has had its own. Late and its child Leaf must then
// miss Awake during the build and get it when Late is switched on.
TEST_F(Creation, AnObjectSwitchedOffByAnEarlierCreationCallbackIsCreatedWhenSwitchedOn) {
    Counted::awakes = 0;
    Json t = Json::parse(R"({"name": "Root", "id": 1,
        "components": [{"type": "Switcher", "fields": {"target": {"ref": 2}}}],
        "children": [{"name": "Late", "id": 2, "components": [{"type": "Counted"}],
                      "children": [{"name": "Leaf", "components": [{"type": "Counted"}]}]}]})");
    GameObject* root = Instantiate(t, "Root");
    EXPECT_EQ(Counted::awakes, 0);
    GameObject* late = root->transform()->GetChild(0)->gameObject();
    EXPECT_FALSE(late->activeInHierarchy());
    // Leaf was never switched off itself; it is inactive through its parent.
    EXPECT_FALSE(late->transform()->GetChild(0)->gameObject()->activeInHierarchy());
    late->SetActive(true);
    // One Awake for Late and one for Leaf; a higher count would mean that one of them was created
    // twice.
    EXPECT_EQ(Counted::awakes, 2);
}
