#pragma once
// Small models that shape the rider's riding pose: the smoothed lean and tuck the trick director
// feeds the animator, where the outer knee points when the rider hangs off, and how far the body
// slides along the bike so both hands reach the grips.
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"

class LeanModel {
public:
    explicit LeanModel(float responseSeconds);
    /// Moves Value toward lean01 (clamped to -1..1; 0 when not allowed) with the response time.
    float Step(float lean01, bool allowed, float deltaTime);
    float responseSeconds() const { return responseSeconds_; }
    float Value = 0;

private:
    float responseSeconds_;
};

/// Speeds in km/h; the tuck grows from startKmh to fullKmh.
struct TuckTuning {
    float startKmh = 50;
    float fullKmh = 150;
    float maxTuck = 1;
    float tuckInSeconds = 0.6f;
    float tuckOutSeconds = 0.25f;
};

class TuckModel {
public:
    explicit TuckModel(const TuckTuning& tuning) : tuning_(tuning) {}
    float Target(float kmh, bool allowed) const;
    float Step(float kmh, bool allowed, float deltaTime);
    float Value = 0;

private:
    const TuckTuning& tuning_;
};

struct OutsideKneeHint {
    /// 0..1: how much the knee on the outside of a hang-off points out.
    static float Weight(float shift01, bool rightLeg);
    /// Where the knee points: 4 cm out, 45 cm up and 28 cm forward of the peg, in `frame`'s axes.
    static eng::Vector3 Position(const eng::Vector3& peg, const eng::Transform* frame, bool rightLeg);
};

class RiderReachAssist {
public:
    struct Arm {
        eng::Transform* Upper = nullptr;
        eng::Transform* Fore = nullptr;
        eng::Transform* Hand = nullptr;
        eng::Vector3 Target;
        float Weight = 0;
        Arm() = default;
        Arm(eng::Transform* upper, eng::Transform* fore, eng::Transform* hand, const eng::Vector3& target, float weight)
            : Upper(upper), Fore(fore), Hand(hand), Target(target), Weight(weight) {}
        bool Usable() const;
        /// How far the grip lies beyond 0.99 of the arm's length (negative: slack); `direction`
        /// is the unit vector from the shoulder to the grip.
        float Excess(eng::Vector3& direction) const;
    };

    static constexpr float kReachFraction = 0.99f, kLeastHandWeight = 0.99f;
    static constexpr float kMaxForward = 0.3f, kMaxBackward = 0.05f, kMaxDown = 0.15f, kMaxUp = 0.05f;
    static constexpr float kSeatedPelvisHeight = 0.12f, kShiftSpeed = 0.6f;

    explicit RiderReachAssist(eng::Transform* frame) : frame_(frame) {}
    /// Once a frame: moves the shift so both usable hands can reach their grips.
    void Measure(const Arm& left, const Arm& right, const eng::Transform* pelvis, float deltaTime);
    /// The shift in world axes.
    eng::Vector3 BodyOffset() const;
    eng::Vector3 shiftLocal{0, 0, 0};

private:
    eng::Handle<eng::Transform> frame_;  // the rider root; none reads world axes
};
