/*
 * Tunes a bike's wheels, engine and AI top speed from one level between 1 and 20. Apply does the
 * work: values move from their base by a fixed step for each level above 1, two rear-wheel
 * settings change in tiers of five levels, and random offsets may be added. It can run when the
 * object awakes, with the level optionally taken from a static override. Results are computed from
 * the base fields, so applying again replaces the earlier tuning instead of adding to it.
 */
#include "game/vehicles/ai/BikeStatsConfigurator.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "game/vehicles/ai/AIControl.h"
#include "game/vehicles/framework/BikeController.h"

using namespace eng;

ENG_COMPONENT(BikeStatsConfigurator, eng::Behaviour);

bool BikeStatsConfigurator::UseExternalLevelOverride = false;
int BikeStatsConfigurator::ExternalLevelOverride = 1;

namespace {
// Static values outlive the bikes that read them, so a reset has to switch the override off
// explicitly.
const bool g_reset = StaticReset::Register([] {
    BikeStatsConfigurator::UseExternalLevelOverride = false;
    BikeStatsConfigurator::ExternalLevelOverride = 1;
});
}  // namespace

void BikeStatsConfigurator::Describe(TypeBuilder<BikeStatsConfigurator>& t) {
    using C = BikeStatsConfigurator;
    t.Field("BikeController", &C::BikeController)
        .Field("RaceAIControl", &C::RaceAIControl)
        .Field("FrontWheelCollider", &C::FrontWheelCollider)
        .Field("RearWheelCollider", &C::RearWheelCollider)
        .Field("Level", &C::Level)
        .Field("BaseAIMaxSpeed", &C::BaseAIMaxSpeed)
        .Field("BaseMaxMotorTorque", &C::BaseMaxMotorTorque)
        .Field("BaseFrontMass", &C::BaseFrontMass)
        .Field("BaseRearMass", &C::BaseRearMass)
        .Field("SpeedIncrement", &C::SpeedIncrement)
        .Field("MotorTorqueIncrement", &C::MotorTorqueIncrement)
        .Field("WheelMassIncrement", &C::WheelMassIncrement)
        .Field("UseRandomization", &C::UseRandomization)
        .Field("RandomizationFactor", &C::RandomizationFactor)
        .Field("ApplyOnCreation", &C::ApplyOnCreation)
        .Method("Apply", &C::Apply);
}

int BikeStatsConfigurator::ClampedLevel() const { return std::clamp(Level, 1, 20); }

void BikeStatsConfigurator::Awake() {
    if (!ApplyOnCreation) return;
    // Clamping before storing means Apply has nothing out of range to warn about. The override
    // replaces Level itself, so a later Apply still uses it.
    if (UseExternalLevelOverride) Level = std::clamp(ExternalLevelOverride, 1, 20);
    Apply();
}

// Each call draws anew, so an offset shared by several values must be drawn once and reused. A
// factor of 0.5 and an increment of 4 give an offset between -2 and 2. With randomization off, the
// global generator is not advanced.
float BikeStatsConfigurator::Rnd(float increment) {
    if (!UseRandomization) return 0;
    const float s = RandomizationFactor * increment;
    return Random::Global().Range(-s, s);
}

// Sideways slips and sideways stiffness keep the values already on the collider.
void BikeStatsConfigurator::ApplyWheelCollider(WheelCollider* wc, float mass, float fwdExtremumSlip, float fwdExtremum, float fwdAsymptoteSlip,
                                               float fwdAsymptote, float fwdStiffness, float sideExtremum, float sideAsymptote) {
    if (!wc) return;
    wc->mass = mass;
    wc->forwardFriction.extremumSlip = fwdExtremumSlip;
    wc->forwardFriction.extremumValue = fwdExtremum;
    wc->forwardFriction.asymptoteSlip = fwdAsymptoteSlip;
    wc->forwardFriction.asymptoteValue = fwdAsymptote;
    wc->forwardFriction.stiffness = fwdStiffness;
    wc->sidewaysFriction.extremumValue = sideExtremum;
    wc->sidewaysFriction.asymptoteValue = sideAsymptote;
}

void BikeStatsConfigurator::Apply() {
    const int level = ClampedLevel();
    if (level != Level)
        Log::WarningF("[BikeStatsConfigurator] {}: level {} is outside 1..20; tuned at level {}", gameObject()->name(), Level, level);
    // The tier follows the clamped level too, so a level of 25 cannot take the rear slip below the floor's tier.
    const int tier = level / 5;
    // Level 1 has 0 steps and so gives the base values before any random offset; level 12 has 11
    // steps and tier 2.
    const float steps = static_cast<float>(level - 1);
    // The mass and forward friction offsets are drawn once and used for both wheels, while side
    // friction gets a separate draw for each wheel.
    const float rSpeed = Rnd(SpeedIncrement), rTorque = Rnd(MotorTorqueIncrement), rMass = Rnd(WheelMassIncrement);
    const float rFwd = Rnd(ForwardFrictionPct), rFrontSide = Rnd(FrontSideFrictionPct), rRearSide = Rnd(RearSideFrictionPct);
    // The percentages are fractions: 0.01 at level 11 gives a factor of 1.1 before the offset.
    // Extremum and asymptote take the same factor, which keeps their ratio.
    const float fwd = 1 + ForwardFrictionPct * steps + rFwd;
    const float frontSide = 1 + FrontSideFrictionPct * steps + rFrontSide;
    const float rearSide = 1 + RearSideFrictionPct * steps + rRearSide;
    ApplyWheelCollider(FrontWheelCollider.get(), BaseFrontMass + WheelMassIncrement * steps + rMass, BaseFrontFwdExtremumSlip,
                       fwd * BaseFrontFwdExtremum, BaseFrontFwdAsymptoteSlip, fwd * BaseFrontFwdAsymptote, BaseFrontFwdStiffness,
                       frontSide * BaseFrontSideExtremum, frontSide * BaseFrontSideAsymptote);
    // Only the rear wheel uses the tier, which changes at levels 5, 10, 15 and 20. The floor of
    // 0.05 keeps the slip above zero however large the reduction.
    ApplyWheelCollider(RearWheelCollider.get(), BaseRearMass + WheelMassIncrement * steps + rMass,
                       std::max(0.05f, BaseRearFwdExtremumSlip - AccelTierExtremumSlipReduction * tier), fwd * BaseRearFwdExtremum,
                       BaseRearFwdAsymptoteSlip, fwd * BaseRearFwdAsymptote, BaseRearFwdStiffness + AccelTierStiffnessIncrease * tier,
                       rearSide * BaseRearSideExtremum, rearSide * BaseRearSideAsymptote);
    if (::BikeController* bike = BikeController.get()) {
        bike->Engine.MaxMotorTorque = BaseMaxMotorTorque + MotorTorqueIncrement * steps + rTorque;
        // Comes after the new maximum is stored, so that the recomputation can read it.
        bike->RecomputeMotorTorque();
    }
    ApplyAIMaxSpeed(BaseAIMaxSpeed + SpeedIncrement * steps + rSpeed);
}

// Without a usable asset this returns before touching the driver, so its live settings keep their
// old top speed.
void BikeStatsConfigurator::ApplyAIMaxSpeed(float maxSpeed) {
    ::RaceAIControl* ai = RaceAIControl.get();
    if (!ai) return;
    auto* asset = dynamic_cast<RaceAIConfigAsset*>(ai->AIConfigAsset.get());
    if (!asset) {
        Log::Warning("[BikeStatsConfigurator] " + gameObject()->name() + ": AIConfigAsset is null or not a RaceAIConfigAsset.");
        return;
    }
    // Each bike gets its own copy, so the shared asset keeps its top speed.
    auto copy = std::make_shared<RaceAIConfigAsset>(*asset);
    copy->AIConfig.MaxSpeed = maxSpeed;
    // The reference is switched only once the copy is complete, because replacing it may release
    // the asset that the raw pointer reads from.
    ai->AIConfigAsset.asset = copy;
    // A driver that already started takes the new top speed at once.
    ai->BaseAIConfig.MaxSpeed = maxSpeed;
}
