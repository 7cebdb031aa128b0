#pragma once
// Tunes an AI opponent's bike by a difficulty level from 1 to 20 when it is created: wheel mass
// and tyre grip, engine torque and the AI driver's top speed grow with the level, the rear tyre's
// grip steps up every five levels, and an optional spread makes opponents of one level differ.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/WheelCollider.h"

class BikeController;
class RaceAIControl;

class BikeStatsConfigurator : public eng::Behaviour {
public:
    eng::Handle<::BikeController> BikeController;
    eng::Handle<::RaceAIControl> RaceAIControl;
    eng::Handle<eng::WheelCollider> FrontWheelCollider;
    eng::Handle<eng::WheelCollider> RearWheelCollider;
    int Level = 1;
    float BaseAIMaxSpeed = 45;
    float BaseMaxMotorTorque = 330;
    float BaseFrontMass = 25;
    float BaseFrontFwdExtremumSlip = 0.4f, BaseFrontFwdExtremum = 2.2f, BaseFrontFwdAsymptoteSlip = 0.8f,
          BaseFrontFwdAsymptote = 1.2f, BaseFrontFwdStiffness = 1;
    float BaseFrontSideExtremum = 4.6f, BaseFrontSideAsymptote = 3;
    float BaseRearMass = 25;
    float BaseRearFwdExtremumSlip = 0.3f, BaseRearFwdExtremum = 2.2f, BaseRearFwdAsymptoteSlip = 0.8f,
          BaseRearFwdAsymptote = 1.7f, BaseRearFwdStiffness = 1.15f;
    float BaseRearSideExtremum = 10, BaseRearSideAsymptote = 8;
    float SpeedIncrement = 5;
    float MotorTorqueIncrement = 15;
    float WheelMassIncrement = 1.5f;
    float ForwardFrictionPct = 0.05f;
    float FrontSideFrictionPct = 0.014f;
    float RearSideFrictionPct = 0.03f;
    float AccelTierExtremumSlipReduction = 0.07f;
    float AccelTierStiffnessIncrease = 0.3f;
    bool UseRandomization = false;
    float RandomizationFactor = 0.4f;
    static bool UseExternalLevelOverride;
    static int ExternalLevelOverride;
    bool ApplyOnCreation = true;

    static void Describe(eng::TypeBuilder<BikeStatsConfigurator>& t);

    void Awake() override;
    void Apply();
    float Rnd(float increment);
    static void ApplyWheelCollider(eng::WheelCollider* wc, float mass, float fwdExtremumSlip, float fwdExtremum, float fwdAsymptoteSlip,
                                   float fwdAsymptote, float fwdStiffness, float sideExtremum, float sideAsymptote);
    void ApplyAIMaxSpeed(float maxSpeed);
    /// The level tuned at: `Level` clamped to [1, 20].
    int ClampedLevel() const;
};
