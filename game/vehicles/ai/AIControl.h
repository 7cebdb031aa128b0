#pragma once
// AI drivers of framework vehicles. A driver computes its vehicle's input each physics step and
// hands it over as the vehicle's `ICarControl`. `RaceAIControl` follows an `AIPath`: it aims at a
// point that moves ahead with speed, takes its speed from the path's limits and the coming turn,
// follows and overtakes vehicles its rays see, backs up when stuck and resets a fallen vehicle.
#include <array>
#include <limits>

#include "engine/content/Asset.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/vehicles/ai/AIPath.h"
#include "game/vehicles/framework/CarController.h"

struct BaseAIConfig {
    float MaxSpeed = 80;
    float MinSpeed = 6;
    float SetSteerAngleMultiplayer = 2;
    float OffsetToTargetPoint = 5;
    float SpeedFactorToTargetPoint = 0.5f;
    float OffsetTurnPrediction = 11;
    float SpeedFactorToTurnPrediction = 0.6f;
    float LookAngleSppedFactor = 30;  ///< degrees at which the wanted speed falls to MinSpeed
    float ReverseWaitTime = 2;
    float ReverseTime = 2;
    float BetweenReverseTimeForReset = 6;
};
template <> struct NestedFields<BaseAIConfig> {
    static constexpr const char* kName = "BaseAIConfig";
    template <typename F> static void Each(BaseAIConfig& c, F f) {
        f("MaxSpeed", c.MaxSpeed);
        f("MinSpeed", c.MinSpeed);
        f("SetSteerAngleMultiplayer", c.SetSteerAngleMultiplayer);
        f("OffsetToTargetPoint", c.OffsetToTargetPoint);
        f("SpeedFactorToTargetPoint", c.SpeedFactorToTargetPoint);
        f("OffsetTurnPrediction", c.OffsetTurnPrediction);
        f("SpeedFactorToTurnPrediction", c.SpeedFactorToTurnPrediction);
        f("LookAngleSppedFactor", c.LookAngleSppedFactor);
        f("ReverseWaitTime", c.ReverseWaitTime);
        f("ReverseTime", c.ReverseTime);
        f("BetweenReverseTimeForReset", c.BetweenReverseTimeForReset);
    }
};

struct RaceAIConfig {
    float Aggressiveness = 0.5f;
    float MinSpeedForFullSteering = 15;
    float FallenBikeResetRollAngle = 60;  ///< 0 or less: no fallen check
    float FallenBikeDetectionDelay = 0.35f;
    float ObstacleHitDistance = 15;
    float HitPointHeight = 0.5f;
    float ChangeHorizontalOffsetSpeed = 3;
    float OffsetForMainHitPoints = 0.7f;
    float OffsetForMainHitDirections = 0.8f;
    float OffsetForAdditionalHitPoints = 1.2f;
    float MainHitDellayTime = 0.4f;
    float AdditionalHitDellayTime = 0.6f;
};
template <> struct NestedFields<RaceAIConfig> {
    static constexpr const char* kName = "RaceAIConfig";
    template <typename F> static void Each(RaceAIConfig& c, F f) {
        f("Aggressiveness", c.Aggressiveness);
        f("MinSpeedForFullSteering", c.MinSpeedForFullSteering);
        f("FallenBikeResetRollAngle", c.FallenBikeResetRollAngle);
        f("FallenBikeDetectionDelay", c.FallenBikeDetectionDelay);
        f("ObstacleHitDistance", c.ObstacleHitDistance);
        f("HitPointHeight", c.HitPointHeight);
        f("ChangeHorizontalOffsetSpeed", c.ChangeHorizontalOffsetSpeed);
        f("OffsetForMainHitPoints", c.OffsetForMainHitPoints);
        f("OffsetForMainHitDirections", c.OffsetForMainHitDirections);
        f("OffsetForAdditionalHitPoints", c.OffsetForAdditionalHitPoints);
        f("MainHitDellayTime", c.MainHitDellayTime);
        f("AdditionalHitDellayTime", c.AdditionalHitDellayTime);
    }
};

class BaseAIConfigAsset : public eng::Asset {
public:
    BaseAIConfig AIConfig;
    static void Describe(eng::AssetBuilder<BaseAIConfigAsset>& b);
};

class RaceAIConfigAsset : public BaseAIConfigAsset {
public:
    ::RaceAIConfig RaceAIConfig;
    static void Describe(eng::AssetBuilder<RaceAIConfigAsset>& b);
};

class BaseAIControl : public eng::Behaviour, public ICarControl {
public:
    eng::AssetRef<eng::Asset> AIConfigAsset;
    ::BaseAIConfig BaseAIConfig;
    float AccelerationValue = 0, BrakeReverseValue = 0, HorizontalValue = 0, PitchValue = 0;
    bool HandBrakeValue = false, BoostValue = false;
    eng::Handle<CarController> Car;
    int AiDetectionMask = 0;
    eng::Handle<AITrigger> ActiveTrigger;

    static void Describe(eng::TypeBuilder<BaseAIControl>& t);

    float Acceleration() const override { return AccelerationValue; }
    float BrakeReverse() const override { return BrakeReverseValue; }
    float Horizontal() const override { return HorizontalValue; }
    float Pitch() const override { return PitchValue; }
    bool HandBrake() const override { return HandBrakeValue; }
    bool Boost() const override { return BoostValue; }

    float Vertical() const { return AccelerationValue - BrakeReverseValue; }
    void SetVertical(float v) {
        AccelerationValue = std::fmax(v, 0.0f);
        BrakeReverseValue = std::fmax(-v, 0.0f);
    }

    /// The settings asset's record when it is one of ours (null otherwise).
    BaseAIConfigAsset* ConfigAsset() const;

    void Awake() override;
    void Start() override { StartUp(); }
    void FixedUpdate() override {
        if (started_) PhysicsStep();
    }
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    /// Binds to the vehicle and takes the settings; run once before the first physics step.
    virtual void StartUp();
    virtual void PhysicsStep() {}

protected:
    void Bind();
    void SetActiveTrigger(AITrigger* t);
    bool started_ = false;
};

class PositioningAIControl : public BaseAIControl {
public:
    eng::Handle<AIPath> Path;  ///< AIPath::FirstPath when empty
    float SpeedLimit = 0;
    float ProgressDistance = 0;
    AIPath::RoutePoint ProgressPoint;

    static void Describe(eng::TypeBuilder<PositioningAIControl>& t);
    bool Finished() const;
    /// The path when it can be followed (two or more waypoints, a length above 0).
    AIPath* UsablePath() const;

    void StartUp() override;
    void PhysicsStep() override;

protected:
    bool disabledByStartUp_ = false;
};

class RaceAIControl : public PositioningAIControl {
public:
    ::RaceAIConfig RaceAIConfig;
    bool Reverse = false;
    float ReverseTimer = 0;
    double LastReverseTime = 0;
    float FallenResetTimer = 0;
    bool AllowAutoRestart = true;
    AIPath::RoutePoint TargetPoint, TurnPredictionPoint;
    float CurrentHorizontalOffset = 0;
    eng::Vector3 HorizontalOffset;
    eng::Rigidbody* AheadRB = nullptr;
    float DistanceToAheadCollider = std::numeric_limits<float>::max();
    std::array<eng::RaycastHit, 3> MainHits{};
    std::array<eng::RaycastHit, 2> AdditionalHits{};
    std::array<eng::Vector3, 3> MainHitPoints{};
    std::array<eng::Vector3, 2> AdditionalHitPoints{};
    double LastMainHitsTime = -1e9, LastAdditionalHitsTime = -1e9;

    static void Describe(eng::TypeBuilder<RaceAIControl>& t);

    void StartUp() override;
    void PhysicsStep() override;

    /// The speed factor of a look angle: 1 straight ahead, 0 at `lookAngleFactor` degrees, 1 again at twice it.
    static float SpeedFactor(float lookAngle, float lookAngleFactor);
    /// The wanted speed for a look angle and speed limit, before following.
    static float WantedSpeed(const ::BaseAIConfig& c, float speedLimit, float lookAngle);
    /// The wanted speed behind a vehicle seen `distance` ahead moving at `aheadSpeed`.
    static float FollowSpeed(float wanted, float aheadSpeed, float distance, float aggressiveness, float hitDistance);
    /// The ray origins (vehicle space) from the vehicle's bounds.
    void ComputeHitPoints(const eng::Bounds& bounds);

    /// Injected for tests: the present roll in degrees (the vehicle's z Euler angle otherwise).
    float RollAngle() const;

private:
    bool FallenCheck(float dt);
    void ForwardStep(float dt);
    void BackUpStep(float dt);
    void MainRays();
    void AdditionalRays();
};
