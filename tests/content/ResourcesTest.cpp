// The resource store: types by content, confinement to the root, async loads, release, memory pressure.
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "tests/content/AllKinds.h"
#include "tests/content/ContentRoot.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Gives each test the same small content root, with a template, settings, text, a table, binary
// data and plain JSON. The settings refer to text/notes, so loading them brings in a second asset,
// which the cache counts below depend on.
class ResourcesTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        Write("templates/Cone.json", R"({"template": "Cone", "object": {"name": "Cone", "tag": "Finish"}})");
        Write("settings/Track.json",
              R"({"type": "TrackSettings", "fields": {"laps": 5, "notes": {"asset": "text/notes"}}})");
        Write("text/notes.txt", "keep left");
        Write("text/table.csv", "a,b\n1,2\n");
        // The explicit length keeps the bytes after the embedded zero: 4 letters and 3 bytes make
        // 7, where a plain literal would end at 4.
        Write("sounds/horn.wav", std::string("RIFF\0\x01\x02", 7));
        Write("data/plain.json", R"({"hello": 1})");
    }
};

TEST_F(ResourcesTest, TypeComesFromWhatTheFileHolds) {
    auto cone = Resources::Load<Template>("templates/Cone");
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->name, "Cone");
    // Loaded without an extension, but the stored path carries the one that was found.
    EXPECT_EQ(cone->path, "templates/Cone.json");
    GameObject* go = Instantiate(*cone);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "Cone(Clone)");
    EXPECT_EQ(go->tag(), "Finish");

    auto track = Resources::Load<TrackSettings>("settings/Track");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->laps, 5);
    EXPECT_FLOAT_EQ(track->topSpeed, 120);  // default from construction
    ASSERT_TRUE(track->notes);
    EXPECT_EQ(track->notes->text, "keep left");

    EXPECT_EQ(Resources::Load<TextAsset>("text/table.csv")->text, "a,b\n1,2\n");
    // JSON with neither a template nor a settings type in it loads as plain text.
    EXPECT_EQ(Resources::Load<TextAsset>("data/plain")->text, R"({"hello": 1})");
    auto horn = Resources::Load<BytesAsset>("sounds/horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->bytes.size(), 7u);
    EXPECT_EQ(Errors(), 0);
}

// A file of another type and a file that is not there both give null, but the log tells them
// apart.
TEST_F(ResourcesTest, AnotherTypeOrNothingGivesNull) {
    EXPECT_EQ(Resources::Load<TextAsset>("templates/Cone"), nullptr);
    EXPECT_EQ(Resources::Load<TrackSettings>("templates/Cone"), nullptr);
    EXPECT_EQ(Resources::Load<Template>("settings/Track"), nullptr);
    EXPECT_EQ(Resources::Load<Template>("templates/Missing"), nullptr);
    EXPECT_TRUE(Logged("does not hold a eng::TextAsset"));
    EXPECT_TRUE(Logged("nothing at \"templates/Missing\""));
}

TEST_F(ResourcesTest, PathsAreConfinedToTheRoot) {
    std::ofstream(base / "secret.txt") << "outside";
    fs::create_directory_symlink(base, root / "link");
    fs::create_symlink(base / "secret.txt", root / "text" / "alias.txt");
    // The first three paths leave the root by their text alone. The last two look as if they stay
    // inside and leave it only through a symbolic link, so the check has to resolve links as well.
    for (const char* path : {"../secret.txt", "/etc/passwd", "text/../../secret.txt", "link/secret.txt", "text/alias"}) {
        SCOPED_TRACE(path);
        // Without this, a refusal logged for an earlier path could satisfy the check for this one.
        Log::ClearHistory();
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr);
        EXPECT_TRUE(Logged(std::string("refused path \"") + path + "\""));
    }
    // A link that stays inside is fine.
    fs::create_symlink(root / "text" / "notes.txt", root / "text" / "same.txt");
    auto same = Resources::Load<TextAsset>("text/same");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->text, "keep left");
}

TEST_F(ResourcesTest, CacheSharesOneAssetUntilReleased) {
    auto a = Resources::Load<TrackSettings>("settings/Track");
    // With or without the extension, the path must lead to the same cached object, not to an equal
    // copy.
    EXPECT_EQ(Resources::Load<TrackSettings>("settings/Track.json"), a);
    auto cone = Resources::Load<Template>("templates/Cone");
    // Drops the test's only reference to the template, leaving the cache as its holder.
    cone.reset();
    // Held: the settings and (through it) its notes; unused: the template.
    auto op = Resources::UnloadUnusedAssets();
    // The release is put off to the next frame, so the counts are read only after Frame().
    EXPECT_FALSE(op->isDone());
    Frame();
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->released, 1);
    EXPECT_GE(op->duration, 0.0);
    EXPECT_EQ(Resources::CachedCount(), 2u);
    // Letting go of the settings frees its notes with it.
    a.reset();
    auto op2 = Resources::UnloadUnusedAssets();
    Frame();
    // The notes become unused only once the settings are gone, so one pass has to release both.
    EXPECT_EQ(op2->released, 2);
    EXPECT_EQ(Resources::CachedCount(), 0u);
}

// The load takes two frames: progress is 0 when requested, strictly between 0 and 1 after the
// first frame and 1 after the second, when the callback has also run.
TEST_F(ResourcesTest, AsyncLoadCompletesOverFramesWithProgress) {
    auto req = Resources::LoadAsync<TrackSettings>("settings/Track");
    auto wrong = Resources::LoadAsync<Template>("settings/Track");
    bool completed = false;
    req->OnCompleted([&](AsyncOperation&) { completed = true; });
    EXPECT_FALSE(req->isDone());
    EXPECT_EQ(req->progress(), 0);
    Frame();
    EXPECT_FALSE(req->isDone());
    EXPECT_GT(req->progress(), 0);
    EXPECT_LT(req->progress(), 1);
    Frame();
    ASSERT_TRUE(req->isDone());
    EXPECT_TRUE(completed);
    EXPECT_EQ(req->progress(), 1);
    ASSERT_NE(req->Get<TrackSettings>(), nullptr);
    EXPECT_EQ(req->Get<TrackSettings>()->laps, 5);
    EXPECT_TRUE(wrong->isDone());
    // A request for the wrong type still finishes, so code waiting on it does not hang; it just
    // holds no asset.
    EXPECT_EQ(wrong->asset, nullptr);
}

// The notes field asks for the very file being loaded. The cycle is cut at that field, which stays
// empty, and the outer load still succeeds.
TEST_F(ResourcesTest, SelfReferencingAssetIsRefused) {
    Write("settings/Loop.json", R"({"type": "TrackSettings", "fields": {"notes": {"asset": "settings/Loop"}}})");
    auto loop = Resources::Load<TrackSettings>("settings/Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->notes);
    EXPECT_TRUE(Logged("refers back to itself"));
}

class LowMemoryListener : public Behaviour {
public:
    int calls = 0;
    void OnLowMemory() override { ++calls; }
};
ENG_COMPONENT(LowMemoryListener, Behaviour);

TEST_F(ResourcesTest, LowMemoryReachesBehavioursAndSubscribers) {
    auto* l = GameObject::Create("Listener")->AddComponent<LowMemoryListener>();
    int raised = 0;
    Resources::lowMemory.Subscribe([&] { ++raised; });
    // Both kinds of listener are called before this returns; no frame is needed.
    Resources::RaiseLowMemory();
    EXPECT_EQ(l->calls, 1);
    EXPECT_EQ(raised, 1);
}

}  // namespace
