/*
 * Pins down when objects and components get their callbacks, and how activation, destruction,
 * cloning, lookup and delayed calls affect them. Recorder and its siblings append a line per
 * callback to the shared g_calls, which the fixture empties before each test. Tests build objects
 * in code or from a two-level JSON template, run frames, then compare the log's order or count its
 * entries. Frames are 1/30 s long unless a test passes another length.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/TypeRegistry.h"

using namespace eng;

namespace {
std::vector<std::string> g_calls;

class Recorder : public Behaviour {
public:
    std::string label;
    Handle<GameObject> buddy;
    Handle<Recorder> other;
    // The template's "fields" and Invoke("Ping") refer to members by these texts, so a renamed
    // string here must be renamed there too.
    static void Describe(TypeBuilder<Recorder>& t) {
        t.Field("label", &Recorder::label).Field("buddy", &Recorder::buddy).Field("other", &Recorder::other);
        t.Method("Ping", &Recorder::Ping);
    }
    void Awake() override { g_calls.push_back("Awake " + label); }
    void OnEnable() override { g_calls.push_back("OnEnable " + label); }
    void Start() override { g_calls.push_back("Start " + label); }
    void Update() override { g_calls.push_back("Update " + label); }
    void FixedUpdate() override { g_calls.push_back("FixedUpdate " + label); }
    void OnDisable() override { g_calls.push_back("OnDisable " + label); }
    void OnDestroy() override { g_calls.push_back("OnDestroy " + label); }
    void Ping() { g_calls.push_back("Ping " + label); }
};
ENG_COMPONENT(Recorder, Behaviour);

class Late : public Behaviour {
public:
    // Lower numbers run first. Recorder sets no order and lands between Early's -10 and this 50.
    static void Describe(TypeBuilder<Late>& t) { t.ExecutionOrder(50); }
    void Update() override { g_calls.push_back("Update late"); }
};
ENG_COMPONENT(Late, Behaviour);

class Early : public Behaviour {
public:
    static void Describe(TypeBuilder<Early>& t) { t.ExecutionOrder(-10); }
    void Update() override { g_calls.push_back("Update early"); }
};
ENG_COMPONENT(Early, Behaviour);

// Looks its child up at creation the way game code does: by name, active objects only.
class ChildFinder : public Behaviour {
public:
    GameObject* foundInAwake = nullptr;
    GameObject* foundInOnEnable = nullptr;
    // Starts at -1 so that "Awake did not run" differs from "Awake found no children", which gives
    // 0.
    int childComponentsInAwake = -1;
    void Awake() override {
        foundInAwake = GameObject::Find("Built/Part");
        childComponentsInAwake = static_cast<int>(gameObject()->GetComponentsInChildren<Recorder>().size());
    }
    void OnEnable() override { foundInOnEnable = GameObject::Find("Part"); }
};
ENG_COMPONENT(ChildFinder, Behaviour);

// Counts entries that begin with prefix, whatever the label: "Update" matches both "Update a" and
// "Update late". rfind with position 0 tests only the start of the string.
int Count(const std::string& prefix) {
    int n = 0;
    for (auto& c : g_calls)
        if (c.rfind(prefix, 0) == 0) ++n;
    return n;
}

class Lifecycle : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
};

// The "ref" numbers are the template's own ids. Root points at the child (2) and the child back at
// root (1), so one reference looks ahead to an object that comes later in the text. "buddy" and
// "other" both name id 2, but the first is a handle to the object and the second to the Recorder
// on it.
Json TwoLevelTemplate() {
    return Json::parse(R"({"name": "Root", "id": 1,
        "components": [{"type": "Recorder", "fields": {"label": "root", "buddy": {"ref": 2}, "other": {"ref": 2}}}],
        "children": [{"name": "Child", "id": 2,
            "components": [{"type": "Recorder", "fields": {"label": "child", "buddy": {"ref": 1}}}]}]})");
}
}  // namespace

TEST_F(Lifecycle, CreationCallbacksOfAWholeHierarchyRunBeforeAnyStart) {
    GameObject* root = Instantiate(TwoLevelTemplate(), "Bike");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Bike(Clone)");
    Frame();
    // Each object gets Awake and OnEnable together, parent before child, and the Starts follow
    // only once the whole hierarchy has had both.
    std::vector<std::string> expected = {"Awake root", "OnEnable root", "Awake child", "OnEnable child",
                                         "Start root", "Start child"};
    ASSERT_GE(g_calls.size(), expected.size());
    // Only the first six entries are compared, since the same frame goes on to log Update calls.
    EXPECT_EQ(std::vector<std::string>(g_calls.begin(), g_calls.begin() + 6), expected);
}

TEST_F(Lifecycle, StartWaitsUntilTheObjectIsActiveAndRunsOnce) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->label = "a";
    Frame();
    EXPECT_TRUE(g_calls.empty()) << "an inactive object gets no callbacks";
    go->SetActive(true);
    Frame();
    // Switching off and on again between frames adds a second OnEnable, but must bring neither a
    // second Awake nor a second Start.
    go->SetActive(false);
    go->SetActive(true);
    Frame();
    EXPECT_EQ(Count("Awake"), 1);
    EXPECT_EQ(Count("Start"), 1);
    EXPECT_EQ(Count("OnEnable"), 2);
    // One Update for each of the two frames run while active; the first frame, spent inactive,
    // adds none.
    EXPECT_EQ(Count("Update"), 2);
}

TEST_F(Lifecycle, StartPrecedesTheFirstPhysicsStep) {
    auto* r = GameObject::Create("A")->AddComponent<Recorder>();
    r->label = "a";
    Frame(0.05f);  // two physics steps of 0.02 s in this frame
    ASSERT_GE(g_calls.size(), 5u);
    // Entries 0 and 1 are Awake and OnEnable, so Start comes third, ahead of both physics steps.
    EXPECT_EQ(g_calls[2], "Start a");
    EXPECT_EQ(g_calls[3], "FixedUpdate a");
    EXPECT_EQ(Count("FixedUpdate"), 2);
}

TEST_F(Lifecycle, ExecutionOrderThenCreationOrder) {
    auto* go = GameObject::Create("A");
    // Added in the reverse of the order expected, so creation order alone could not pass this
    // test.
    go->AddComponent<Late>();
    auto* r = go->AddComponent<Recorder>();
    r->label = "default";
    go->AddComponent<Early>();
    Frame();
    std::vector<std::string> updates;
    for (auto& c : g_calls)
        if (c.rfind("Update", 0) == 0) updates.push_back(c);
    EXPECT_EQ(updates, (std::vector<std::string>{"Update early", "Update default", "Update late"}));
}

TEST_F(Lifecycle, DestroyedHandlesReadAsNoneAfterTheFrameEndsAndNotBefore) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Handle<GameObject> hg(go);
    Handle<Recorder> hr(r);
    Destroy(go);
    // Destroy only marks the object: until the frame ends it can still be reached, and both
    // handles still read as set.
    EXPECT_TRUE(hg);
    EXPECT_TRUE(hr);
    EXPECT_TRUE(go->destroyRequested());
    Frame();
    EXPECT_FALSE(hg);
    // The component goes with its object, although only the object was passed to Destroy.
    EXPECT_FALSE(hr);
    EXPECT_EQ(Count("OnDestroy"), 1);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyOfAComponentLeavesTheObject) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Handle<Recorder> hr(r);
    Destroy(r, 0.5f);
    // Ten frames make 0.33 s, short of the 0.5 s delay; ten more make 0.67 s, past it.
    Runtime::AdvanceFrames(10);
    EXPECT_TRUE(hr);
    Runtime::AdvanceFrames(10);
    EXPECT_FALSE(hr);
    EXPECT_NE(GameObject::Find("A"), nullptr);
}

TEST_F(Lifecycle, ReferencesInsideACloneAreRemappedIntoTheClone) {
    GameObject* a = Instantiate(TwoLevelTemplate(), "T");
    // Cloning a live object rather than a template: its references point at a and a's child, and
    // must come out pointing at b and b's child.
    GameObject* b = Instantiate(a);
    ASSERT_NE(b, nullptr);
    // Each Instantiate appends its own "(Clone)" to the name it was given, so a clone of a clone
    // carries two.
    EXPECT_EQ(b->name(), "T(Clone)(Clone)");
    auto* rootRec = b->GetComponent<Recorder>();
    GameObject* child = b->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(rootRec->label, "root");
    EXPECT_EQ(rootRec->buddy.get(), child);
    EXPECT_EQ(rootRec->other.get(), child->GetComponent<Recorder>());
    EXPECT_EQ(child->GetComponent<Recorder>()->buddy.get(), b);
}

TEST_F(Lifecycle, CloneKeepsReferencesToObjectsOutsideIt) {
    auto* outside = GameObject::Create("Outside");
    auto* go = GameObject::Create("Src");
    auto* r = go->AddComponent<Recorder>();
    // Outside is not part of what gets cloned, so there is no copy to point at and the clone
    // shares the original target.
    r->buddy = outside;
    auto* c = Instantiate(go);
    EXPECT_EQ(c->GetComponent<Recorder>()->buddy.get(), outside);
}

TEST_F(Lifecycle, DeactivationCallsOnDisableForTheWholeHierarchy) {
    GameObject* root = Instantiate(TwoLevelTemplate(), "T");
    Frame();
    g_calls.clear();
    root->SetActive(false);
    EXPECT_EQ(Count("OnDisable"), 2);
    EXPECT_FALSE(root->transform()->GetChild(0)->gameObject()->activeInHierarchy());
    // The child's own switch is untouched, which is what lets it come back when the root is
    // activated again.
    EXPECT_TRUE(root->transform()->GetChild(0)->gameObject()->activeSelf());
    Frame();
    EXPECT_EQ(Count("Update"), 0);
}

TEST_F(Lifecycle, ActivationMakesTheWholeHierarchyActiveBeforeTheParentAwakes) {
    // Built in code while inactive, then switched on: the parent's creation-time lookups see its children.
    auto* root = GameObject::Create("Built");
    root->SetActive(false);
    // The root is inactive here, so Awake waits until SetActive(true) below, when the children are
    // in place.
    auto* finder = root->AddComponent<ChildFinder>();
    auto* part = GameObject::Create("Part");
    part->transform()->SetParent(root->transform(), false);
    part->AddComponent<Recorder>()->label = "part";
    auto* inactiveKid = GameObject::Create("Off");
    inactiveKid->transform()->SetParent(root->transform(), false);
    inactiveKid->SetActive(false);
    root->SetActive(true);
    // Find sees active objects only, so Part has to count as active before the root's Awake runs,
    // even though Part's own Awake comes later.
    EXPECT_EQ(finder->foundInAwake, part);
    EXPECT_EQ(finder->foundInOnEnable, part);
    // The one Recorder is Part's; the object named Off has none.
    EXPECT_EQ(finder->childComponentsInAwake, 1);
    EXPECT_FALSE(inactiveKid->activeInHierarchy()) << "a child switched off itself stays off";
    // Callbacks still run from the top down.
    Frame();
    EXPECT_EQ(Count("Awake part"), 1);
    EXPECT_EQ(Count("OnEnable part"), 1);
}

TEST_F(Lifecycle, LookupsByNamePathTagAndType) {
    GameObject* root = Instantiate(TwoLevelTemplate(), "T");
    root->transform()->GetChild(0)->gameObject()->SetTag("PlayerColl");
    // A bare name matches at any depth, while a path with a slash spells out the parents from the
    // root.
    EXPECT_EQ(GameObject::Find("Child"), root->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(GameObject::Find("T(Clone)/Child"), root->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(GameObject::FindWithTag("PlayerColl")->name(), "Child");
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);
    root->transform()->GetChild(0)->gameObject()->SetActive(false);
    EXPECT_EQ(GameObject::Find("Child"), nullptr) << "name lookup sees active objects only";
    // The flag says whether inactive objects are included: false leaves only the root's Recorder,
    // true adds the one on the switched-off child.
    EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>(false).size(), 1u);
    EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
}

TEST_F(Lifecycle, InvokeByNameOnceAndRepeating) {
    auto* r = GameObject::Create("A")->AddComponent<Recorder>();
    r->label = "x";
    r->Invoke("Ping", 0.5f);
    r->InvokeRepeating("Ping", 1.0f, 1.0f);
    // The extra 0.05 s carries the clock safely past the repeat due at exactly 3 s.
    Runtime::AdvanceSeconds(3.05f);
    EXPECT_EQ(Count("Ping"), 4);  // 0.5, then 1, 2, 3
    r->CancelInvoke("Ping");
    // Two more seconds would have held two more repeats, so an unchanged count shows that the
    // cancel took effect.
    Runtime::AdvanceSeconds(2);
    EXPECT_EQ(Count("Ping"), 4);
}

TEST_F(Lifecycle, ObjectsKeptAcrossLoadsSurviveTheirSceneUnload) {
    auto* keep = GameObject::Create("Keep");
    // Both objects are in the scene being unloaded; this call is the only difference between them.
    DontDestroyOnLoad(keep);
    GameObject::Create("Gone");
    Scenes::Unload(scene);
    EXPECT_NE(GameObject::Find("Keep"), nullptr);
    EXPECT_EQ(GameObject::Find("Gone"), nullptr);
}

TEST_F(Lifecycle, BadArgumentsLogAndDoNothing) {
    auto* go = GameObject::Create("A");
    Destroy(static_cast<GameObject*>(nullptr));
    // A negative delay is refused outright and not treated as zero, so the object outlives the
    // frame.
    Destroy(go, -1.0f);
    Frame();
    EXPECT_NE(GameObject::Find("A"), nullptr);
    auto* child = GameObject::Create("B");
    child->transform()->SetParent(go->transform());
    go->transform()->SetParent(child->transform());  // a cycle
    // Go was a root before the refused call and must still be one, with B left below it.
    EXPECT_EQ(go->transform()->parent(), nullptr);
    EXPECT_EQ(go->AddComponent("NoSuchType"), nullptr);
    EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
    Handle<GameObject> h(child);
    Destroy(child);
    Frame();
    EXPECT_EQ(h.get(), nullptr);
    // Five calls above are bad: the null destroy, the negative delay, the cycle, the unknown type
    // and the null clone. The destroy of B is valid and adds nothing to the sum.
    EXPECT_GE(Warnings() + Errors(), 5);
}
