// A body parked on its braked wheels stays where it was left: each tyre stops what slides under it
// without overshooting (a push below the centre of mass also pitches the body) and holds the pull
// of a slope, but a push beyond its grip still moves the body.
#include <cmath>

#include "PhysicsFixture.h"

using namespace eng;

namespace {
struct RestCase {
    const char* name;
    Vector3 centre;  ///< centre of mass, set again every step the way a game script does
    float slope;     ///< degrees the ground rises along the body's heading (or across it)
    bool across = false;
    float drop = 0;  ///< metres above its resting height it is let go from
};
}  // namespace

class WheelRestTest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {
protected:
    void SlopedGround(float degrees, bool across) {
        GameObject* g = Ground();
        g->transform()->SetRotation(across ? Quaternion::Euler(0, 0, degrees) : Quaternion::Euler(-degrees, 0, 0));
        g->transform()->SetPosition({0, -0.5f / std::cos(degrees * 3.14159265f / 180), 0});
    }
    void Settle(Vehicle& v, int steps) {
        for (int i = 0; i < steps; ++i) {
            if (v.body->centerOfMass() != GetParam().centre) v.body->SetCenterOfMass(GetParam().centre);
            Steps(1);
        }
    }
};

TEST_P(WheelRestTest, ABrakedBodyParkedForAMinuteKeepsItsPlace) {
    SlopedGround(GetParam().slope, GetParam().across);
    auto v = TwoWheeler({0, 0.7f + GetParam().drop, 0});
    v.front->brakeTorque = v.rear->brakeTorque = 100;
    Settle(v, 100);
    Vector3 start = v.body->position();
    float low = start.y, high = start.y;
    for (int s = 0; s < 60; ++s) {
        Settle(v, 50);
        low = std::min(low, v.body->position().y);
        high = std::max(high, v.body->position().y);
    }
    Vector3 moved = v.body->position() - start;
    EXPECT_LT(moved.magnitude(), 0.03f) << "crept";
    EXPECT_LT(high - low, 0.002f) << "rocked";
    EXPECT_LT(Vector3::Angle(v.go->transform()->forward(), Vector3::forward), std::abs(GetParam().slope) + 1) << "turned";
    EXPECT_TRUE(v.front->isGrounded() && v.rear->isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Centres, WheelRestTest,
                         ::testing::Values(RestCase{"Middle", {0, 0, 0}, 0}, RestCase{"High", {0, 0.4f, 0.05f}, 0},
                                           RestCase{"HighAndBack", {0, 0.5f, -0.1f}, 0},
                                           RestCase{"UpASlope", {0, 0.4f, 0}, 5},
                                           RestCase{"DownASlope", {0, 0.4f, 0}, -5},
                                           RestCase{"AcrossASlope", {0, 0.4f, 0}, 5, true},
                                           RestCase{"LetGoFromHalfAMetre", {0, 0.4f, 0}, 0, false, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PushCase {
    const char* name;
    Vector3 dir;
};

class WheelGripTest : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

// Held tyres are friction, not a pin: pushed harder than their grip, the body goes.
TEST_P(WheelGripTest, APushBeyondTheGripMovesAParkedBody) {
    const Vector3 dir = GetParam().dir;
    Ground();
    auto v = TwoWheeler({0, 0.7f, 0});
    v.front->brakeTorque = v.rear->brakeTorque = 1000;
    Steps(100);
    Vector3 start = v.body->position();
    for (int i = 0; i < 50; ++i) {
        v.body->AddForce(dir * 1.5f * 9.81f * v.body->mass);
        Steps(1);
    }
    EXPECT_GT(Vector3::Dot(v.body->position() - start, dir), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Directions, WheelGripTest,
                         ::testing::Values(PushCase{"Along", Vector3::forward}, PushCase{"Across", Vector3::right}),
                         [](const auto& info) { return std::string(info.param.name); });

class WheelOnABodyTest : public PhysicsTest {};

// Held on a light loose board, the tyres push the board as much as it pushes them: neither is
// thrown about and the body stays on it.
TEST_F(WheelOnABodyTest, ABodyParkedOnALooseBoardStaysOnIt) {
    Ground();
    GameObject* board = Box("Board", {0, 0.05f, 0}, {2, 0.1f, 3}, 20);
    auto v = TwoWheeler({0, 0.8f, 0});
    v.front->brakeTorque = v.rear->brakeTorque = 100;
    Steps(100);
    Vector3 start = v.body->position(), boardStart = board->transform()->position();
    for (int i = 0; i < 3000; ++i) Steps(1);
    EXPECT_LT(Vector3::ProjectOnPlane(v.body->position() - start, Vector3::up).magnitude(), 0.03f);
    EXPECT_LT(Vector3::ProjectOnPlane(board->transform()->position() - boardStart, Vector3::up).magnitude(), 0.03f);
    EXPECT_LT(v.body->velocity().magnitude(), 0.05f);
    EXPECT_TRUE(v.front->isGrounded() && v.rear->isGrounded());
}
