// The resource reference, the bike spawner and the saved units.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "BikeFixture.h"
#include "engine/content/Resources.h"
#include "game/bike/CreateCars.h"
#include "game/missions/CreateRaces.h"

namespace {

class SpawnTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        // The process id and the test name keep parallel runs apart. Names of parameterised tests
        // contain a slash, so the root can be nested; create_directories makes the missing levels.
        root = std::filesystem::temp_directory_path() / ("motocity_bike_" + std::to_string(::getpid()) + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, so each test sees
        // only the files it writes.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "bikes");
        eng::Resources::SetRoot(root.string());
    }
    void TearDown() override {
        BikeTest::TearDown();
        std::filesystem::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it. The folder must already exist.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    /// A small bike template named "Player" standing at x.
    void BikeTemplate(const std::string& file, float x) {
        // The x position is the mark by which a test tells which template was spawned. The object
        // is called Player, and its spawned copy is found as "Player(Clone)".
        Write(file, R"({"template": "Player", "object": {"name": "Player", "transform": {"position": [)" +
                        std::to_string(x) + R"(, 1, 0]}, "components": [{"type": "Rigidbody", "fields": {"mass": 250}},
                        {"type": "BikeControl"}]}})");
    }
    /// The spawner with `count` references, bikes/Bike<i>, created after the saved index is set.
    CreateCars* Spawner(int count, int saved) {
        eng::Prefs::SetInt("CarSelected", saved);
        auto* go = eng::GameObject::Create("CreateCars");
        // Kept inactive while the fields are filled, because the spawner does its work on
        // creation. With an active object it would run with an empty list and no races script.
        go->SetActive(false);
        auto* races = go->AddComponent<CreateRaces>();
        // Starts disabled so that a test can see the spawner switch it on.
        races->SetEnabled(false);
        auto* c = go->AddComponent<CreateCars>();
        // Only the references are made here. Whether a file stands behind each one is up to the
        // test.
        for (int i = 0; i < count; ++i) c->motos.push_back({"guid" + std::to_string(i), "bikes/Bike" + std::to_string(i)});
        c->racesScript = eng::Handle<CreateRaces>(races);
        go->SetActive(true);
        return c;
    }
    std::filesystem::path root;
};

}  // namespace

TEST_F(SpawnTest, ResourceReferenceLoadsOnlyWhenSet) {
    BikeTemplate("bikes/Bike0.json", 0);
    Write("bikes/Notes.txt", "not a template");
    ResourcesRef unset;
    ResourcesRef empty{"abc", ""};
    // The path alone decides: a guid without a path counts as unset, just like a reference with
    // neither. Even the asynchronous load then returns null instead of a request.
    for (const auto& r : {unset, empty}) {
        EXPECT_FALSE(r.IsSet());
        EXPECT_EQ(r.Load<eng::Template>(), nullptr);
        EXPECT_EQ(r.LoadAsync<eng::Template>(), nullptr);
        EXPECT_EQ(r.ToString(), "(sin asignar)");
    }
    EXPECT_EQ(eng::Resources::CachedCount(), 0u);  // the store was not touched

    // The reverse case: an empty guid does not stop a reference that has a path.
    ResourcesRef good{"", "bikes/Bike0"};
    EXPECT_TRUE(good.IsSet());
    EXPECT_NE(good.Load<eng::Template>(), nullptr);
    EXPECT_EQ(good.ToString(), "bikes/Bike0");

    // One path has no file, the other has a file that is no template. Both are set references, so
    // the asynchronous load does return a request, which finishes with a null result.
    for (const char* path : {"bikes/Missing", "bikes/Notes"}) {
        ResourcesRef r{"", path};
        EXPECT_EQ(r.Load<eng::Template>(), nullptr) << path;
        auto req = r.LoadAsync<eng::Template>();
        ASSERT_NE(req, nullptr);
        // The limit of five frames turns a request that never finishes into a failed check instead
        // of an endless loop.
        for (int i = 0; i < 5 && !req->isDone(); ++i) Frame();
        EXPECT_TRUE(req->isDone());
        EXPECT_EQ(req->Get<eng::Template>(), nullptr) << path;
    }
}

TEST_F(SpawnTest, ResourceReferenceReadsFromFields) {
    struct Ctx : eng::LoadContext {
        // The codec needs a context, but a guid and a path are plain strings, so there is no
        // object to resolve.
        eng::Object* Resolve(const eng::Json&) override { return nullptr; }
    } ctx;
    ResourcesRef r;
    EXPECT_TRUE(eng::FieldCodec<ResourcesRef>::Load(r, eng::Json{{"assetGuid", "g"}, {"path", "bikes/Bike3"}}, ctx));
    EXPECT_EQ(r, (ResourcesRef{"g", "bikes/Bike3"}));
    // A path of the wrong type and a bare string instead of an object are both refused.
    EXPECT_FALSE(eng::FieldCodec<ResourcesRef>::Load(r, eng::Json{{"path", 3}}, ctx));
    EXPECT_FALSE(eng::FieldCodec<ResourcesRef>::Load(r, eng::Json("bikes/Bike3"), ctx));
}

struct SpawnCase {
    const char* name;
    int saved;
    // Whether the template of index 0, the fallback, is written.
    bool bike0Exists;
    bool spawns;
    float x;  // where the spawned bike stands
    // Text of the one error expected; empty means that no error may be logged.
    const char* error;
};

class SpawnCaseTest : public SpawnTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnCaseTest, SavedIndexChoosesTheTemplate) {
    const auto& c = GetParam();
    // Bike1 exists in each case and Bike2 in none, so with three references index 2 is inside the
    // list but cannot be loaded.
    if (c.bike0Exists) BikeTemplate("bikes/Bike0.json", 0);
    BikeTemplate("bikes/Bike1.json", 1);
    auto* spawner = Spawner(3, c.saved);
    // The saved choice stays as it was, even when another bike is spawned in its place.
    EXPECT_EQ(spawner->CarSelected, c.saved);
    auto* bike = eng::GameObject::Find("Player(Clone)");
    EXPECT_EQ(bike != nullptr, c.spawns);
    if (bike) {
        EXPECT_NE(bike->GetComponent<BikeControl>(), nullptr);
        EXPECT_FLOAT_EQ(bike->transform()->position().x, c.x);
        EXPECT_EQ(bike->transform()->parent(), nullptr);
    }
    if (*c.error) EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, c.error), 1);
    else EXPECT_EQ(Errors(), 0);
    // The races start whether or not a bike could be spawned.
    EXPECT_TRUE(spawner->racesScript->enabled());
}

// Indices 99 and -1 lie outside the list and 2 has no file; each logs one error and spawns bike 0
// at x = 0. If bike 0 is itself the choice and is missing, nothing is spawned and no error is
// logged.
INSTANTIATE_TEST_SUITE_P(
    Bike, SpawnCaseTest,
    ::testing::Values(
        SpawnCase{"SavedBike", 1, true, true, 1, ""},
        SpawnCase{"BeyondTheListFallsBack", 99, true, true, 0,
                  "[CreateCars] La moto 99 no se ha podido cargar. Se instancia la R3."},
        SpawnCase{"NegativeFallsBack", -1, true, true, 0,
                  "[CreateCars] La moto -1 no se ha podido cargar. Se instancia la R3."},
        SpawnCase{"MissingTemplateFallsBack", 2, true, true, 0,
                  "[CreateCars] La moto 2 no se ha podido cargar. Se instancia la R3."},
        SpawnCase{"BikeZeroMissingSpawnsNothing", 0, false, false, 0, ""},
        SpawnCase{"FallbackMissingToo", 99, false, false, 0, "[CreateCars] La moto 99"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(SpawnTest, MissionCreatorReadsTheSelectorKeysAtCreation) {
    eng::Prefs::SetInt("TimeTrialInt", 4);
    eng::Prefs::SetInt("RadarInt", 2);
    // The keys must be saved before this call, because the mission creator reads them when it is
    // created. ParkourInt was not saved and therefore reads 0.
    auto* spawner = Spawner(0, 0);
    EXPECT_EQ(spawner->racesScript->RaceInt, 4);
    EXPECT_EQ(spawner->racesScript->RadarInt, 2);
    EXPECT_EQ(spawner->racesScript->ParkourInt, 0);
}

TEST_F(BikeTest, SavedUnitsOutsideZeroAndOneReadAsKmh) {
    // Only 1 selects the mph factor. 7 and -2 fall back to the km/h factor 2.7 with one warning
    // each, while a valid 0 gives the same factor silently.
    struct { int saved; float factor; int warnings; } cases[] = {{0, 2.7f, 0}, {1, 1.68f, 0}, {7, 2.7f, 1}, {-2, 2.7f, 1}};
    for (auto c : cases) {
        // Each case starts from clean statics and an empty log, so the warning count belongs to
        // this bike alone. The units are then saved before the bike is activated, since it reads
        // them on creation.
        eng::StaticReset::ResetAll();
        eng::Log::ClearHistory();
        scene = eng::Scenes::Create("Test");
        eng::Prefs::SetInt("intUnits", c.saved);
        auto* b = Activate(Bike());
        EXPECT_FLOAT_EQ(b->multiplicador, c.factor) << c.saved;
        EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "intUnits"), c.warnings) << c.saved;
    }
    eng::Prefs::SetString("intUnits", "mph");  // another type reads as 0
    auto* b = Activate(Bike());
    EXPECT_FLOAT_EQ(b->multiplicador, 2.7f);
}
