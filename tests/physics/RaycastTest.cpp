// Ray casts land on the surface within a millimetre, whatever the collider's size, and never
// report a collider the ray starts inside (or meets from behind).
#include <cmath>
#include <functional>
#include <random>

#include "PhysicsFixture.h"

using namespace eng;

namespace {

/// One collider and the height of its upper surface over a patch of the xz plane.
struct Target {
    const char* name;
    // Called from the test body, because the target list itself is made while gtest registers the
    // tests, before a fixture is set up.
    std::function<GameObject*()> build;
    // Only x and z are used for aiming; the height comes from surface.
    Vector3 centre;  ///< middle of the patch the rays aim at
    // The y member holds the extent along z.
    Vector2 half;    ///< half size of that patch
    // World height at a world x and z. It has to be valid over the whole patch.
    std::function<float(float x, float z)> surface;
};

GameObject* StaticBox(Vector3 pos, Vector3 size) {
    auto* go = GameObject::Create("Target");
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
}

// Upper half of the sphere only. The point must lie within r of the centre in the xz plane, or the
// root is of a negative number and gives NaN. The patches reach 0.5 r each way, so even a corner
// leaves sqrt(0.5) r, about 0.71 r.
float SphereTop(Vector3 c, float r, float x, float z) {
    return c.y + std::sqrt(r * r - (x - c.x) * (x - c.x) - (z - c.z) * (z - c.z));
}

std::vector<Target> Targets() {
    std::vector<Target> t;
    // The inset keeps aim points off the edges: a 1 m box is sampled to 0.45 m from its centre.
    // The inner lambdas capture by value because they run long after these parameters are gone.
    auto box = [&](const char* name, Vector3 pos, Vector3 size, float inset = 0.9f) {
        t.push_back({name, [=] { return StaticBox(pos, size); }, pos, {size.x * 0.5f * inset, size.z * 0.5f * inset},
                     [=](float, float) { return pos.y + size.y * 0.5f; }});
    };
    box("Box1m", {0.3f, 0.5f, -0.2f}, {1, 1, 1});
    box("LongThinBox", {10, 0.05f, 3}, {60, 0.1f, 0.1f});
    box("CityGround", {700, 1, 380}, {1440, 5, 760});
    box("Box2km", {-200, -10, 150}, {2000, 20, 2000});
    for (float r : {0.5f, 80.0f}) {
        // With the centre at height r the sphere stands on y = 0, and its top is at 1 m or 160 m.
        Vector3 c{5, r, 7};
        t.push_back({r < 1 ? "SmallSphere" : "BigSphere",
                     [=] {
                         auto* go = GameObject::Create("Target");
                         go->transform()->SetPosition(c);
                         go->AddComponent<SphereCollider>()->radius = r;
                         return go;
                     },
                     c, {r * 0.5f, r * 0.5f}, [=](float x, float z) { return SphereTop(c, r, x, z); }});
    }
    {
        // A capsule lying along x: 6 m end to end, 0.4 m radius; rays aim at its straight part.
        Vector3 c{-3, 1, 2};
        // The straight part is 6 - 2 * 0.4 = 5.2 m long, or 2.6 m each way, so a patch of 2.4 m
        // stays clear of the round ends. Across it, 0.2 m is half the radius, which keeps the root
        // positive.
        t.push_back({"Capsule",
                     [=] {
                         auto* go = GameObject::Create("Target");
                         go->transform()->SetPosition(c);
                         auto* cc = go->AddComponent<CapsuleCollider>();
                         cc->radius = 0.4f;
                         cc->height = 6;
                         cc->direction = CapsuleDirection::X;
                         return go;
                     },
                     c, {2.4f, 0.2f}, [=](float, float z) { return c.y + std::sqrt(0.16f - (z - c.z) * (z - c.z)); }});
    }
    t.push_back({"Mesh",
                 [] {
                     auto* go = GameObject::Create("Target");
                     go->transform()->SetPosition({0, 2, 0});
                     // The index order makes both triangles face up, towards the rays. Reversed,
                     // the rays would meet their backs and report nothing.
                     go->AddComponent<MeshCollider>()->SetMesh(
                         {{-300, 0, -300}, {300, 0, -300}, {300, 0, 300}, {-300, 0, 300}}, {0, 2, 1, 0, 3, 2});
                     return go;
                 },
                 {0, 2, 0}, {250, 250}, [](float, float) { return 2.0f; }});
    t.push_back({"SlopedTerrain",
                 [] {
                     auto* go = GameObject::Create("Target");
                     // The terrain extends from its corner, so this offset centres it on the
                     // origin in x and z.
                     go->transform()->SetPosition({-500, 1, -500});
                     auto* tc = go->AddComponent<TerrainCollider>();
                     tc->resolution = 3;
                     tc->size = {1000, 40, 1000};
                     // Heights are fractions of size.y, three samples along x in each row. At x =
                     // 0 the fraction 0.5 gives 20 m, plus the object's 1 m, which matches
                     // surface: 1 + 500 * 0.04 = 21.
                     tc->heights = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};  // rises 40 m over 1 km along x
                     return go;
                 },
                 {0, 0, 0}, {450, 450}, [](float x, float) { return 1 + (x + 500) * 0.04f; }});
    return t;
}

}  // namespace

class RaycastSurfaceTest : public PhysicsTest, public ::testing::WithParamInterface<Target> {};

TEST_P(RaycastSurfaceTest, RaysOfEveryLengthLandOnTheSurface) {
    const Target& target = GetParam();
    Collider* c = target.build()->GetComponent<Collider>();
    Steps(1);
    // The fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    // Each point is tried with every pairing of start height and ray length, so both hits and rays
    // that end short are covered, from millimetres to an unbounded ray.
    const float heights[] = {0.002f, 0.05f, 0.3f, 0.5f, 3, 40};
    const float lengths[] = {0.01f, 0.5f, 1, 5, 100, INFINITY};
    const Vector3 dirs[] = {Vector3::down, Vector3{0.3f, -1, 0.2f}.normalized()};
    int misses = 0, wrong = 0, checked = 0;
    for (int i = 0; i < 60; ++i) {
        float x = target.centre.x + u(rng) * target.half.x;
        float z = target.centre.z + u(rng) * target.half.y;
        for (const Vector3& d : dirs)
            for (float h : heights)
                for (float len : lengths) {
                    // Start h above the surface point the ray aims at.
                    float travel = h / -d.y;
                    Vector3 aim{x, target.surface(x, z), z};
                    // The limit is on the patch's z half size, so it also leaves out the slanted
                    // rays for Box1m (0.45), LongThinBox (0.045) and SmallSphere (0.25). Those
                    // targets are tested straight down only.
                    if (d.x != 0 && target.half.y < 1) continue;  // slanted rays would miss the capsule's middle
                    // Backing off along the ray puts the origin h above the aim point. The slanted
                    // direction has y of about -0.94, so a height of 3 m needs 3.19 m of travel.
                    Vector3 origin = aim - d * travel;
                    // A ray that ends almost on the surface could go either way by rounding, as
                    // with a height and length of 0.5 m, so such pairs are not judged.
                    if (std::abs(travel - len) < 0.01f) continue;
                    RaycastHit hit;
                    bool got = Physics::Raycast(origin, d, hit, len);
                    ++checked;
                    // A slanted ray onto a curved or sloped surface meets it a little before the aim point.
                    bool exact = d.x == 0 || std::string(target.name).find("Box") != std::string::npos ||
                                 std::string(target.name) == "Mesh";
                    if (travel < len) {
                        // Hitting some other collider counts as a miss too, and the hit is not
                        // examined further.
                        if (!got || hit.collider != c) {
                            ++misses;
                            continue;
                        }
                        if (exact && (std::abs(hit.point.y - aim.y) > 1e-3f || std::abs(hit.distance - travel) > 1e-3f))
                            ++wrong;
                        // The expected point is unknown here, so the hit is held against the
                        // surface at its own x and z.
                        if (!exact && std::abs(hit.point.y - target.surface(hit.point.x, hit.point.z)) > 1e-3f) ++wrong;
                        if (std::abs(hit.distance - Vector3::Distance(origin, hit.point)) > 1e-3f) ++wrong;
                        // The normal has to face back against the ray.
                        if (Vector3::Dot(hit.normal, d) >= 0) ++wrong;
                    } else if (got) {
                        ++wrong;  // a ray that ends short of the surface reports nothing
                    }
                }
    }
    // Guards against the skips above emptying the test. A target with only vertical rays still
    // makes 60 * 34 = 2040 checks, since two of the 36 pairings fall to the near-tie rule.
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(misses, 0) << target.name;
    EXPECT_EQ(wrong, 0) << target.name;
}

// The name does more than label the test: "Box" within it, or exactly "Mesh", selects the strict
// comparison with the aim point. gtest also needs names that are unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Colliders, RaycastSurfaceTest, ::testing::ValuesIn(Targets()),
                         [](const ::testing::TestParamInfo<Target>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, RayStartingInsideOrBehindASurfaceDoesNotReportIt) {
    // A closed cube of triangles, a flat terrain and a sphere and capsule; a box above each.
    auto* cube = GameObject::Create("Cube");
    // All twelve triangles are wound to face outwards, so a ray from the centre meets only their
    // backs.
    cube->AddComponent<MeshCollider>()->SetMesh(
        {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5});
    auto* terrain = GameObject::Create("Terrain");
    // Placed by its corner, the 10 m terrain spans x = 10 to 20 and z = -5 to 5, which puts the
    // ray at x = 15 over its middle.
    terrain->transform()->SetPosition({10, 0, -5});
    auto* tc = terrain->AddComponent<TerrainCollider>();
    tc->resolution = 2;
    tc->size = {10, 2, 10};
    tc->heights = {0.5f, 0.5f, 0.5f, 0.5f};  // flat at y = 1
    auto* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({30, 0, 0});
    ball->AddComponent<SphereCollider>()->radius = 1;
    auto* pill = GameObject::Create("Pill");
    pill->transform()->SetPosition({40, 0, 0});
    pill->AddComponent<CapsuleCollider>()->height = 3;
    // Each lid's underside is at y = 4.5, so lidAt is 4.5 minus the origin's height: 4.3 from y =
    // 0.2 and 3.3 from y = 1.2.
    for (float x : {0.0f, 15.0f, 30.0f, 40.0f}) Box("Lid", {x, 5, 0}, {1, 1, 1});
    Steps(1);
    struct Case { const char* name; Vector3 origin; Vector3 dir; float lidAt; GameObject* surface; };
    const Case cases[] = {
        {"inside the mesh cube", {0, 0, 0}, Vector3::up, 4.5f, cube},
        {"below the terrain", {15, 0, 0}, Vector3::up, 4.5f, terrain},
        {"inside the sphere", {30, 0.2f, 0}, Vector3::up, 4.3f, ball},
        {"inside the capsule", {40, 1.2f, 0}, Vector3::up, 3.3f, pill},
    };
    // Between each surface and its lid, looking down.
    for (const auto& k : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(k.origin, k.dir, hit, 20)) << k.name;
        EXPECT_EQ(hit.collider->gameObject()->name(), "Lid") << k.name;
        EXPECT_NEAR(hit.distance, k.lidAt, 1e-3f) << k.name;
        // The surface must be absent from the full list too, not merely placed behind the lid.
        for (const auto& h : Physics::RaycastAll(k.origin, k.dir, 20))
            EXPECT_NE(h.collider->gameObject(), k.surface) << k.name;
        // From above, the same surface is hit.
        ASSERT_TRUE(Physics::Raycast({k.origin.x, 3, 0}, Vector3::down, hit, 20)) << k.name;
        // This ray starts at y = 3, under the lid. It shows that the object can be hit at all, so
        // its absence above comes from where the ray began.
        EXPECT_EQ(hit.collider->gameObject(), k.surface) << k.name;
    }
}

TEST_F(PhysicsTest, WheelRaysOnALargeGroundBoxHitItsTopEveryStep) {
    // The city's ground: one 1440 x 5 x 760 m box whose top is y = 3.5.
    Box("Ground", {700, 1, 380}, {1440, 5, 760});
    auto v = TwoWheeler({100, 4.2f, 50});
    v.rear->motorTorque = 300;
    int airborne = 0;
    float lowest = INFINITY, highest = -INFINITY;
    for (int i = 0; i < 400; ++i) {
        Steps(1);
        // The first second lets the body drop and settle on its wheels; the remaining 350 steps
        // are judged.
        if (i < 50) continue;
        for (auto* w : {v.front, v.rear}) {
            WheelHit hit;
            if (!w->GetGroundHit(hit)) {
                ++airborne;
                continue;
            }
            // Keeping the extremes means that one bad step is enough to fail, where an average
            // would hide it.
            lowest = std::min(lowest, hit.point.y);
            highest = std::max(highest, hit.point.y);
        }
    }
    EXPECT_EQ(airborne, 0);
    EXPECT_NEAR(lowest, 3.5f, 1e-3f);
    EXPECT_NEAR(highest, 3.5f, 1e-3f);
    // Proves the body really drove, so the contacts were sampled along the box and not at one
    // resting place.
    EXPECT_GT(Vector3::Dot(v.body->velocity(), v.go->transform()->forward()), 5.0f);
}
