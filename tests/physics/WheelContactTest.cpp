// Wheels never add energy, whatever they touch: walls, kerbs, edges, the underside of a ramp,
// light props and other vehicles.
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

using namespace eng;

class WheelContactTest : public PhysicsTest {
protected:
    /// Drives a two-wheeler at full torque for `seconds`; the fastest any body moved, m/s.
    float Drive(const std::function<void()>& build, float seconds, Vector3 start = {0, 0.6f, 0}) {
        // Earlier runs leave bodies and settings behind, so the world is rebuilt from nothing. The
        // obstacles go in before the vehicle, which is then in place for the first step.
        StaticReset::ResetAll();
        Scenes::Create("Test");
        build();
        auto v = TwoWheeler(start);
        v.rear->motorTorque = 200;
        v.body->SetVelocity(v.go->transform()->forward() * 6);
        float fastest = 0;
        int steps = static_cast<int>(seconds / kDt);
        for (int i = 0; i < steps; ++i) {
            Steps(1);
            for (auto* rb : GameObject::FindObjectsOfType<Rigidbody>()) {
                // std::max(fastest, NaN) would keep the old value and hide a blown-up body.
                // INFINITY instead fails the caller's upper bound.
                if (!IsFinite(rb->velocity())) return INFINITY;
                fastest = std::max(fastest, rb->velocity().magnitude());
            }
        }
        return fastest;
    }
    // A positive pitch lowers the far (+z) end. The 4 m ramp centred at y 0.9 and pitched by 20
    // has its near edge near 0.9 + 2 sin 20 = 1.58 m and its far edge near 0.22 m, a wedge that
    // closes over the vehicle.
    GameObject* Tilted(const char* name, Vector3 pos, Vector3 size, float pitch, float mass = 0) {
        auto* go = Box(name, pos, size, mass);
        go->transform()->SetRotation(Quaternion::Euler(pitch, 0, 0));
        return go;
    }
};

TEST_F(WheelContactTest, SpeedStaysBoundedAgainstAnyContact) {
    const float flat = Drive([&] { Ground(); }, 4);
    // Drive starts the body at 6 m/s, so a top speed above that shows the motor really pushes.
    // Otherwise the limit of flat + 8 below would be measured against a coasting body.
    ASSERT_GT(flat, 6.0f);
    struct Case { const char* name; std::function<void()> build; Vector3 start; };
    const Case table[] = {
        {"wall across the road", [&] { Ground(); Box("Wall", {0, 1, 8}, {6, 2, 0.5f}); }, {0, 0.6f, 0}},
        {"kerb", [&] { Ground(); Box("Kerb", {0, 0.075f, 8}, {6, 0.15f, 4}); }, {0, 0.6f, 0}},
        {"edge of a raised slab", [&] { Ground(); Box("Slab", {0, 0.5f, 0}, {4, 1, 16}); }, {0, 1.6f, 0}},
        {"underside of a ramp",
         [&] { Ground(); Tilted("Ramp", {0, 0.9f, 9}, {4, 0.2f, 4}, 20); }, {0, 0.6f, 0}},
        {"light props under the wheels",
         [&] {
             Ground();
             for (int i = 0; i < 6; ++i) Box("Prop", {0, 0.1f, 4 + 1.5f * static_cast<float>(i)}, {0.6f, 0.2f, 0.4f}, 2);
         },
         {0, 0.6f, 0}},
        {"another vehicle", [&] { Ground(); TwoWheeler({0, 0.6f, 8}); }, {0, 1.6f, 0}},
        {"falling with spinning wheels onto props",
         [&] {
             Ground();
             // The cubes sit 0.5 m apart along z, exactly their own length, so they start face to
             // face, with x stepping from 0 to 0.3.
             for (int i = 0; i < 4; ++i) Box("Prop", {0.1f * static_cast<float>(i), 0.25f, 0.5f * static_cast<float>(i)}, {0.5f, 0.5f, 0.5f}, 1);
         },
         {0, 3, 0}},
    };
    for (const auto& k : table) {
        float fastest = Drive(k.build, 4, k.start);
        // The flat road's top speed, plus what a fall of a couple of metres adds.
        EXPECT_LT(fastest, flat + 8) << k.name << ": " << fastest << " m/s (flat road " << flat << ")";
    }
}
