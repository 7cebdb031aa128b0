// The garage's fixed tables and the riding scene's dressing of the chosen bike.
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "engine/render/TextureAsset.h"
#include "game/garage/ChangeCar.h"
#include "game/garage/GarageWidgets.h"
#include "game/garage/MotoCustomCity.h"
#include "game/garage/MotoScript.h"
#include "game/garage/SavedKeys.h"

namespace {

using eng::Prefs;

// Pins both tables for bikes 0 to 17, one entry for each index, so a shifted or edited entry is
// reported with its bike number.
TEST(GarageTables, ClassAndSoundSetFollowTheBikeIndex) {
    const char* classes[] = {"D", "D", "D", "D", "M", "M", "C", "C", "A", "A", "A", "A", "A", "A", "ZV", "HR", "C", "C"};
    const int sounds[] = {0, 0, 2, 2, 2, 3, 0, 0, 1, 1, 0, 1, 1, 1, 2, 3, 0, 1};
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(ChangeCar::ClassOf(i), classes[i]) << i;
        EXPECT_EQ(ChangeCar::SoundSetOf(i), sounds[i]) << i;
    }
    // Outside the table the class matches the nearest end: D as for bike 0, C as for bike 17. The
    // sound set instead falls back to 0, even just past bike 17, whose set is 1.
    EXPECT_EQ(ChangeCar::ClassOf(-3), "D");
    EXPECT_EQ(ChangeCar::ClassOf(30), "C");
    EXPECT_EQ(ChangeCar::SoundSetOf(-1), 0);
    EXPECT_EQ(ChangeCar::SoundSetOf(18), 0);
}

TEST(GarageTables, TheLockOverlaysFollowTheShownBikeAndOtherIndicesLeaveThemAlone) {
    struct Case {
        int bike, spoiler, paint, rims;
    };
    // The columns are bike, spoiler, paint and rims, where 1 means locked. Bikes 15 and 16 lock
    // all three, while 17 and 19 leave the paint open.
    const Case cases[] = {{0, 0, 0, 0}, {3, 0, 0, 0},  {6, 0, 0, 0},  {13, 0, 0, 0}, {4, 1, 0, 0}, {9, 1, 0, 0},
                          {14, 1, 0, 0}, {18, 1, 0, 0}, {15, 1, 1, 1}, {16, 1, 1, 1}, {17, 1, 0, 1}, {19, 1, 0, 1}};
    for (auto c : cases) {
        // Starting at -1 shows that each output was really written, since 0 is a valid answer.
        int s = -1, p = -1, r = -1;
        ASSERT_TRUE(BloqueoAleron::LocksFor(c.bike, s, p, r)) << c.bike;
        EXPECT_EQ(s, c.spoiler) << c.bike;
        EXPECT_EQ(p, c.paint) << c.bike;
        EXPECT_EQ(r, c.rims) << c.bike;
    }
    // Bike 20 is just past the last known index, 19. LocksFor must return false and leave the
    // three sevens, which add up to 21.
    int s = 7, p = 7, r = 7;
    EXPECT_FALSE(BloqueoAleron::LocksFor(20, s, p, r));
    EXPECT_FALSE(BloqueoAleron::LocksFor(-1, s, p, r));
    EXPECT_EQ(s + p + r, 21) << "unchanged";
}

// Dresses a bike from saved choices, with palettes whose shades reveal which entry was picked.
class Tailor : public GarageTest {
protected:
    void SetUp() override {
        // The base class must run first, as it creates the content root that Write uses.
        GarageTest::SetUp();
        Write("textures/livery.json", R"({"width": 4, "height": 4, "color": "#FFFFFF"})");
        Write("textures/vinyl.json", R"({"width": 4, "height": 4, "color": "#00FF00"})");
    }
    /// The tailor as the riding scene makes it, dressing `bike`, with a neon projector.
    MotoCustomCity* Make(int bike) {
        // The bike is saved and the projector created before the tailor is switched on, so both
        // are there when it first dresses the bike.
        Prefs::SetInt(saved::kCarSelected, bike);
        neon = eng::GameObject::Create("Neon_Proyector");
        auto* go = eng::GameObject::Create("MotoCustomCity");
        go->SetActive(false);
        auto* t = go->AddComponent<MotoCustomCity>();
        // Saved colours count from 1: the first entry pushed is 1/30, so a saved 12 picks the
        // twelfth entry, with red at 12/30. The wheel and neon palettes follow the same pattern in
        // green and blue.
        for (int i = 1; i <= 30; ++i) t->PC.push_back({i / 30.0f, 0, 0, 1});
        for (int i = 1; i <= 15; ++i) t->C.push_back({0, i / 15.0f, 0, 1});
        for (int i = 1; i <= 8; ++i) t->NColor.push_back({0, 0, i / 8.0f, 1});
        for (int i = 0; i < 15; ++i) t->vinilos.push_back({"", "textures/vinyl.json"});
        // Indices 0 to 18 have materials, which makes 18 the last bike that can be dressed.
        for (int i = 0; i <= 18; ++i) {
            t->Mat_moto.push_back(std::make_shared<eng::Material>());
            t->Mat_Wheel_moto.push_back(std::make_shared<eng::Material>());
            t->Neon_Mat.push_back(std::make_shared<eng::Material>("Unlit/Color"));
        }
        for (int i = 0; i < 18; ++i) t->TexturaM.push_back("textures/livery.json");
        go->SetActive(true);
        Frame();
        return t;
    }
    eng::GameObject* neon = nullptr;
};

TEST_F(Tailor, ABikeWithoutVinylShowsItsLiveryWithItsPaintAndAVinylShowsOverPaintColourOne) {
    Prefs::SetInt(saved::MotoColor(4), 12);
    Prefs::SetInt(saved::MotoColorWheel(4), 3);
    auto* t = Make(4);
    // This shares the material with the list, so the checks after the reload also show that the
    // same object was changed in place.
    auto paint = t->Mat_moto[4];
    EXPECT_EQ(paint->shader()->name, "Mobile/MatCapNormal_Opaque");
    EXPECT_EQ(paint->GetColor("_Color"), eng::Color(12 / 30.0f, 0, 0, 1));
    EXPECT_EQ(t->Mat_Wheel_moto[4]->GetColor("_Color"), eng::Color(0, 3 / 15.0f, 0, 1));
    ASSERT_NE(paint->mainTexture(), nullptr);
    EXPECT_FALSE(t->usingVinyl);
    EXPECT_EQ(t->Mat_moto[3]->GetColor("_Color"), eng::Color(1, 1, 1, 1)) << "other bikes are left alone";

    // Saving alone changes nothing on the bike; LoadCustomizacion has to read the choices again.
    Prefs::SetInt(saved::MotoVinyl(4), 6);
    t->LoadCustomizacion();
    EXPECT_TRUE(t->usingVinyl);
    EXPECT_EQ(paint->shader()->name, "Custom/CarPaintLight_Opaque");
    // The saved colour is still 12, yet under a vinyl the paint uses the first entry, 1/30.
    EXPECT_EQ(paint->GetColor("_Color"), eng::Color(1 / 30.0f, 0, 0, 1));
    EXPECT_NE(paint->GetTexture("_Livery"), nullptr);
    EXPECT_EQ(t->viniloSeleccionado, 6);
}

TEST_F(Tailor, ANeonOfZeroHidesTheProjectorAndAColourShowsIt) {
    Prefs::SetInt(saved::MotoColorNeon(2), 0);
    auto* t = Make(2);
    EXPECT_FALSE(neon->activeSelf());
    // The same tailor is reloaded, so this also covers a projector that was already switched off.
    Prefs::SetInt(saved::MotoColorNeon(2), 5);
    t->LoadCustomizacion();
    EXPECT_TRUE(neon->activeSelf());
    // A saved 5 picks the fifth of the eight neon shades, with blue at 5/8.
    EXPECT_EQ(t->Neon_Mat[2]->GetColor("_Color"), eng::Color(0, 0, 5 / 8.0f, 1));
}

TEST_F(Tailor, ABikeIndexAboveEighteenSelectsNoMaterialAndChangesNothing) {
    Prefs::SetInt(saved::MotoColor(25), 3);
    auto* t = Make(25);
    EXPECT_EQ(t->MotoPaint, nullptr);
    // Standard is the shader these materials were created with, so finding it on all of them shows
    // that none was dressed.
    for (auto& m : t->Mat_moto) EXPECT_EQ(m->shader()->name, "Standard");
    EXPECT_EQ(Errors(), 0);
}

TEST_F(Tailor, ThePurchaseHandlersSpendTheRidingScenesPricesAndSave) {
    Prefs::SetInt(saved::kCoins, 5000);
    auto* t = Make(1);
    t->ChangeColor(9);
    t->SaveColor();
    t->ChangeColorWheel(2);
    t->SaveColorWheels();
    // Paint costs 1000 and wheels 500, so 3500 of the 5000 coins remain.
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), 5000 - 1000 - 500);
    EXPECT_EQ(Prefs::GetInt(saved::MotoColor(1)), 9);
    EXPECT_EQ(Prefs::GetInt(saved::MotoColorWheel(1)), 2);
}

TEST_F(GarageTest, TheFirstRunDefaultsAreWrittenOncePerInstall) {
    auto* go = eng::GameObject::Create("MotoScript");
    // The defaults are read back without running a frame, so they must be written while the
    // component is being added.
    go->AddComponent<MotoScript>();
    EXPECT_EQ(Prefs::GetInt(saved::kFirstMotoConf), 1);
    EXPECT_EQ(Prefs::GetInt(saved::Character(0)), 1);
    EXPECT_EQ(Prefs::GetInt(saved::UnlockCar(0)), 1);
    EXPECT_EQ(Prefs::GetInt(saved::MotoColor(0)), 7);
    EXPECT_EQ(Prefs::GetInt(saved::MotoColorWheel(0)), 3);
    EXPECT_EQ(Prefs::GetInt(saved::MotoColor(17)), 14);
    EXPECT_EQ(Prefs::GetInt(saved::MotoColorWheel(12)), 9);
    EXPECT_EQ(Prefs::GetInt(saved::MotoVinyl(5)), 0);
    // A value that differs from the default of 7 shows whether a second MotoScript writes the
    // defaults again; the marker saved by the first one must prevent that.
    Prefs::SetInt(saved::MotoColor(0), 21);  // bought later
    eng::GameObject::Create("Again")->AddComponent<MotoScript>();
    EXPECT_EQ(Prefs::GetInt(saved::MotoColor(0)), 21);
}

}  // namespace
