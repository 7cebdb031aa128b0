// Textures painted from their descriptions, and what a missing or broken one falls back to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/render/TextureAsset.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Each test writes small JSON descriptions into a temporary content folder, loads or paints them
// through TextureAsset, and checks the resulting pixels together with the number of logged
// warnings and errors. SetUp points the Resources root at that folder, so paths such as
// "textures/bays.json" resolve inside it, and TearDown deletes it. A description has to be written
// before it is loaded. The last test goes one level up and takes a material that names such a
// texture through load and save.
class TextureAssetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The running test's name is part of the folder name, so tests of this fixture do not see
        // each other's files.
        dir = fs::temp_directory_path() / ("motocity_tex_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "textures");
        Resources::SetRoot(dir.string());
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller loads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    static bool White(const Texture2D& t) {
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                if (!(t.GetPixel(x, y) == Color::white)) return false;
        return true;
    }
    fs::path dir;
};

TEST_F(TextureAssetTest, PaintsTheGroundColourAndRepeatedRectangles) {
    Write("textures/bays.json", R"({"width": 16, "height": 8, "color": "#204060",
        "rects": [{"min": [1, 1], "max": [3, 3], "color": "#FFFFFF", "repeat": [4, 1], "step": [4, 0]}]})");
    auto t = TextureAsset::Load("textures/bays.json");
    ASSERT_EQ(t->width(), 16);
    ASSERT_EQ(t->height(), 8);
    EXPECT_EQ(t->name, "textures/bays.json");
    // The copies start at x = 1, 5, 9 and 13, so (13, 2) lies in the fourth, while (4, 2) falls
    // between the first, which ends at 3, and the second.
    Color32 ground(t->GetPixel(0, 0)), window(t->GetPixel(13, 2)), between(t->GetPixel(4, 2));
    EXPECT_EQ(ground.r, 0x20);
    EXPECT_EQ(ground.b, 0x60);
    EXPECT_EQ(window.r, 255);    // the fourth copy, 12 texels along
    EXPECT_EQ(between.r, 0x20);  // the gap between copies keeps the ground
    EXPECT_EQ(TextureAsset::Load("textures/bays.json"), t);  // shared by every material naming it
    EXPECT_EQ(Errors() + Warnings(), 0);
}

TEST_F(TextureAssetTest, NoiseIsTheSameEveryTimeAndTiles) {
    Write("textures/grass.json", R"({"width": 32, "height": 32, "color": "#808080", "noise": [{"cells": 4, "amount": 0.3, "seed": 5}]})");
    // Paint is called directly because Load hands out one shared texture per path, and comparing
    // that with itself would prove nothing about the noise.
    auto a = TextureAsset::Paint(*Resources::ReadJson("textures/grass.json"), "a");
    auto b = TextureAsset::Paint(*Resources::ReadJson("textures/grass.json"), "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rgba(), b->rgba());
    // Opposite edges meet without a seam: neighbours across the wrap differ as little as inside.
    float wrap = std::abs(a->GetPixel(0, 10).r - a->GetPixel(31, 10).r), inside = std::abs(a->GetPixel(1, 10).r - a->GetPixel(0, 10).r);
    EXPECT_LT(wrap, inside + 0.03f);
    // Without this a flat grey texture would pass both checks above.
    EXPECT_FALSE(a->GetPixel(3, 3) == a->GetPixel(20, 17));
}

TEST_F(TextureAssetTest, MissingOrBrokenFilesGiveAWhiteTextureAndOneWarningNamingThePlace) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* where;
    };
    const Case cases[] = {
        {"missing", nullptr, "no such file"},
        {"notjson", "{width: 4", "not JSON"},
        {"badcolour", R"({"color": "red"})", "/color"},
        {"badrect", R"({"rects": [{"min": [0, 0], "max": [2, 2], "color": "#FFFFFF", "repeat": [0, 1]}]})", "/rects/0/repeat"},
        {"toobig", R"({"width": 100000})", "/width"},
        {"outside", nullptr, "no such file"},
    };
    for (const Case& c : cases) {
        // The name is compared as a std::string, by content rather than by pointer. Only "outside"
        // gets the "../" prefix, which leads above the content root.
        std::string path = std::string(c.name == std::string("outside") ? "../" : "") + "textures/" + c.name + ".json";
        if (c.text) Write("textures/" + std::string(c.name) + ".json", c.text);
        // The counts below are per case; warnings left from the previous one would break the
        // expected 1.
        Log::ClearHistory();
        auto t = TextureAsset::Load(path);
        ASSERT_TRUE(t) << c.name;
        EXPECT_TRUE(White(*t)) << c.name;
        EXPECT_EQ(Warnings(), 1) << c.name;
        // With exactly one warning logged, this and the next check together require the same
        // message to give both the reason and the path.
        EXPECT_EQ(Log::Count(LogLevel::Warning, c.where), 1) << c.name;
        EXPECT_EQ(Log::Count(LogLevel::Warning, path), 1) << c.name;
        // Asked again while in use: the same stand-in, no second warning.
        EXPECT_EQ(TextureAsset::Load(path), t) << c.name;
        EXPECT_EQ(Warnings(), 1) << c.name;
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TextureAssetTest, MaterialsInContentFilesNameTheirTextureTilingAndMapping) {
    Write("textures/road.json", R"({"width": 8, "height": 8, "color": "#404040"})");
    Json j = Json::parse(R"({"name": "road", "shader": "Standard", "color": "#FFFFFF",
        "textures": {"_MainTex": "textures/road.json"}, "vectors": {"_MainTex_ST": [1, 0.25, 0, 0]},
        "keywords": ["_MAPPING_STRIP"]})");
    // The texture is named by path, not by object reference, so resolving to null is enough here.
    struct : LoadContext {
        Object* Resolve(const Json&) override { return nullptr; }
    } ctx;
    std::shared_ptr<Material> m;
    ASSERT_TRUE(FieldCodec<std::shared_ptr<Material>>::Load(m, j, ctx));
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->mainTexture()->name, "textures/road.json");
    EXPECT_FLOAT_EQ(m->GetTextureScale("_MainTex").y, 0.25f);
    EXPECT_TRUE(m->IsKeywordEnabled("_MAPPING_STRIP"));
    struct : SaveContext {
        Json RefOf(const Object*) override { return nullptr; }
    } sc;
    Json back = FieldCodec<std::shared_ptr<Material>>::Save(m, sc);
    EXPECT_EQ(back["textures"]["_MainTex"], "textures/road.json");
    // Index 1 is the vertical scale, the same 0.25 read as GetTextureScale().y above.
    EXPECT_FLOAT_EQ(back["vectors"]["_MainTex_ST"][1].get<float>(), 0.25f);
    EXPECT_EQ(Errors() + Warnings(), 0);
}

}  // namespace
