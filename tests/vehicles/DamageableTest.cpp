// Damageable parts: health and death, restore, glass, and detachable panels coming loose and off.
#include "FrameworkFixture.h"
#include "game/vehicles/framework/DamageableObject.h"
#include "game/vehicles/framework/VehicleDamageController.h"

using namespace eng;

// Checks how damageable parts lose health, die, get restored and, for panels, come loose and fall
// off. The simple parts stand alone on an object made by Part(), while DetachableTest hangs a
// bonnet on a whole car, because a loose panel also involves the car's body and its mass. Health
// changes are reported through events as signed amounts, negative for damage and positive for a
// restore, so the tests subscribe before they act.
class DamageableTest : public FrameworkTest {
protected:
    template <typename T>
    T* Part(const std::string& name = "Part") {
        auto* go = GameObject::Create(name);
        return go->AddComponent<T>();
    }
};

TEST_F(DamageableTest, DamageLowersHealthOnceToDeathAndARestoreGivesItBack) {
    auto* p = Part<DamageableObject>();
    std::vector<float> changes;
    int deaths = 0;
    p->OnChangeHealthAction.Subscribe([&](float d) { changes.push_back(d); });
    p->OnDeathAction.Subscribe([&] { ++deaths; });
    p->SetDamage(30);
    EXPECT_FLOAT_EQ(p->Health, 70);
    EXPECT_FLOAT_EQ(p->HealthPercent, 0.7f);
    // The hit is not cut to the 70 left: health goes to 70 - 200 = -130 and the event carries the
    // full -200, while HealthPercent stops at 0.
    p->SetDamage(200);
    EXPECT_FLOAT_EQ(p->Health, -130);
    EXPECT_FLOAT_EQ(p->HealthPercent, 0);
    EXPECT_TRUE(p->IsDead());
    p->SetDamage(10);  // dead: nothing more
    EXPECT_EQ(changes, (std::vector<float>{-30, -200}));
    EXPECT_EQ(deaths, 1);
    p->RestoreObject();
    EXPECT_FLOAT_EQ(p->Health, 100);
    // The restore reports the whole way back, from -130 to 100.
    EXPECT_EQ(changes.back(), 230);
    p->RestoreObject();  // undamaged: no event
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(DamageableTest, MaxDamageBoundsOneHitAndKillTakesWhatIsLeft) {
    auto* p = Part<DamageableObject>();
    p->MaxDamage = 25;
    // MaxDamage cuts the 60 to 25, leaving 75.
    p->SetDamage(60);
    EXPECT_FLOAT_EQ(p->Health, 75);
    float last = 0;
    p->OnChangeHealthAction.Subscribe([&](float d) { last = d; });
    // Kill is not held back by MaxDamage: it takes the whole 75 in one go although a hit is
    // limited to 25.
    p->Kill();
    EXPECT_FLOAT_EQ(last, -75);
    EXPECT_EQ(p->Health, 0);
    EXPECT_TRUE(p->IsDead());
}

TEST_F(DamageableTest, AMoveablePartShiftsAndSnapsBack) {
    auto* p = Part<MoveableDO>();
    p->transform()->SetLocalPosition({1, 2, 3});
    Frame();
    p->InitialPos = {1, 2, 3};
    p->MoveObject({0, 0, -0.2f});
    EXPECT_TRUE(Vector3::Approximately(p->transform()->localPosition(), {1, 2, 2.8f}));
    // Damaged first so that the restore has health to give back; restoring an undamaged part
    // raises no event.
    p->SetDamage(10);
    p->RestoreObject();
    EXPECT_EQ(p->transform()->localPosition(), Vector3(1, 2, 3));
}

TEST_F(DamageableTest, GlassWithoutABrokenMaterialDisappearsAndComesBack) {
    auto* go = GameObject::Create("Glass");
    // The mesh and renderer are in place before GlassDO is added, as the glass works on the
    // renderer beside it.
    go->AddComponent<MeshFilter>()->SetMeshName("Cube");
    auto* r = go->AddComponent<MeshRenderer>();
    auto* g = go->AddComponent<GlassDO>();
    // 200 is more than the full health of 100, so the glass breaks; with no broken material to
    // show, its renderer is switched off instead.
    g->SetDamage(200);
    EXPECT_FALSE(r->enabled());
    g->RestoreObject();
    EXPECT_TRUE(r->enabled());
}

class DetachableTest : public DamageableTest {
protected:
    /// A car body with a bonnet child that has a damage controller above it.
    DetachableObject* Bonnet(float looseForce, bool useLoseHealth, std::vector<PartJoint> joints = {}) {
        Ground();
        car = Vehicle<VehicleController>({0, 0.45f, 0}, true, 1000);
        car->gameObject()->AddComponent<VehicleDamageController>();
        auto* b = Mesh("Bonnet", car->transform(), {0, 0.95f, 1.4f}, {1.4f, 0.05f, 1});
        // The bonnet is filled in while inactive, so it wakes with its LooseForce, Mass and Joints
        // already set. The car above it wakes later, in Awake.
        b->SetActive(false);
        auto* d = b->AddComponent<DetachableObject>();
        d->LooseForce = looseForce;
        d->UseLoseHealth = useLoseHealth;
        d->Mass = 10;
        d->Joints = std::move(joints);
        b->SetActive(true);
        Awake(car);
        Steps(1);
        return d;
    }
    VehicleController* car = nullptr;
};

TEST_F(DetachableTest, ForcesAddUpToLoosenAPartOrOneMustReachTheLimit) {
    auto* d = Bonnet(1, true);
    d->SetDamageForce(0.4f);
    // The sum is now 0.8, still under the limit of 1; the next 0.3 brings it to 1.1.
    d->SetDamageForce(0.4f);
    EXPECT_FALSE(d->IsLoose());
    d->SetDamageForce(0.3f);
    EXPECT_TRUE(d->IsLoose());

    // The second half needs a fresh world for another car. Bonnet() then replaces car, and d must
    // not be used from here on.
    StaticReset::ResetAll();
    scene = Scenes::Create("Again");
    auto* e = Bonnet(1, false);
    // The same forces as before, again 1.1 in total, but no single one reaches 1.
    for (float f : {0.4f, 0.4f, 0.3f}) e->SetDamageForce(f);
    EXPECT_FALSE(e->IsLoose());
    // A force equal to the limit is enough.
    e->SetDamageForce(1);
    EXPECT_TRUE(e->IsLoose());
}

TEST_F(DetachableTest, ALoosePartTakesItsMassFromTheBodyAndHangsOnItsHinge) {
    PartJoint j;
    // The anchor is in the bonnet's own space: 0.5 m ahead of its centre at z 1.4, so at z 1.9 on
    // the car, with the axis running across it.
    j.hingeAnchor = {0, 0, 0.5f};
    j.hingeAxis = {1, 0, 0};
    auto* d = Bonnet(1, true, {j});
    d->BreakForce = 1e6f;  // the default 25 N would break under the panel's own weight
    float before = car->RB()->mass;
    d->SetAsLoose();
    // The panel's 10 leaves the body as soon as it is loose, before any step: 1000 becomes 990.
    EXPECT_FLOAT_EQ(car->RB()->mass, before - 10);
    ASSERT_NE(d->Hinge(), nullptr);
    EXPECT_EQ(d->Hinge()->connectedBody.get(), car->RB());
    Steps(25);
    EXPECT_FALSE(d->IsDetached());  // it hangs on
    // Pulled from its hinge point by more than 0.5 m it is torn off in the next frame.
    d->transform()->SetPosition(d->transform()->position() + Vector3(0, 0.8f, 0));
    Frame(0.02f);
    EXPECT_TRUE(d->IsDetached());
    d->RestoreObject();
    Steps(1);
    EXPECT_FALSE(d->IsLoose());
    EXPECT_FALSE(d->IsDetached());
    EXPECT_TRUE(d->enabled());
    EXPECT_EQ(d->transform()->parent(), car->transform());
    EXPECT_FLOAT_EQ(car->RB()->mass, before - 10);  // the controller gives the mass back, not the part
}

TEST_F(DetachableTest, ALoosePartWithoutJointsFallsOffOnTheNextFrame) {
    auto* d = Bonnet(1, true);
    int detached = 0;
    // Subscribed before the part is loosened, so the event cannot be missed; the count of 1 after
    // two steps shows that it is not raised again.
    d->OnDetachAction.Subscribe([&] { ++detached; });
    d->SetAsLoose();
    Steps(2);
    EXPECT_TRUE(d->IsDetached());
    EXPECT_EQ(d->transform()->parent(), nullptr);
    EXPECT_EQ(detached, 1);
}

TEST_F(DetachableTest, APartLooseFromTheStartIsLooseAgainAfterARestore) {
    // With a LooseForce of 0 the part is loose without any force having been applied, and a
    // restore brings it back to that same state.
    auto* d = Bonnet(0, true, {PartJoint{}});
    EXPECT_TRUE(d->IsLoose());
    d->RestoreObject();
    EXPECT_TRUE(d->IsLoose());
}
