// Ground kinds: configs by kind, the entity cache, terrain cells and the default detection.
#include "FrameworkFixture.h"
#include "game/vehicles/framework/VehicleSettings.h"

using namespace eng;

// Checks how a point or object is turned into a ground config. Static queries go to the one
// GroundDetection in the scene, which Detection() builds from a list of kinds, while some tests
// leave it out to see what happens then. Objects carry a ground entity that names their kind, and
// a terrain finds it in steps: point to cell, cell to strongest texture, texture to kind. A
// missing entry at the last step ends at a default kind.
class GroundDetectionTest : public FrameworkTest {
protected:
    GroundDetection* Detection(std::vector<std::pair<GroundType, float>> configs, GroundType def = GroundType::Asphalt) {
        auto* go = GameObject::Create("GroundDetection");
        // Kept inactive until the configs are in, so the detection wakes with the complete list.
        go->SetActive(false);
        auto* g = go->AddComponent<GroundDetection>();
        g->DefaultGroundType = def;
        for (auto [t, s] : configs) {
            GroundConfig c;
            c.GroundType = t;
            c.WheelStiffness = s;
            g->Configs.push_back(c);
        }
        go->SetActive(true);
        return g;
    }
};

TEST_F(GroundDetectionTest, ADuplicateKindIsReportedOnceAndTheFirstConfigWins) {
    Detection({{GroundType::Asphalt, 1}, {GroundType::Sand, 0.5f}, {GroundType::Sand, 0.9f}, {GroundType::Sand, 0.7f}});
    // Two of the three Sand entries are duplicates, yet the kind is reported once. The first
    // entry, 0.5, stays in force.
    EXPECT_EQ(Log::Count(LogLevel::Error, "Has duplicate type configs"), 1);
    EXPECT_FLOAT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand)->WheelStiffness, 0.5f);
    // A kind without a config falls back to the default kind's.
    EXPECT_FLOAT_EQ(GroundDetection::GetGroundConfig(GroundType::Desert)->WheelStiffness, 1.0f);
}

TEST_F(GroundDetectionTest, QueriesWithoutAnInstanceLogTheLineAndGiveAnEmptyConfig) {
    auto c = GroundDetection::GetGroundConfig(GroundType::Asphalt);
    // The caller gets an empty config, not null, so it can read the fields without a check. Its
    // stiffness is 0.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->WheelStiffness, 0.0f);
    EXPECT_EQ(GroundDetection::GetGroundEntity(GameObject::Create("X")), nullptr);
    // One line per query. Neither of them creates the missing instance, unlike
    // GetDefaultGroundConfig in the next test.
    EXPECT_EQ(Log::Count(LogLevel::Error, "Scene without GroundDetection"), 2);
}

TEST_F(GroundDetectionTest, TheFirstWheelCreatesTheDefaultDetectionFromTheSettings) {
    EXPECT_EQ(GroundDetection::Instance(), nullptr);
    // Asking for the default config is what creates the instance; the check above makes sure that
    // none was there before.
    auto c = GroundDetection::GetDefaultGroundConfig();
    ASSERT_NE(GroundDetection::Instance(), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Info, "GroundDetection has been created"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GroundType, GroundType::Asphalt);
    // The template holds the four kinds of the game's ground.
    for (GroundType t : {GroundType::Asphalt, GroundType::Ground, GroundType::Sand, GroundType::Gravel})
        EXPECT_EQ(GroundDetection::GetGroundConfig(t)->GroundType, t);
}

TEST_F(GroundDetectionTest, EntitiesAreLookedUpOncePerObjectNoneIncluded) {
    Detection({{GroundType::Asphalt, 1}, {GroundType::Gravel, 0.7f}});
    auto* plain = GameObject::Create("Plain");
    auto* gravel = GameObject::Create("Gravel");
    gravel->AddComponent<ObjectGroundEntity>()->GroundType = GroundType::Gravel;
    // This first query stores "none" for the object, which the last check relies on.
    EXPECT_EQ(GroundDetection::GetGroundEntity(plain), nullptr);
    IGroundEntity* e = GroundDetection::GetGroundEntity(gravel);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetGroundConfig({0, 0, 0})->GroundType, GroundType::Gravel);
    // An entity added after the first query stays unseen: "none" is cached too.
    plain->AddComponent<ObjectGroundEntity>();
    EXPECT_EQ(GroundDetection::GetGroundEntity(plain), nullptr);
}

class TerrainCellTest : public GroundDetectionTest {
protected:
    // The corner is the terrain's world position, where the grid starts; points are measured from
    // it before they are divided into cells.
    TerrainGroundEntity* Terrain(Vector3 corner) {
        Detection({{GroundType::Asphalt, 1}, {GroundType::Sand, 0.5f}, {GroundType::Ground, 0.8f}});
        auto* go = GameObject::Create("Terrain");
        go->SetActive(false);
        go->transform()->SetPosition(corner);
        auto* t = go->AddComponent<TerrainGroundEntity>();
        t->DefaultType = GroundType::Asphalt;
        // Texture 1 is listed twice. The first entry wins, so it means Sand, and the second costs
        // one error line.
        t->GroundConfigs = {{"sand", 1, GroundType::Sand}, {"grass", 2, GroundType::Ground}, {"again", 1, GroundType::Ground}};
        // 512 m, 256 cells a side: texture 1 where x is odd, 2 on row z = 7, 3 (unmapped) on row 9, else 0.
        t->CacheDominantTextures(512, 512, 256, 256, 4, [](int x, int z, int layer) {
            // Rows 9 and 7 are tested before the odd columns, so in those rows the column does not
            // matter.
            int want = z == 9 ? 3 : z == 7 ? 2 : x % 2 == 1 ? 1 : 0;
            // The wanted layer weighs 0.8 against 0.1 for the others, which makes it the dominant
            // one.
            return layer == want ? 0.8f : 0.1f;
        });
        go->SetActive(true);
        return t;
    }
};

TEST_F(TerrainCellTest, APointFallsIntoTheCellByTruncation) {
    auto* t = Terrain({100, 0, -50});
    EXPECT_TRUE(Logged(LogLevel::Info, "Dominant textures cached"));
    EXPECT_EQ(Log::Count(LogLevel::Error, "[TerrainGroundDetection.GroundConfigs] The value [1] is already in the dictionary"), 1);
    // Cells are 512 / 256 = 2 m wide: 3.9 / 2 = 1.95 is cut to 1, where rounding would give 2, and
    // 10 / 2 = 5.
    auto cell = t->CellOf({100 + 3.9f, 0, -50 + 10});
    EXPECT_EQ(cell, std::make_pair(1, 5));
    EXPECT_EQ(t->GetGroundConfig({100 + 3.9f, 0, -50 + 10})->GroundType, GroundType::Sand);   // x odd: texture 1
    EXPECT_EQ(t->GetGroundConfig({100 + 5, 0, -50 + 15})->GroundType, GroundType::Ground);    // row 7: texture 2
    // 4.5 / 2 is cut to 2 and 19 / 2 to row 9, whose texture 3 has no entry, so DefaultType
    // answers.
    EXPECT_EQ(t->GetGroundConfig({100 + 4.5f, 0, -50 + 19})->GroundType, GroundType::Asphalt); // texture 3 unmapped
}

TEST_F(TerrainCellTest, APointOffTheGridUsesTheDefaultKindInsteadOfReadingPastTheCache) {
    auto* t = Terrain({0, 0, 0});
    // Valid cells run from 0 to 255. 512 / 2 = 256 is the first one past the end, -3 / 2 is cut to
    // -1, and 1e12 gives a cell number too large for a 32-bit int.
    for (Vector3 p : {Vector3{512, 0, 10}, Vector3{10, 0, 512}, Vector3{-3, 0, 10}, Vector3{10, 0, -3}, Vector3{1e12f, 0, 0}}) {
        EXPECT_EQ(t->GetGroundConfig(p)->GroundType, GroundType::Asphalt) << p.x << "," << p.z;
    }
    EXPECT_EQ(Errors(), 1);  // only the duplicate texture index
}
