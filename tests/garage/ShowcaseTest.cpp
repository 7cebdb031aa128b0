// The garage's display stand: the shown model, the neighbours kept and preloaded, the far ones
// forgotten, the release after two seconds of quiet; and the rider model's colour variants.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "GarageFixture.h"
#include "engine/core/Transform.h"
#include "game/garage/GarageModels.h"
#include "game/garage/GarageShowcase.h"

namespace {

// Gives each test a stand with eight small templates, M0 to M7, so indices 0 to 7 are valid. The
// stand keeps the shown index and its direct neighbours and drops the others.
class Showcase : public GarageTest {
protected:
    void SetUp() override {
        GarageTest::SetUp();
        // Doubled braces become single ones in the formatted text and {0} becomes the index, so
        // index 3 writes models/M3.json with an object named M3, raised by 0.2.
        for (int i = 0; i < 8; ++i)
            Write(fmt::format("models/M{}.json", i),
                  fmt::format(R"({{"template": "M{0}", "object": {{"name": "M{0}", "transform": {{"position": [0, 0.2, 0]}}}}}})", i));
        auto* go = eng::GameObject::Create("Stand");
        // The list of models has to be complete before the stand becomes active and gets its first
        // frame.
        go->SetActive(false);
        stand = go->AddComponent<GarageShowcase>();
        for (int i = 0; i < 8; ++i) stand->models.push_back({"", fmt::format("models/M{}", i)});
        go->SetActive(true);
        Frame();
    }
    /// Frames until no preload is pending (each load completes over a few frames).
    void Settle() {
        // The limit of 20 frames keeps a preload that never ends from hanging the test; the
        // expectations after it then fail instead.
        for (int i = 0; i < 20 && stand->loadingCount() > 0; ++i) Frame();
    }
    // A release is observed through the log line that names this stand, so the object's name and
    // the text have to stay in step.
    int Releases() { return eng::Log::Count(eng::LogLevel::Info, "garaje (Stand)"); }
    GarageShowcase* stand = nullptr;
};

TEST_F(Showcase, ShowingTheShownIndexReturnsTheSameInstanceAndLoadsNothing) {
    auto* first = stand->Show(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform()->parent(), stand->transform());
    EXPECT_FLOAT_EQ(first->transform()->localPosition().y, 0.2f) << "the template's local placement is kept";
    // Waits for the neighbours first, otherwise a preload finishing later could change the count
    // and look like a new load.
    Settle();
    size_t loaded = stand->loadedCount();
    EXPECT_EQ(stand->Show(3), first);
    EXPECT_EQ(stand->loadedCount(), loaded);
    EXPECT_EQ(stand->loadingCount(), 0u);
}

// A refused index leaves the stand as it was. Repeating the same bad index adds no second error,
// while a different one gets its own line.
TEST_F(Showcase, AnIndexOutsideTheListLogsAndLeavesThePreviousModelShown) {
    auto* first = stand->Show(2);
    EXPECT_EQ(stand->Show(25), nullptr);
    EXPECT_EQ(stand->Show(25), nullptr);  // the same request from another screen: no second line
    EXPECT_EQ(stand->Show(-1), nullptr);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "[GarageShowcase] Stand: no hay modelo 25"), 1);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "[GarageShowcase] Stand: no hay modelo -1"), 1);
    EXPECT_EQ(stand->shown(), first);
    EXPECT_EQ(stand->shownIndex, 2);
    Frame();
    EXPECT_TRUE(first->activeSelf());
}

// After Show(3) the stand holds 2 to 4. Show(4) moves that to 3 to 5: 2 is dropped, 3 and 4 stay,
// and 5 begins to load. The checks come before Settle because 5 must still be loading.
TEST_F(Showcase, AStepKeepsTheNeighboursAndAJumpForgetsWhatItLeavesBehind) {
    stand->Show(3);
    Settle();
    EXPECT_TRUE(stand->IsLoaded(2) && stand->IsLoaded(3) && stand->IsLoaded(4));

    stand->Show(4);  // one step
    EXPECT_TRUE(stand->IsLoaded(3));
    EXPECT_TRUE(stand->IsLoaded(4));
    EXPECT_TRUE(stand->IsLoading(5));
    EXPECT_FALSE(stand->IsLoaded(2) || stand->IsLoading(2));
    EXPECT_TRUE(stand->releasePending);
    Settle();

    stand->Show(3);
    Settle();
    // The range goes from 2 to 4 over to 4 to 6. Only 4 belongs to both, 5 is loaded at once to be
    // shown, and 6 is left to preload.
    stand->Show(5);  // a jump of two
    EXPECT_FALSE(stand->IsLoaded(2) || stand->IsLoaded(3));
    EXPECT_TRUE(stand->IsLoaded(4));
    EXPECT_TRUE(stand->IsLoaded(5));
    EXPECT_TRUE(stand->IsLoading(6));
}

TEST_F(Showcase, ForgottenTemplatesAreReleasedTwoSecondsAfterTheLastChangeOncePreloadsAreDone) {
    stand->Show(3);
    Settle();
    stand->Show(4);
    Settle();
    // At 30 frames a second, 50 frames are 1.67 s and the 15 below bring it to 2.17 s, one check
    // on each side of the limit. The last 90 frames are 3 s, long enough for a wrongly repeated
    // release to appear.
    for (int i = 0; i < 50; ++i) Frame();  // 1.67 s after the change
    EXPECT_EQ(Releases(), 0);
    for (int i = 0; i < 15; ++i) Frame();  // past 2 s
    EXPECT_EQ(Releases(), 1);
    EXPECT_FALSE(stand->releasePending);
    for (int i = 0; i < 90; ++i) Frame();
    EXPECT_EQ(Releases(), 1) << "one release per batch of forgotten templates";
}

TEST_F(Showcase, APreloadThatFinishesAfterItsIndexWasForgottenIsIgnored) {
    stand->Show(3);        // preloads 2 and 4
    ASSERT_TRUE(stand->IsLoading(2));
    stand->Show(6);        // forgets 2..4 at once, before their loads finish
    Settle();
    // The extra frames let the abandoned loads of 2 and 4 run out even if loadingCount no longer
    // includes them. Their late results must not bring the templates back.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(stand->IsLoaded(2));
    EXPECT_FALSE(stand->IsLoaded(3));
    EXPECT_FALSE(stand->IsLoaded(4));
    EXPECT_TRUE(stand->IsLoaded(5) && stand->IsLoaded(6) && stand->IsLoaded(7));
}

// No frame runs between the two calls, so index 4 is still loading when it is requested. Show must
// return the finished model anyway and not null.
TEST_F(Showcase, ShowingAPreloadingIndexLoadsItAtOnce) {
    stand->Show(3);
    ASSERT_TRUE(stand->IsLoading(4));
    auto* shown = stand->Show(4);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name(), "M4(Clone)");
    EXPECT_TRUE(stand->IsLoaded(4));
}

TEST_F(Showcase, ARiderColourBeyondItsTextureListsChangesNothing) {
    Write("textures/a.json", R"({"width": 4, "height": 4, "color": "#FF0000"})");
    Write("textures/b.json", R"({"width": 4, "height": 4, "color": "#00FF00"})");
    auto* go = eng::GameObject::Create("Rider");
    auto* rider = go->AddComponent<GarageRider>();
    rider->suit = std::make_shared<eng::Material>();
    rider->helmet = std::make_shared<eng::Material>();
    rider->suitColors = {{"", "textures/a.json"}, {"", "textures/b.json"}};
    rider->helmetColors = {{"", "textures/a.json"}};
    // Index 1 exists for the suit, which turns green, but not for the helmet, which keeps having
    // no texture. Each list is checked by itself.
    rider->ApplyColor(1);
    ASSERT_NE(rider->suit->mainTexture(), nullptr);
    EXPECT_EQ(rider->suit->mainTexture()->GetPixel(0, 0), eng::Color(0, 1, 0, 1));
    EXPECT_EQ(rider->helmet->mainTexture(), nullptr) << "the helmet has one variant only";
    auto suit = rider->suit->mainTexture();
    // Both indices lie outside both lists. The suit must keep the very same texture object, and no
    // error may be logged.
    rider->ApplyColor(5);
    rider->ApplyColor(-1);
    EXPECT_EQ(rider->suit->mainTexture(), suit);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
