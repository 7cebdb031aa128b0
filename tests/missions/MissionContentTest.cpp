// The missions' share of the committed riding scene, read back from content/.
#include <map>

#include "game/missions/GhostPlayer.h"
#include "game/missions/MissionHud.h"
#include "tests/missions/MissionFixture.h"
#include "tests/world/WorldContent.h"

using contentgen::Json;

namespace {

// Walks the object tree depth first and counts each name, the object itself before its children.
// An object without a name is counted under the empty string.
void CountNames(const Json& o, std::map<std::string, int>& n) {
    ++n[o.value("name", "")];
    for (auto& c : o.value("children", Json::array())) CountNames(c, n);
}

// Compares axis by axis with half the size, so the box is taken as aligned to the world axes, and
// a point exactly on a face counts as inside.
bool Inside(const contentgen::read::Collider& c, const eng::Vector3& p) {
    return std::abs(p.x - c.center[0]) <= c.size[0] / 2 && std::abs(p.y - c.center[1]) <= c.size[1] / 2 &&
           std::abs(p.z - c.center[2]) <= c.size[2] / 2;
}

}  // namespace

TEST(MissionContent, EveryMissionHudObjectIsInTheRidingSceneExactlyOnce) {
    std::map<std::string, int> names;
    const Json scene = worldtest::Scene("Riding");
    for (auto& o : scene["objects"]) CountNames(o, names);
    // A name absent from the map reads as 0, so this comparison catches a missing object as well
    // as a duplicate.
    for (const auto& e : missionhud::kObjects) EXPECT_EQ(names[std::string(e.name)], 1) << e.name;
    for (auto name : missionhud::kSceneObjects) EXPECT_EQ(names[std::string(name)], 1) << name;
}

TEST_F(MissionTest, EveryRestrictedVolumeSendsTheBikeToAPlaceOutsideEveryVolume) {
    contentgen::read::SceneShapes s;
    contentgen::read::Collect(worldtest::Scene("Riding"), s);
    auto* ghost = eng::GameObject::Create("GhostPlayer")->AddComponent<GhostPlayer>();
    int volumes = 0;
    for (auto& c : s.colliders) {
        // Only triggers that carry a tag count as volumes; solid colliders and untagged triggers
        // are passed over.
        if (!c.trigger || c.tag == "Untagged") continue;
        ++volumes;
        // The middle of the volume and its corners near the surface, where a bike falls in.
        std::vector<eng::Vector3> samples{{float(c.center[0]), float(c.center[1]), float(c.center[2])}};
        // 0.49 of the size keeps the samples just inside the walls: in a volume 100 wide they lie
        // 49 from the centre. The height, 0.45 above the centre, is 5% of the volume's height
        // below its top.
        for (double dx : {-0.49, 0.49})
            for (double dz : {-0.49, 0.49})
                samples.push_back({float(c.center[0] + dx * c.size[0]), float(c.center[1] + 0.45 * c.size[1]),
                                   float(c.center[2] + dz * c.size[2])});
        for (auto& at : samples) {
            eng::Vector3 target;
            ASSERT_TRUE(ghost->TargetFor(c.tag, at, target)) << "the supervisor does not know the tag " << c.tag;
            // The target is held against the volume it came from too, since landing there would
            // trigger the return again.
            for (auto& other : s.colliders)
                if (other.trigger && other.tag != "Untagged")
                    EXPECT_FALSE(Inside(other, target)) << c.tag << " sends the bike into " << other.tag << " at "
                                                        << target.x << "," << target.y << "," << target.z;
        }
    }
    // Without a lower bound the test would pass on a scene where the loop found no volume at all.
    EXPECT_GE(volumes, 11);
}

TEST(MissionContent, TheCityTrafficZoneIsATaggedTriggerOfEveryWorldScene) {
    for (const char* world : {"MyCity", "Industry", "OffRoad", "Port-New-V2"}) {
        contentgen::read::SceneShapes s;
        contentgen::read::Collect(worldtest::Scene(world), s);
        int traffic = 0;
        for (auto& c : s.colliders) traffic += c.trigger && c.tag == "TrafficON" && c.layer == 2;
        EXPECT_EQ(traffic, 1) << world;
    }
}
