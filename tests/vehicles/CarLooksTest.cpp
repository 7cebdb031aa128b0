// The package car's sound levels, skid-mark ring and wheel set-up.
#include <cmath>

#include "CarFixture.h"
#include "engine/render/Mesh.h"
#include "game/vehicles/kadrel/Kadrel_Skidmarks.h"

using AT = Kadrel_CarControllerV3::AudioType;

// The throttle splits each band between an open sound and its muffled twin, and the revs set the
// band's level. At full revs and full gas the high, medium and low bands get 0.85, half of it and
// a quarter of it. At a quarter of the revs with no gas the order turns round: the muffled low
// band leads with 0.425 and the high band is silent.
TEST_F(CarTest, EngineBandsCrossFadeWithTheirMuffledTwins) {
    const float V = 0.85f;
    auto full = Kadrel_CarControllerV3::EngineSoundLevels(7000, 7000, 1, AT::ThreeSource, V, true);
    EXPECT_NEAR(full.high, 0.85f, 1e-5f);
    EXPECT_NEAR(full.med, 0.425f, 1e-5f);
    EXPECT_NEAR(full.low, 0.2125f, 1e-5f);
    // Compared exactly, not with a tolerance: at full gas the muffled twins have to be at zero,
    // not just quiet.
    EXPECT_EQ(full.highOff + full.medOff + full.lowOff, 0);
    auto quarter = Kadrel_CarControllerV3::EngineSoundLevels(1750, 7000, 0, AT::ThreeSource, V, true);
    EXPECT_NEAR(quarter.lowOff, 0.425f, 1e-5f);
    EXPECT_NEAR(quarter.medOff, 0.2125f, 1e-5f);
    EXPECT_EQ(quarter.high + quarter.med + quarter.low + quarter.highOff, 0);
    // With one source the revs leave the level alone and only the gas divides it, so half gas
    // gives 0.85 x 0.5 = 0.425 to each twin.
    auto one = Kadrel_CarControllerV3::EngineSoundLevels(3000, 7000, 0.5f, AT::OneSource, V, true);
    EXPECT_NEAR(one.high, 0.425f, 1e-5f);
    EXPECT_NEAR(one.highOff, 0.425f, 1e-5f);
    auto off = Kadrel_CarControllerV3::EngineSoundLevels(3000, 7000, 1, AT::Off, V, true);
    EXPECT_EQ(off.high + off.idle, 0);
    // The pitch target is linear enough that 3500 rpm lands midway between the two limits: (0.75 +
    // 1.75) / 2 = 1.25.
    EXPECT_NEAR(Kadrel_CarControllerV3::EnginePitchTarget(3500, 0.75f, 1.75f), 1.25f, 1e-5f);
    EXPECT_NEAR(Kadrel_CarControllerV3::WindVolume(150, 0.1f), 0.05f, 1e-6f);
    EXPECT_NEAR(Kadrel_CarControllerV3::BrakeVolume(1, 2000, 2000, 2000, 25, 0.1f), 0.05f, 1e-6f);
    // A negative first argument has to give silence, not a negative volume.
    EXPECT_EQ(Kadrel_CarControllerV3::BrakeVolume(-1, 2000, 2000, 2000, 25, 0.1f), 0);
}

class SkidmarksTest : public CarTest {
protected:
    Kadrel_Skidmarks* Manager() { return eng::GameObject::Create("Skidmarks")->AddComponent<Kadrel_Skidmarks>(); }
};

// Spacing is compared as a squared distance. One step of 0.2 m gives 0.04, under 0.05, and two
// steps give 0.4 m, or 0.16, which passes. Sections are therefore laid at steps 0, 2, 4 and so on
// up to 18, which makes ten.
TEST_F(SkidmarksTest, AWheelSlidingAt10MetresASecondAddsASectionEverySecondStep) {
    auto* m = Manager();
    m->AddSkidMark({50, 0, 0}, {0, 1, 0}, 0.5f, -1);  // another strip first: index 0 is never spaced
    int last = -1, added = 0;
    for (int step = 0; step < 20; ++step) {
        int before = m->numMarks;
        // The returned index goes into the next call, so the distance is measured from the last
        // section laid and not from the last position tried.
        last = m->AddSkidMark({0, 0, 0.2f * step}, {0, 1, 0}, 0.5f, last);
        added += m->numMarks - before;
    }
    EXPECT_EQ(added, 10) << "0.2 m after one step is under the 0.05 m² spacing";
}

// The ring holds 1024 sections and this strip fills it exactly, each section 0.5 m from the last
// so that none is refused for spacing. Indices keep counting past the end and wrap onto old slots,
// so a segment whose predecessor has been overwritten must vanish or it would stretch across to
// the new strip.
TEST_F(SkidmarksTest, The1025thSectionOverwritesSection0AndItsFollowersSegmentLeavesTheMesh) {
    auto* m = Manager();
    int last = -1;
    for (int i = 0; i < 1024; ++i) last = m->AddSkidMark({0, 0, 0.5f * i}, {0, 1, 0}, 1, last);
    eng::Mesh mesh;
    m->RebuildMesh(mesh);
    // A segment needs its predecessor's index above numMarks - maxMarks: with the ring just full
    // that already drops section 1's (its predecessor is next to be overwritten).
    EXPECT_EQ(m->segmentCount(), 1022);
    // Each segment is a quad with four vertices of its own, so neighbours share none.
    EXPECT_EQ(mesh.vertexCount(), 4 * 1022);
    m->AddSkidMark({5, 0, 0}, {0, 1, 0}, 1, -1);  // a new strip starts in section 0
    EXPECT_FLOAT_EQ(m->skidmarks[0].pos.x, 5);
    m->RebuildMesh(mesh);
    // numMarks is now 1025, so a predecessor's index must be above 1. Section 2 follows index 1
    // and drops out, which leaves sections 3 to 1023, or 1021 segments. The new section 0 begins a
    // strip and has no segment.
    EXPECT_EQ(m->segmentCount(), 1021) << "section 2's predecessor is gone";
}

TEST_F(SkidmarksTest, IntensityIsCappedAt1AndANegativeOneAddsNothing) {
    auto* m = Manager();
    int i = m->AddSkidMark({0, 0, 0}, {0, 1, 0}, 1.4f, -1);
    EXPECT_FLOAT_EQ(m->skidmarks[i].intensity, 1);
    // The point is 1 m from the last section, so spacing is not what refuses it. The -1 returned
    // is the same value that starts a new strip, so a caller passing it on breaks the trail here.
    EXPECT_EQ(m->AddSkidMark({0, 0, 1}, {0, 1, 0}, -0.1f, i), -1);
    EXPECT_EQ(m->numMarks, 1);
}

// The behaviour type is set before the car is built, and the template asks for front drive so that
// the change to rear drive can be seen.
TEST_F(CarTest, WheelStartUpSetsMassAndFrictionAndDriftMakesAFrontDriveCarRearDriven) {
    Kadrel_Settings::Instance()->behaviorType = Kadrel_Settings::BehaviorType::Drift;
    Ground();
    auto* car = Car({0, 0.55f, 0}, "Car", {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"},
                    {{"_wheelTypeChoise", "FWD"}});
    // Changed after creation but before the first step. The wheel mass is a twentieth of the
    // body's, so 75 shows that start-up read 1500; the template's 1400 would have given 70.
    car->GetComponent<eng::Rigidbody>()->mass = 1500;
    Steps(1);
    auto* fl = car->FrontLeftWheelCollider.get();
    EXPECT_FLOAT_EQ(fl->wheelCollider->mass, 75);
    EXPECT_FLOAT_EQ(fl->forwardFrictionCurve.extremumSlip, 0.3f);
    EXPECT_FLOAT_EQ(fl->sidewaysFrictionCurve.asymptoteValue, 1);
    EXPECT_EQ(car->_wheelTypeChoise, Kadrel_CarControllerV3::WheelType::RWD);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "Current behavior mode is ''Drift''"), 1) << "the first wheel only";
}

TEST_F(CarTest, AnAirborneWheelSettlesItsModel016BelowTheCollider) {
    // In the air the target is the travel itself: the model sits at (0.2 - 1) x 0.2 below the centre.
    float c = Kadrel_WheelCollider::ModelCompressionTarget(false, 0, 0.34f, 0.2f);
    // By this formula a value of 1 is at the collider's centre and 0 is the full 0.2 m below it. A
    // target of 0.2 gives -0.8 x 0.2 = -0.16.
    EXPECT_NEAR((c - 1) * 0.2f, -0.16f, 1e-6f);
}

// Checks first that the audio objects exist under their exact names, then that the running car's
// sources agree with the static level and pitch functions.
TEST_F(CarTest, AThreeSourceCarMakesItsLoopsAndTheyFollowTheRevs) {
    Ground();
    auto* car = Car({0, 0.55f, 0}, "Car", {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"}, {{"audioType", "ThreeSource"}});
    auto* holder = car->transform()->Find("All Audio Sources");
    // Fatal, because the loop below looks children up through this pointer.
    ASSERT_NE(holder, nullptr);
    for (const char* n : {"Engine Sound High AudioSource", "Engine Sound Medium AudioSource", "Engine Sound Low AudioSource",
                          "Engine Sound High Off AudioSource", "Engine Sound Medium Off AudioSource",
                          "Engine Sound Low Off AudioSource", "Engine Sound Idle AudioSource", "Reverse Sound AudioSource",
                          "Wind Sound AudioSource", "Brake Sound AudioSource"})
        EXPECT_NE(holder->Find(n), nullptr) << n;
    EXPECT_NE(holder->Find("Engine Sound Low Off AudioSource")->gameObject()->GetComponent<eng::AudioLowPassFilter>(), nullptr);
    car->externalController = true;
    car->gasInput = 1;
    Seconds(2);
    auto* high = car->engineSoundHigh.get();
    // Worked out only to print the expected low level if the volume check below fails.
    auto mix = Kadrel_CarControllerV3::EngineSoundLevels(car->engineRPM, car->maxEngineRPM, car->EffectiveGas(),
                                                         Kadrel_CarControllerV3::AudioType::ThreeSource, 0.85f, true);
    EXPECT_NEAR(high->pitch, Kadrel_CarControllerV3::EnginePitchTarget(car->engineRPM, 0.75f, 1.75f), 0.05f);
    // The twins are added together so the check holds however the gas divides them. The low band
    // keeps a quarter of its level even at full revs, so the sum stays above zero.
    EXPECT_GT(car->engineSoundLow->volume + car->engineSoundLowOff->volume, 0) << mix.low;
}

// The pure function comes first: slip 0.6 is above the 0.25 threshold and becomes the volume,
// while slip 0.2 is below it and gives silence. The speed argument is in metres per second, hence
// the division by 3.6.
TEST_F(CarTest, SkidSoundFollowsTheSlipAbove35KmhAndASlidingCarLeavesMarks) {
    float volume, pitch;
    Kadrel_WheelCollider::SkidSoundLevel(0.6f, 0.25f, 50 / 3.6f, volume, pitch);
    EXPECT_NEAR(volume, 0.6f, 1e-6f);
    EXPECT_NEAR(pitch, 0.88f, 1e-6f);
    Kadrel_WheelCollider::SkidSoundLevel(0.2f, 0.25f, 50 / 3.6f, volume, pitch);
    EXPECT_EQ(volume, 0);
    // A car thrown sideways across the ground slides and marks it.
    Kadrel_Settings::Instance()->useSharedAudioSources = false;
    Ground();
    auto* marks = eng::GameObject::Create("Skidmarks")->AddComponent<Kadrel_Skidmarks>();
    auto* car = Car();
    // A second to settle, so the wheels are on the ground before the car is thrown.
    Seconds(1);
    // The car faces +z, so this is mostly sideways. Its speed is about 12.6 m/s, or 45 km/h, which
    // is above the 35 km/h the sound needs.
    car->GetComponent<eng::Rigidbody>()->SetVelocity({12, 0, 4});
    Seconds(0.6f);
    // More than four sections means more than one for each wheel on average, so the marks go on
    // past the first contact.
    EXPECT_GT(marks->numMarks, 4);
    auto* fl = car->FrontLeftWheelCollider.get();
    EXPECT_TRUE(fl->audioSource);
    // Straight ahead at 30 km/h, which takes the car under the speed limit for the sound.
    car->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 30 / 3.6f});
    Seconds(0.1f);
    EXPECT_FALSE(fl->audioSource->enabled()) << "below 35 km/h the source is off";
}
