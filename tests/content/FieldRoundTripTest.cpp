// Every field kind through a scene file, a clone, and a save written out and read back.
#include <gtest/gtest.h>

#include "engine/content/SceneFile.h"
#include "engine/core/Hierarchy.h"
#include "tests/content/AllKinds.h"
#include "tests/content/ContentRoot.h"

using namespace eng;

namespace {

// The rider refers to ids 2 and 3 before those objects appear in the text, so references can be
// filled in only once the objects exist. Wheel is a child and Marker a second root, which gives
// references inside the hierarchy and across roots. Wheel has no fields and keeps its defaults.
const char* kScene = R"({"scene": "Kinds", "objects": [
  {"name": "Rider", "id": 1, "components": [{"type": "AllKinds", "fields": {
     "i": 7, "f": 2.5, "b": true, "mode": "Race", "s": "hello", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
     "q": [0, 90, 0], "c": "#FF8000", "ints": [3, 1, 2], "names": ["a", "b"],
     "other": {"ref": 2}, "peer": {"ref": 2, "component": "AllKinds"}, "others": [{"ref": 2}, {"ref": 3}, null],
     "settings": {"asset": "settings/Track"}, "templ": {"asset": "templates/Cone"},
     "resource": {"assetGuid": "0f3a", "path": "Bikes/Red"},
     "onClick": {"target": {"ref": 2, "component": "AllKinds"}, "method": "Add", "arg": 5},
     "onHold": [{"target": {"ref": 2, "component": "AllKinds"}, "method": "SetLabel", "arg": "go"},
                {"target": {"ref": 3, "component": "AllKinds"}, "method": "Scale", "arg": 0.5},
                {"target": {"ref": 2, "component": "AllKinds"}, "method": "Ping"}]}}],
   "children": [{"name": "Wheel", "id": 2, "components": [{"type": "AllKinds"}]}]},
  {"name": "Marker", "id": 3, "components": [{"type": "AllKinds", "fields": {"other": {"ref": 1}}}]}
]})";

class FieldRoundTrip : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The assets are written before the scene is built, because the scene names them by path:
        // "settings/Track" is the file settings/Track.json. Laps and top speed are given, the
        // title is left out.
        Write("settings/Track.json", R"({"type": "TrackSettings", "fields": {"topSpeed": 95.5, "laps": 5}})");
        Write("templates/Cone.json", R"({"template": "Cone", "object": {"name": "Cone"}})");
        BuildSceneObjects(Json::parse(kScene), "scenes/Kinds.json", scene);
        ASSERT_EQ(Errors(), 0);
    }

    // Checks every value of a rider built from kScene, with references into `rider`'s own hierarchy.
    static void ExpectRider(GameObject* rider, GameObject* marker) {
        // A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_NE(rider, nullptr);
        auto* k = rider->GetComponent<AllKinds>();
        ASSERT_NE(k, nullptr);
        // The wheel comes from the rider passed in. For a clone it is the clone's own child, so a
        // reference still pointing at the original fails below.
        GameObject* wheel = rider->transform()->GetChild(0)->gameObject();
        EXPECT_EQ(k->i, 7);
        EXPECT_FLOAT_EQ(k->f, 2.5f);
        EXPECT_TRUE(k->b);
        EXPECT_EQ(k->mode, RideMode::Race);
        EXPECT_EQ(k->s, "hello");
        EXPECT_EQ(k->v2, Vector2(1, 2));
        EXPECT_EQ(k->v3, Vector3(1, 2, 3));
        EXPECT_EQ(k->v4, Vector4(1, 2, 3, 4));
        // The scene gives the rotation as three angles in degrees, so it is compared as an angle,
        // with some slack for the conversion.
        EXPECT_NEAR(k->q.eulerAngles().y, 90, 1e-3);
        // The green part of #FF8000 is hex 80, which is 128 of 255.
        EXPECT_NEAR(k->c.g, 128 / 255.0f, 1e-3);
        EXPECT_EQ(k->ints, (std::vector<int>{3, 1, 2}));
        EXPECT_EQ(k->names, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(k->other.get(), wheel);
        EXPECT_EQ(k->peer.get(), wheel->GetComponent<AllKinds>());
        ASSERT_EQ(k->others.size(), 3u);
        EXPECT_EQ(k->others[0].get(), wheel);
        EXPECT_EQ(k->others[1].get(), marker);
        // The null entry keeps its place in the list as an empty handle, so the size stays 3.
        EXPECT_EQ(k->others[2].get(), nullptr);
        // Checked before the asset is used, as the lines after it read through the reference.
        ASSERT_TRUE(k->settings);
        EXPECT_EQ(k->settings.path, "settings/Track");
        EXPECT_FLOAT_EQ(k->settings->topSpeed, 95.5f);
        EXPECT_EQ(k->settings->laps, 5);
        EXPECT_EQ(k->settings->title, "Race");  // left out: the default
        ASSERT_TRUE(k->templ);
        EXPECT_EQ(k->templ->object["name"], "Cone");
        EXPECT_EQ(k->resource, (ResourceRef{"0f3a", "Bikes/Red"}));

        auto* w = wheel->GetComponent<AllKinds>();
        auto* m = marker->GetComponent<AllKinds>();
        // Calling the bindings changes the wheel: `added` goes from 0 to 5. A second ExpectRider
        // on the same rider would find 10 and fail.
        EXPECT_TRUE(k->onClick.Invoke());
        EXPECT_EQ(w->added, 5);
        ASSERT_EQ(k->onHold.size(), 3u);
        // The three entries reach two objects: the text and the ping go to the wheel, the 0.5 to
        // the marker.
        for (auto& b : k->onHold) EXPECT_TRUE(b.Invoke());
        EXPECT_EQ(w->label, "go");
        EXPECT_FLOAT_EQ(m->scaled, 0.5f);
        EXPECT_EQ(w->pings, 1);
    }
};

TEST_F(FieldRoundTrip, SceneFileLoadsEveryKindAndReferencesAcrossRoots) {
    GameObject* marker = GameObject::Find("Marker");
    ExpectRider(GameObject::Find("Rider"), marker);
    // The marker points back at the rider, so references between roots work in both directions.
    EXPECT_EQ(marker->GetComponent<AllKinds>()->other.get(), GameObject::Find("Rider"));
}

TEST_F(FieldRoundTrip, CloneKeepsValuesAndPointsIntoItself) {
    GameObject* rider = GameObject::Find("Rider");
    GameObject* marker = GameObject::Find("Marker");
    GameObject* clone = Instantiate(rider);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name(), "Rider(Clone)");
    // ExpectRider takes the clone's child as the wheel but the original marker, so references
    // inside are moved to the copy and those outside are kept.
    ExpectRider(clone, marker);  // outside references stay on the original target
    EXPECT_NE(clone->GetComponent<AllKinds>()->other.get(), rider->transform()->GetChild(0)->gameObject());
    // The original's bindings still call the original's wheel.
    auto* w = rider->transform()->GetChild(0)->gameObject()->GetComponent<AllKinds>();
    // The clone's bindings have already run inside ExpectRider. Had one of them still pointed at
    // the original's wheel, this would be 5.
    EXPECT_EQ(w->added, 0);
    rider->GetComponent<AllKinds>()->onClick.Invoke();
    EXPECT_EQ(w->added, 5);
}

TEST_F(FieldRoundTrip, SavedTextReadsBackTheSame) {
    GameObject* rider = GameObject::Find("Rider");
    Json saved = SaveHierarchy(rider);
    // Going through text, and not just the Json value, shows that what is saved survives being
    // written out and parsed.
    Json again = Json::parse(saved.dump());
    GameObject* copy = Instantiate(again, "Rider");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Errors(), 0);
    auto* a = rider->GetComponent<AllKinds>();
    auto* b = copy->GetComponent<AllKinds>();
    // The asset is compared in its saved form first, then as the loaded object, which both riders
    // must share.
    EXPECT_EQ(SaveComponentFields(a)["settings"], SaveComponentFields(b)["settings"]);
    EXPECT_EQ(b->settings.get(), a->settings.get());  // the store hands out one shared asset
    EXPECT_EQ(b->mode, RideMode::Race);
    EXPECT_EQ(b->resource, a->resource);
    EXPECT_EQ(b->onHold.size(), 3u);
    EXPECT_TRUE(b->onClick.Invoke());
    // The copy's wheel starts at 0 and gets the 5, so the saved binding leads to the copy's own
    // child.
    EXPECT_EQ(copy->transform()->GetChild(0)->gameObject()->GetComponent<AllKinds>()->added, 5);
}

// Two ways to fail: a method name without a target, and a live target without that method. Both
// return false and log a warning, so at least two are expected.
TEST_F(FieldRoundTrip, BindingToAGoneTargetOrMissingMethodReportsFalse) {
    MethodBinding none;
    none.method = "Add";
    EXPECT_FALSE(none.Invoke());
    auto* w = GameObject::Find("Wheel")->GetComponent<AllKinds>();
    MethodBinding wrong{Handle<Component>(w), "Nope", {}};
    EXPECT_FALSE(wrong.Invoke());
    EXPECT_GE(Warnings(), 2);
}

}  // namespace
