// Vehicle effects: pooled skid trails, impact strength and spacing, engine smoke by health, start puffs.
#include "FrameworkFixture.h"
#include "game/vehicles/framework/VehicleVFX.h"

using namespace eng;

// Drives the effects component directly or through its car and checks what becomes visible:
// trails, smoke objects and particle counts. EffectsCar builds a floating car with an engine part
// and fully wired effects, and keeps the car in a member so that tests can reach its wheels. A
// trail moves from the wheel to a common parent when the skid ends, and into a free pool once its
// mark has faded. Smoke follows the engine part's damage, and exhaust puffs follow the engine
// start.
class VehicleEffectsTest : public FrameworkTest {
protected:
    static ParticleSystem* Particles(Transform* parent, const std::string& name) {
        auto* go = GameObject::Create(name);
        go->transform()->SetParent(parent, false);
        auto* p = go->AddComponent<ParticleSystem>();
        // Neither playing nor emitting by itself, so the particles counted later are those the
        // effects code emitted.
        p->playOnAwake = false;
        p->emissionEnabled = false;
        return p;
    }
    CarVFX* EffectsCar() {
        car = Vehicle<CarController>({0, 20, 0}, true, 1200);
        auto* engine = GameObject::Create("Engine");
        engine->transform()->SetParent(car->transform(), false);
        car->EngineDamageableObject = Handle<DamageableObject>(engine->AddComponent<DamageableObject>());
        auto* go = GameObject::Create("Effects");
        go->transform()->SetParent(car->transform(), false);
        // Held inactive while the references are assigned, so the effects wake with them set. The
        // car is woken last, when the engine part and the effects are already in its hierarchy.
        go->SetActive(false);
        auto* trail = GameObject::Create("Trail");
        trail->transform()->SetParent(go->transform(), false);
        // This display time of 1 s decides how long a released trail must wait before it can be
        // reused.
        trail->AddComponent<TrailRenderer>()->time = 1;
        auto* v = go->AddComponent<CarVFX>();
        v->TrailRef = Handle<TrailRenderer>(trail->GetComponent<TrailRenderer>());
        v->ExhaustParticles = {Handle<ParticleSystem>(Particles(go->transform(), "Exhaust"))};
        v->EngineHealth75Particles = Handle<ParticleSystem>(Particles(go->transform(), "Smoke75"));
        v->EngineHealth50Particles = Handle<ParticleSystem>(Particles(go->transform(), "Smoke50"));
        v->EngineHealth25Particles = Handle<ParticleSystem>(Particles(go->transform(), "Smoke25"));
        v->DefaultCollisionParticles = Handle<ParticleSystem>(Particles(go->transform(), "Hit"));
        go->SetActive(true);
        Awake(car)->RB()->useGravity = false;
        Frame(0.02f);
        return v;
    }
    CarController* car = nullptr;
};

TEST_F(VehicleEffectsTest, ASkidLaysOneTrailThatTheNextSkidReuses) {
    auto* v = EffectsCar();
    Wheel* w = car->Wheels[2].get();
    v->UpdateTrail(w, true);
    TrailRenderer* first = v->ActiveTrail(w);
    ASSERT_NE(first, nullptr);
    // Repeated calls must keep the active trail; taking a new one per call would drain the pool
    // and cut the mark into pieces.
    for (int i = 0; i < 100; ++i) v->UpdateTrail(w, true);  // 2 s of slip: the same trail follows
    EXPECT_EQ(v->ActiveTrail(w), first);
    EXPECT_EQ(first->transform()->parent(), w->transform());
    // Ending the skid detaches the trail from the wheel, so the mark stays where it was laid while
    // the car drives on.
    v->UpdateTrail(w, false);
    EXPECT_EQ(v->ActiveTrail(w), nullptr);
    EXPECT_EQ(first->transform()->parent(), v->ParentForEffects());
    // Waits just over the trail's 1 s. Handing it out sooner would pull a mark that is still
    // visible over to the new skid.
    Runtime::AdvanceSeconds(1.1f, 0.02f);  // its display time
    EXPECT_EQ(v->FreeTrailCount(), 1u);
    v->UpdateTrail(w, true);
    EXPECT_EQ(v->ActiveTrail(w), first);
    EXPECT_EQ(v->FreeTrailCount(), 0u);
}

TEST_F(VehicleEffectsTest, AResetWhileSkiddingReleasesEveryTrail) {
    auto* v = EffectsCar();
    for (auto& w : car->Wheels) v->UpdateTrail(w.get(), true);
    // A reset moves the car in one jump; a trail still attached to a wheel would be drawn across
    // the gap.
    car->ResetVehicle();
    for (auto& w : car->Wheels) EXPECT_EQ(v->ActiveTrail(w.get()), nullptr);
}

TEST(ImpactStrength, IsTheSpeedAlongTheContactNormal) {
    Collision c;
    // 10 m/s at 60 degrees to the normal: cos 60 * 10 = 5 along it. The sideways 8.66 is a scrape
    // and does not add to the strength.
    c.relativeVelocity = Vector3(std::sin(60 * Mathf::Deg2Rad), 0, std::cos(60 * Mathf::Deg2Rad)) * 10;
    c.contacts.push_back({{0, 0, 0}, {0, 0, 1}});
    EXPECT_NEAR(VehicleVFX::ImpactStrength(c), 5, 1e-4f);
}

TEST_F(VehicleEffectsTest, EngineSmokeFollowsTheEnginesHealth) {
    EffectsCar();
    auto* v = car->GetComponentInChildren<CarVFX>();
    DamageableObject* engine = car->EngineDamageableObject.get();
    struct Case { float health; bool s75, s50, s25; };
    // The lightest smoke shows between 75 and 50 and gives way at exactly 50. The middle one stays
    // on when the heaviest joins it, so at 20 two of them are active.
    for (auto c : {Case{80, false, false, false}, {60, true, false, false}, {50, false, true, false}, {20, false, true, true}}) {
        // Damage adds up, so each case starts from full health; 100 - 60 = 40 damage then leaves
        // 60.
        engine->RestoreObject();
        engine->SetDamage(100 - c.health);
        EXPECT_EQ(v->EngineHealth75Particles->gameObject()->activeSelf(), c.s75) << c.health;
        EXPECT_EQ(v->EngineHealth50Particles->gameObject()->activeSelf(), c.s50) << c.health;
        EXPECT_EQ(v->EngineHealth25Particles->gameObject()->activeSelf(), c.s25) << c.health;
    }
}

TEST_F(VehicleEffectsTest, AHalfSecondEngineStartPuffsInItsSecondHalf) {
    auto* v = EffectsCar();
    ParticleSystem* exhaust = v->ExhaustParticles[0].get();
    car->StartEngine();
    // Still in the first half of the start, when no puff may appear yet.
    Runtime::AdvanceSeconds(0.2f, 0.02f);
    EXPECT_EQ(exhaust->particleCount(), 0);
    Runtime::AdvanceSeconds(0.3f, 0.02f);
    int puffs = exhaust->particleCount();
    // A quarter second at 0.02 s a frame is 12.5 frames; the bounds leave room for the frames at
    // either edge.
    EXPECT_GE(puffs, 10);  // one a frame from 0.25 to 0.5 s
    EXPECT_LE(puffs, 14);
}

TEST_F(VehicleEffectsTest, EffectsWithoutAVehicleSayItAndSwitchOff) {
    auto* go = GameObject::Create("LooseFx");
    auto* v = go->AddComponent<VehicleVFX>();
    // The missing vehicle is noticed once the component runs its first frame. Switching itself off
    // then keeps later updates from working without a car.
    Frame(0.02f);
    EXPECT_EQ(Log::Count(LogLevel::Error, "[LooseFx] VehicleVFX without VehicleController in parent"), 1);
    EXPECT_FALSE(v->enabled());
}
