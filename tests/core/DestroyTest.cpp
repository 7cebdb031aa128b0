/*
 * Takes one small hierarchy apart in three ways (queued to the end of the frame, at once, by scene
 * unload) while OnDestroy callbacks reparent or destroy other objects in the middle of it. The
 * objects write their callbacks to the shared g_calls log, and the tests count its entries to see
 * who died, who survived and that nobody died twice. SetUp builds the hierarchy, runs one frame
 * and empties the log. A test then sets the Rescuer handles, takes handles of its own, and calls
 * Kill.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/TypeRegistry.h"

using namespace eng;

namespace {
std::vector<std::string> g_calls;

// On destroy, moves one object to the scene's root or destroys another one at once.
class Rescuer : public Behaviour {
public:
    // Both are handles, so a target that is already gone when OnDestroy runs reads as false and is
    // skipped.
    Handle<GameObject> rescue;
    Handle<GameObject> kill;
    void OnDisable() override { g_calls.push_back("OnDisable " + gameObject()->name()); }
    void OnEnable() override { g_calls.push_back("OnEnable " + gameObject()->name()); }
    void OnDestroy() override {
        g_calls.push_back("OnDestroy " + gameObject()->name());
        if (rescue) rescue->transform()->SetParent(nullptr);
        if (kill) Runtime::DestroyImmediate(kill.get());
    }
    void Update() override { g_calls.push_back("Update " + gameObject()->name()); }
};
ENG_COMPONENT(Rescuer, Behaviour);

enum class How { EndOfFrame, Immediate, SceneUnload };

struct Case {
    const char* name;
    How how;
};
// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DestroyHierarchy : public EngineTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
        // Parent > Middle > Leaf, and Parent > Sibling
        parent = GameObject::Create("Parent", scene);
        middle = GameObject::Create("Middle", scene);
        leaf = GameObject::Create("Leaf", scene);
        sibling = GameObject::Create("Sibling", scene);
        middle->transform()->SetParent(parent->transform());
        leaf->transform()->SetParent(middle->transform());
        sibling->transform()->SetParent(parent->transform());
        for (auto* g : {parent, middle, leaf, sibling}) g->AddComponent<Rescuer>();
        Frame();
        // Drops what the settling frame logged, so that a later count of 1 for "OnEnable Middle"
        // can only come from a second enable.
        g_calls.clear();
    }
    // Destroy only queues the object, so that way needs a Frame to carry it out, while the other
    // two have done their work on return. SceneUnload ignores go and takes down the whole scene.
    void Kill(GameObject* go) {
        switch (GetParam().how) {
            case How::EndOfFrame:
                Destroy(go);
                Frame();
                break;
            case How::Immediate: Runtime::DestroyImmediate(go); break;
            case How::SceneUnload: Scenes::Unload(scene); break;
        }
    }
    int Count(const std::string& call) const {
        int n = 0;
        // The comparison yields 0 or 1, and it takes the whole entry, unlike a prefix match.
        for (auto& c : g_calls) n += c == call;
        return n;
    }
    GameObject *parent, *middle, *leaf, *sibling;
};
}  // namespace

TEST_P(DestroyHierarchy, AChildMovedOutByADestroyCallbackSurvivesWhole) {
    parent->GetComponent<Rescuer>()->rescue = middle;
    // Taken before Kill, because the raw pointers of the fixture may dangle afterwards and only a
    // handle can tell whether its object still exists.
    Handle<GameObject> m(middle), l(leaf), p(parent), s(sibling);
    Kill(parent);
    EXPECT_FALSE(p);
    EXPECT_FALSE(s);
    EXPECT_EQ(Count("OnDestroy Sibling"), 1);
    if (GetParam().how == How::SceneUnload) {
        // The scene goes away, and so does what was moved to its root, once.
        EXPECT_FALSE(m);
        EXPECT_FALSE(l);
        EXPECT_EQ(Count("OnDestroy Middle"), 1);
        EXPECT_EQ(Count("OnDestroy Leaf"), 1);
        return;
    }
    EXPECT_EQ(Count("OnDestroy Middle"), 0);
    EXPECT_EQ(Count("OnDestroy Leaf"), 0);
    ASSERT_TRUE(m);
    ASSERT_TRUE(l);
    EXPECT_EQ(m->transform()->parent(), nullptr);
    // Middle was below Parent when the destroy was asked for, so a request left on it would take
    // it away later.
    EXPECT_FALSE(m->destroyRequested());
    EXPECT_TRUE(l->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Middle/Leaf"), l.get()) << "the moved object is a root of the scene";
    EXPECT_EQ(Count("OnEnable Middle"), 1) << "a survivor is enabled again";
    g_calls.clear();
    Frame();
    EXPECT_EQ(Count("Update Middle"), 1);
    EXPECT_EQ(Count("Update Leaf"), 1);
    // Leaf must still hang below Middle: destroying Middle alone has to end Leaf as well.
    Destroy(m.get());
    Frame();
    EXPECT_FALSE(l);
}

TEST_P(DestroyHierarchy, ADestroyCallbackThatDestroysPartOfTheHierarchyFreesEachObjectOnce) {
    // The requests cross the teardown in both directions: Parent's callback destroys Middle below
    // it, and Sibling's callback destroys Parent, whose own destruction is what reached Sibling.
    parent->GetComponent<Rescuer>()->kill = middle;
    sibling->GetComponent<Rescuer>()->kill = parent;
    Handle<GameObject> p(parent), l(leaf);
    Kill(parent);
    EXPECT_FALSE(p);
    EXPECT_FALSE(l);
    EXPECT_EQ(Count("OnDestroy Leaf"), 1);
    EXPECT_EQ(Count("OnDestroy Parent"), 1);
    EXPECT_EQ(GameObject::Find("Sibling"), nullptr);
}

// The lambda turns the case name into the test's suffix, as in
// Ways/DestroyHierarchy.<test>/Immediate. GoogleTest needs these names to be unique and without
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Ways, DestroyHierarchy,
                         ::testing::Values(Case{"EndOfFrame", How::EndOfFrame}, Case{"Immediate", How::Immediate},
                                           Case{"SceneUnload", How::SceneUnload}),
                         [](const auto& info) { return std::string(info.param.name); });
