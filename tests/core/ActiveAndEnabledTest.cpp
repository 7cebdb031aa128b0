// isActiveAndEnabled is kept as a flag; it must read the same as enabled, active in the hierarchy
// and not being destroyed, at every step and inside every callback.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/TypeRegistry.h"

using namespace eng;

namespace {

// Works the answer out afresh from its parts on each call, as the yardstick for the stored flag.
// The gameObject() test comes before the one that dereferences it.
bool Expected(const Behaviour* b) {
    return b->enabled() && b->gameObject() && b->gameObject()->activeInHierarchy() && !b->destroyRequested();
}

// Callbacks run deep inside engine calls, so they only note what differed here, and ExpectAll
// reports it after the step.
std::vector<std::string> g_mismatches;

/// Checks itself and every behaviour in its own hierarchy in each callback.
class Checker : public Behaviour {
public:
    static void Describe(TypeBuilder<Checker>&) {}
    // Starts at the root and includes inactive objects, so a callback in the middle of a change
    // also sees parents, children and siblings that have not been switched yet, or already have.
    void Check(const char* where) {
        auto* root = transform()->root()->gameObject();
        for (auto* c : root->GetComponentsInChildren<Behaviour>(true))
            if (c->isActiveAndEnabled() != Expected(c)) g_mismatches.push_back(std::string(where) + " on " + c->name());
    }
    void Awake() override { Check("Awake"); }
    void OnEnable() override { Check("OnEnable"); }
    void Start() override { Check("Start"); }
    void Update() override { Check("Update"); }
    void OnDisable() override { Check("OnDisable"); }
    void OnDestroy() override { Check("OnDestroy"); }
};
ENG_COMPONENT(Checker, Behaviour);

class ActiveAndEnabledTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list is a global and would otherwise carry mismatches over from the previous test.
        g_mismatches.clear();
    }
    // Handles, not pointers: some of these are destroyed on the way.
    void ExpectAll(const std::vector<Handle<Checker>>& cs, const char* step) {
        for (auto& h : cs)
            if (Checker* c = h.get()) EXPECT_EQ(c->isActiveAndEnabled(), Expected(c)) << step << " " << c->name();
        // The list is not emptied between steps, so the entry shown is the earliest mismatch, and
        // later steps repeat it.
        EXPECT_TRUE(g_mismatches.empty()) << step << ": " << (g_mismatches.empty() ? "" : g_mismatches[0]);
    }
};

TEST_F(ActiveAndEnabledTest, FollowsEnableActivationAndDestroyEverywhere) {
    auto* root = GameObject::Create("Root");
    auto* child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform());
    auto* a = root->AddComponent<Checker>();
    auto* b = child->AddComponent<Checker>();
    // Two components on one object, so that disabling or destroying one can be checked against a
    // neighbour that should not change.
    auto* c = child->AddComponent<Checker>();
    std::vector<Handle<Checker>> all{Handle<Checker>(a), Handle<Checker>(b), Handle<Checker>(c)};
    ExpectAll(all, "added");
    EXPECT_TRUE(b->isActiveAndEnabled());
    Frame();
    ExpectAll(all, "first frame");

    // The steps build on each other, so their order matters. Enabling b while the root is inactive
    // must still read false, and reactivating the root then makes it true. A destroyed component
    // is checked twice: once when only requested, and again after the frame that ends it.
    struct Step {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"disable one", [&] { b->SetEnabled(false); }},
        {"deactivate root", [&] { root->SetActive(false); }},
        {"enable while inactive", [&] { b->SetEnabled(true); }},
        {"reactivate root", [&] { root->SetActive(true); }},
        {"deactivate child", [&] { child->SetActive(false); }},
        {"reparent to root level", [&] { child->SetActive(true); child->transform()->SetParent(nullptr); }},
        {"destroy one component", [&] { Destroy(c); }},
        {"end of that frame", [&] { Frame(); }},
        {"destroy the child object", [&] { Destroy(child); }},
        {"after the destroy", [&] { Frame(); }},
    };
    for (auto& s : steps) {
        s.act();
        ExpectAll(all, s.name);
    }
    // Entry 1 is b, which went with the child object. The child had been moved out of the root by
    // then, so a is untouched.
    EXPECT_FALSE(all[1]);
    EXPECT_TRUE(a->isActiveAndEnabled());
}

TEST_F(ActiveAndEnabledTest, HoldsForObjectsBuiltFromFilesActiveOrNot) {
    Json doc = Json::parse(R"({"name": "Top", "components": [{"type": "Checker"}],
        "children": [{"name": "Off", "active": false, "components": [{"type": "Checker"}]},
                     {"name": "Disabled", "components": [{"type": "Checker", "enabled": false}]}]})");
    GameObject* top = Instantiate(doc, "Top");
    ASSERT_TRUE(top);
    auto cs = top->GetComponentsInChildren<Checker>(true);
    // Stops before the indexing below if one is missing; the argument true is what brings in the
    // component on the inactive object. The order is Top, Off, Disabled.
    ASSERT_EQ(cs.size(), 3u);
    ExpectAll({cs.begin(), cs.end()}, "built");
    EXPECT_TRUE(cs[0]->isActiveAndEnabled());
    EXPECT_FALSE(cs[1]->isActiveAndEnabled());
    EXPECT_FALSE(cs[2]->isActiveAndEnabled());
    // Each is held back by a different condition, one by its object and one by its own enabled
    // flag, so each needs a different switch.
    cs[1]->gameObject()->SetActive(true);
    cs[2]->SetEnabled(true);
    ExpectAll({cs.begin(), cs.end()}, "switched on");
    EXPECT_TRUE(cs[1]->isActiveAndEnabled());
    EXPECT_TRUE(cs[2]->isActiveAndEnabled());
}

}  // namespace
