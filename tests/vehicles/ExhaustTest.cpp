// The exhaust flame following the player bike's revs.
#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/bike/BikeControl.h"
#include "game/vehicles/kadrel/Kadrel_Exhaust.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"

// Runs an exhaust against a bike whose revs and throttle are set by hand, and watches the flame's
// emission and the flare's brightness. Build() makes the bike and the exhaust; settings that the
// exhaust reads must be changed before it. Time moves through Seconds(), at 30 frames a second.
class ExhaustTest : public EngineTest {
protected:
    BikeControl* bike = nullptr;
    Kadrel_Exhaust* exhaust = nullptr;
    eng::ParticleSystem* flame = nullptr;
    eng::LensFlare* flare = nullptr;

    void Build() {
        auto* b = eng::GameObject::Create("Player(Clone)");
        b->SetActive(false);
        bike = b->AddComponent<BikeControl>();
        bike->SetEnabled(false);  // the revs are set here
        b->SetActive(true);
        auto* e = eng::GameObject::Create("Exhaust");
        auto* f = eng::GameObject::Create("Flame");
        f->transform()->SetParent(e->transform(), false);
        flame = f->AddComponent<eng::ParticleSystem>();
        // The exhaust is handed just the flame; the flare sits on the same object and is expected
        // to follow it.
        flare = f->AddComponent<eng::LensFlare>();
        exhaust = e->AddComponent<Kadrel_Exhaust>();
        exhaust->flame = flame;
    }
    static void Seconds(float s) { eng::Runtime::AdvanceSeconds(s, 1.0f / 30); }
};

TEST_F(ExhaustTest, AtHighRevsItFlamesRedOnceForHalfASecondAndStopsBelow4000) {
    Build();
    Seconds(0.1f);
    bike->motorRPM = 4500;
    // Still inside the 0.5 s burst; the next 0.5 s brings the total to 0.7 s, past its end.
    Seconds(0.2f);
    EXPECT_TRUE(flame->emissionEnabled);
    EXPECT_EQ(flame->startColor, eng::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(flare->brightness, 0.3f);
    Seconds(0.5f);
    EXPECT_FALSE(flame->emissionEnabled) << "keyboard throttle: once for 0.5 s";
    EXPECT_FLOAT_EQ(flare->brightness, 0);
    bike->accelFwd = 1;  // a touch throttle press starts it again
    Seconds(0.1f);
    EXPECT_TRUE(flame->emissionEnabled);
    bike->motorRPM = 3900;
    // Exactly one frame, so the flame has no time to fade out.
    Seconds(1.0f / 30);
    EXPECT_FALSE(flame->emissionEnabled) << "off at once below 4000";
}

TEST_F(ExhaustTest, WithoutParticleEffectsTheExhaustIsRemoved) {
    Kadrel_Settings::Instance()->dontUseAnyParticleEffects = true;
    Build();
    Seconds(0.1f);
    EXPECT_EQ(eng::GameObject::Find("Exhaust"), nullptr);
}
