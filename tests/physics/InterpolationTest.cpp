// Interpolated bodies show an even motion between physics steps; scripts of the step and the
// frame read the stepped pose.
#include <algorithm>

#include "PhysicsFixture.h"

using namespace eng;

namespace {
/// Records where its object is seen in each callback.
class PoseWatch : public Behaviour {
public:
    std::vector<float> late;             // z in LateUpdate, per frame
    float worstFixedGap = 0;             // |transform z - body z| in FixedUpdate
    float worstUpdateGap = 0;            // the same in Update
    void FixedUpdate() override { worstFixedGap = std::max(worstFixedGap, Gap()); }
    void Update() override { worstUpdateGap = std::max(worstUpdateGap, Gap()); }
    void LateUpdate() override { late.push_back(transform()->position().z); }

private:
    float Gap() const { return std::abs(transform()->position().z - GetComponent<Rigidbody>()->position().z); }
};
ENG_COMPONENT(PoseWatch, Behaviour);
}  // namespace

TEST_F(PhysicsTest, InterpolatedBodyMovesEvenlyFromFrameToFrame) {
    // 30 frames a second over 0.02 s steps: two steps in one frame, one in the next.
    struct Case { RigidbodyInterpolation mode; float worstSpread; bool even; };
    const Case cases[] = {{RigidbodyInterpolation::None, 0.0f, false},
                          {RigidbodyInterpolation::Interpolate, 0.02f, true},
                          {RigidbodyInterpolation::Extrapolate, 0.02f, true}};
    for (const auto& k : cases) {
        StaticReset::ResetAll();
        Scenes::Create("Test");
        auto* go = Box("Bike", {0, 5, 0}, {1, 1, 1}, 100);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->interpolation = k.mode;
        auto* watch = go->AddComponent<PoseWatch>();
        rb->SetVelocity({0, 0, 18});  // 0.6 m per frame
        Runtime::AdvanceFrames(60, 1.0f / 30.0f);
        float lo = INFINITY, hi = 0;
        for (size_t i = 11; i < watch->late.size(); ++i) {
            float d = watch->late[i] - watch->late[i - 1];
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        int mode = static_cast<int>(k.mode);
        if (k.even) {
            EXPECT_NEAR(lo, 0.6f, 0.6f * k.worstSpread) << mode;
            EXPECT_NEAR(hi, 0.6f, 0.6f * k.worstSpread) << mode;
        } else {
            EXPECT_GT(hi - lo, 0.3f) << mode;  // 0.72 and 0.36 m in turn
        }
        EXPECT_LT(watch->worstFixedGap, 1e-5f) << mode;
        EXPECT_LT(watch->worstUpdateGap, 1e-5f) << mode;
        // The body itself moves exactly as without interpolation.
        EXPECT_NEAR(rb->position().z, 18 * 2.0f, 0.02f) << mode;
    }
}

TEST_F(PhysicsTest, MovingAnInterpolatedBodyByScriptTeleportsIt) {
    auto* go = Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    rb->SetVelocity({0, 0, 10});
    Runtime::AdvanceFrames(10, 1.0f / 30.0f);
    go->transform()->SetPosition({50, 5, 0});
    Runtime::AdvanceFrames(1, 1.0f / 30.0f);
    EXPECT_NEAR(go->transform()->position().x, 50.0f, 1e-4f);  // no slide from the old place
    EXPECT_NEAR(rb->position().x, 50.0f, 1e-4f);
    EXPECT_GT(rb->velocity().z, 9.9f);
}
