// Every fixed coordinate must stand on drivable ground at most 2 m below it, with the riding base
// scene alone and with each world scene beside it, and no teleport target may lie in a volume that
// teleports again.
#include <fmt/format.h>

#include "WorldContent.h"

using namespace contentgen;
using namespace worldtest;

namespace {

constexpr double kBorderStep = 10;

// The world scene loaded beside the riding base scene; empty: the riding base scene alone.
class FixedGround : public ::testing::TestWithParam<std::string> {};

TEST_P(FixedGround, EveryFixedCoordinateHasGroundWithinTwoMetresBelow) {
    GroundModel model;
    model.AddScene(Scene("Riding"));
    if (!GetParam().empty()) model.AddScene(Scene(GetParam()));
    // The first solid surface a ray from 50 m above meets must be ground, and close below.
    auto nonGround = NonGroundLayers();
    int checked = 0;
    for (auto& p : Fixed().All(kBorderStep)) {
        auto hit = model.RayDown(p.pos[0], p.pos[2], p.pos[1] + 50);
        ++checked;
        if (!hit) {
            ADD_FAILURE() << p.name << ": nothing under it";
            continue;
        }
        EXPECT_FALSE(nonGround.count(hit->layer)) << p.name << ": first hit " << hit->name << " is not ground";
        EXPECT_LE(hit->y, p.pos[1] + 0.01) << p.name << ": " << hit->name << " stands above it";
        EXPECT_GE(hit->y, p.pos[1] - 2) << p.name << ": ground " << hit->name << " too far below";
    }
    EXPECT_GT(checked, 300);  // the range borders are sampled, not only the points
}

INSTANTIATE_TEST_SUITE_P(Scenes, FixedGround,
                         ::testing::Values("", "MyCity", "Industry", "OffRoad", "Port-New-V2"),
                         [](const auto& info) {
                             std::string n = info.param.empty() ? "RidingAlone" : info.param;
                             std::erase(n, '-');
                             return n;
                         });

// Ramps are pitched boxes; their top must run from one end's height to the other's, which
// checks the rotation convention the files use.
TEST(GroundRamps, TopSurfaceRunsFromEndToEnd) {
    GroundModel model;
    model.AddScene(Scene("Riding"));
    auto desc = DescFile::Load(ToolsDir() + "/map/ground.json", "ground.json");
    int samples = 0;
    for (auto& r : desc.root()["ramps"].Items()) {
        auto a = r["from"].Vec3(), b = r["to"].Vec3();
        for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            double x = a[0] + (b[0] - a[0]) * t, y = a[1] + (b[1] - a[1]) * t, z = a[2] + (b[2] - a[2]) * t;
            auto hit = model.RayDown(x, z, y + 20);
            ASSERT_TRUE(hit) << r["name"].Str();
            if (hit->name == r["name"].Str()) {
                EXPECT_NEAR(hit->y, y, 0.05) << hit->name << " at " << t;
            } else {
                EXPECT_GT(hit->y, y) << r["name"].Str() << " lies above " << hit->name;  // joined to higher ground
            }
            ++samples;
        }
    }
    EXPECT_GT(samples, 20);
}

bool Inside(const read::Collider& c, double x, double y, double z) {
    // Restricted volumes are axis-aligned boxes.
    return std::abs(x - c.center[0]) <= c.size[0] / 2 && std::abs(y - c.center[1]) <= c.size[1] / 2 &&
           std::abs(z - c.center[2]) <= c.size[2] / 2;
}

TEST(RestrictedVolumes, TeleportTargetsAndBikesStandingThereAreOutsideEveryVolume) {
    read::SceneShapes s;
    read::Collect(Scene("Riding"), s);
    GroundModel model;
    model.Add(s);
    int volumes = 0;
    for (auto& c : s.colliders) {
        if (!c.trigger) continue;
        ++volumes;
        for (auto& p : Fixed().All(kBorderStep)) {
            auto ground = model.RayDown(p.pos[0], p.pos[2], p.pos[1] + 50);
            double low = ground ? ground->y : p.pos[1] - 2;
            // The target itself and a bike resting on the ground below it.
            for (double y : {p.pos[1], low + 0.5})
                EXPECT_FALSE(Inside(c, p.pos[0], y, p.pos[2])) << p.name << " lies in the volume " << c.tag;
        }
    }
    EXPECT_GE(volumes, 11);  // every restricted tag has at least one volume
}

TEST(RestrictedVolumes, EveryRestrictedTagHasAVolumeAndNoTwoOverlap) {
    read::SceneShapes s;
    read::Collect(Scene("Riding"), s);
    std::set<std::string> tags;
    std::vector<const read::Collider*> v;
    for (auto& c : s.colliders)
        if (c.trigger) {
            tags.insert(c.tag);
            v.push_back(&c);
        }
    for (const char* t : {"FallOffRoad", "FallPort", "BridgeCity", "BridgePort", "RestrictedCity", "FallIndustry",
                          "RestrictedBeach", "RestrictedBeachRoad", "RestrictedRoad1", "RestrictedRoad2",
                          "RestrictedRoad3"})
        EXPECT_TRUE(tags.count(t)) << t;
    // Two overlapping volumes would send a falling bike to two places at once.
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j) {
            bool overlap = true;
            for (int a = 0; a < 3; ++a)
                overlap &= std::abs(v[i]->center[a] - v[j]->center[a]) < (v[i]->size[a] + v[j]->size[a]) / 2 - 1e-6;
            EXPECT_FALSE(overlap) << v[i]->tag << " overlaps " << v[j]->tag;
        }
}

// The fall-zone example: a bike in the sea north of the port, clamped onto the port's border.
TEST(RestrictedVolumes, BikeInTheSeaNorthOfThePortIsInFallPortAndItsTargetStandsOnGround) {
    read::SceneShapes s;
    read::Collect(Scene("Riding"), s);
    const read::Collider* found = nullptr;
    for (auto& c : s.colliders)
        if (c.trigger && Inside(c, 1500, -3, 700)) found = &c;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->tag, "FallPort");
    GroundModel model;
    model.Add(s);
    auto hit = model.RayDown(1500, 618, 55);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->y, 4, 1);
}

}  // namespace
