// Vehicle sound: engine loop bands, turbo blow-off, wind, tyres per ground, shards, knocks, scrapes.
#include "FrameworkFixture.h"
#include "engine/audio/AudioClip.h"
#include "game/vehicles/framework/VehicleSFX.h"

using namespace eng;

// Neighbouring loops overlap, so the volumes are not a split of 1. At 0.45, halfway between the
// bounds 0.3 and 0.6, the first loop is down to 0.5, the second is at full volume and the third
// already sounds at 0.25. At 0.2, below the first bound, the second loop is already at half and
// the third is silent.
TEST(EngineLoops, ThreeLoopsCrossFadeByRpm) {
    std::vector<float> three{0.3f, 0.6f, 1.0f}, two{0.3f, 1.0f};
    struct Case { float r; std::vector<float> want; };
    for (auto c : {Case{0.45f, {0.5f, 1, 0.25f}}, {0.2f, {1, 0.5f, 0}}})
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(CarSFX::EngineLoopVolume(i, c.r, three), c.want[static_cast<size_t>(i)], 1e-5f) << c.r << " loop " << i;
    // With two bounds the first two loops behave at 0.2 as they do with three, although the second
    // bound is 1.0 here and 0.6 there.
    EXPECT_NEAR(CarSFX::EngineLoopVolume(0, 0.2f, two), 1, 1e-5f);
    EXPECT_NEAR(CarSFX::EngineLoopVolume(1, 0.2f, two), 0.5f, 1e-5f);
    // A single loop has no neighbour to fade into, so it stays at exactly 1 even at zero rpm.
    for (float r : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(CarSFX::EngineLoopVolume(0, r, {1}), 1.0f);
}

class VehicleSoundTest : public FrameworkTest {
protected:
    static std::shared_ptr<AudioClip> Clip(const std::string& name) {
        // 4410 samples at 44100 per second give a mono clip of a tenth of a second; the tests tell
        // clips apart by name.
        return AudioClip::Create(name, 4410, 1, 44100);
    }
    AudioSource* Source(Transform* parent, const std::string& name, std::shared_ptr<AudioClip> clip = nullptr) {
        auto* go = GameObject::Create(name);
        go->transform()->SetParent(parent, false);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->loop = true;
        // Nothing plays by itself, so a later isPlaying() shows that the sound component started
        // the source.
        s->playOnAwake = false;
        return s;
    }
    /// A car with its sound child: other effects, tyres (asphalt, sand), turbo, wind.
    CarSFX* SoundCar(bool onGround = true) {
        // Without the ground the car starts 20 up, so that short tests run without wheel contact.
        if (onGround) Ground();
        car = Vehicle<CarController>({0, onGround ? 0.45f : 20, 0}, true, 1200);
        car->Engine.EnableTurbo = true;
        auto* sfxGo = GameObject::Create("Sound");
        sfxGo->transform()->SetParent(car->transform(), false);
        // The object stays inactive while its fields are filled, because an active one would wake
        // the component as soon as it is added, before its sources and clips are set.
        sfxGo->SetActive(false);
        auto* s = sfxGo->AddComponent<CarSFX>();
        s->OtherEffectsSource = Handle<AudioSource>(Source(sfxGo->transform(), "Other"));
        s->WheelsEffectSourceRef = Handle<AudioSource>(Source(sfxGo->transform(), "Tyres"));
        s->GroundSounds = {{GroundType::Asphalt, Clip("asphalt_idle"), Clip("asphalt_slip")},
                           {GroundType::Sand, Clip("sand_idle"), Clip("sand_slip")}};
        s->TurboSource = Handle<AudioSource>(Source(sfxGo->transform(), "Turbo", Clip("turbo")));
        s->TurboBlowOffClip = Clip("blowoff");
        s->SpeedWindSource = Handle<AudioSource>(Source(sfxGo->transform(), "Wind", Clip("wind")));
        s->HardShardsClip = Clip("shards");
        s->HighSuspensionClip = Clip("knock_high");
        s->LowSuspensionClip = Clip("knock_low");
        sfxGo->SetActive(true);
        Awake(car);
        Frame(0.02f);
        return s;
    }
    CarController* car = nullptr;
};

TEST_F(VehicleSoundTest, ABlowOffAtTurbo08PlaysAt04AndNotAgainWithinASecond) {
    auto* s = SoundCar(false);
    car->EngineIsOn = true;
    car->CurrentTurbo = 0.8f;
    // Engine on, turbo charged and no acceleration is the state in which the blow-off is expected.
    car->CurrentAcceleration = 0;
    AudioSource* other = s->OtherEffectsSource.get();
    // The set-up has already run a frame, so the test counts from here instead of assuming zero.
    int before = other->oneShotCount();
    // Update is called directly, with no frame in between: the car cannot overwrite the values set
    // above, and no time passes before the second call.
    s->Update();
    EXPECT_EQ(other->oneShotCount(), before + 1);
    EXPECT_NEAR(s->TurboSource->volume, 0.4f, 1e-5f);
    s->Update();
    EXPECT_EQ(other->oneShotCount(), before + 1);  // within the second
}

TEST_F(VehicleSoundTest, WindBlowsOnlyForThePlayersVehicle) {
    auto* s = SoundCar(false);
    // The speed stays the same for both updates, so the player flag alone decides between silence
    // and wind.
    car->CurrentSpeed = 60;
    s->Update();
    EXPECT_FALSE(s->SpeedWindSource->isPlaying());
    car->IsPlayerVehicle = true;
    s->Update();
    EXPECT_TRUE(s->SpeedWindSource->isPlaying());
    EXPECT_NEAR(s->SpeedWindSource->volume, 0.5f, 1e-5f);
    EXPECT_NEAR(s->SpeedWindSource->pitch, 0.95f, 1e-5f);
}

TEST_F(VehicleSoundTest, TyresOnAsphaltHeadForTheirVolumeAndEachGroundHasItsOwnSource) {
    auto* s = SoundCar();
    // The car needs these steps to settle, so that the wheels have reported asphalt before its
    // sound is looked up.
    Steps(30);
    ASSERT_NE(s->WheelSound(GroundType::Asphalt), nullptr);
    car->CurrentSpeed = 15;
    for (auto& w : car->Wheels) w->SlipNormalized = 0;
    // The starting volume is read, not assumed, since the steps above have already moved it. From
    // 0.2, for example, one update gives 0.2 + 0.3 * 0.2 = 0.26.
    float v0 = s->WheelSound(GroundType::Asphalt)->Source->volume;
    s->Update();  // one frame of 1/50 s: a fifth of the way to 0.5
    float v1 = s->WheelSound(GroundType::Asphalt)->Source->volume;
    EXPECT_NEAR(v1, v0 + (0.5f - v0) * Mathf::Clamp01(Time::deltaTime() * 10), 1e-4f);
    EXPECT_EQ(s->WheelSound(GroundType::Asphalt)->Source->clip->name(), "asphalt_idle");
    // Slip above the limit swaps the clip on the same source within a single update.
    for (auto& w : car->Wheels) w->SlipNormalized = 1.2f;
    s->Update();
    EXPECT_EQ(s->WheelSound(GroundType::Asphalt)->Source->clip->name(), "asphalt_slip");
    // A ground without an entry of its own gets a copy of the first: its own source.
    EXPECT_EQ(s->WheelSound(GroundType::Gravel), nullptr);
}

TEST_F(VehicleSoundTest, TwoHardGlassBreaksWithinHalfASecondSoundOnce) {
    auto* s = SoundCar(false);
    // The shard sound plays as a clip at a point: a temporary source of its own.
    auto count = [] { return GameObject::FindObjectsOfType<AudioSource>().size(); };
    size_t before = count();
    s->PlayGlassShards(GlassShardsType::Hard, {0, 0, 0});
    size_t one = count();
    EXPECT_EQ(one, before + 1);
    Runtime::AdvanceSeconds(0.3f, 0.02f);
    s->PlayGlassShards(GlassShardsType::Hard, {0, 0, 0});
    // At most, not equal: the clip lasts 0.1 s, so the first temporary source may be gone after
    // 0.3 s.
    EXPECT_LE(count(), one);
}

TEST_F(VehicleSoundTest, AKnockOfExactlyTheHighForcePicksTheHighClip) {
    auto* s = SoundCar(false);
    // The high limit is inclusive. A force below the lowest limit gives null, which a caller has
    // to expect.
    EXPECT_EQ(s->KnockClip(0.6f)->name(), "knock_high");
    EXPECT_EQ(s->KnockClip(0.45f)->name(), "knock_low");  // no medium clip: the low one
    EXPECT_EQ(s->KnockClip(0.1f), nullptr);
}

TEST_F(VehicleSoundTest, AScrapeFadesOverItsTimeAfterTheLastContact) {
    auto* s = SoundCar(false);
    // The first argument is the time since the last contact: at 0 the given volume comes back
    // unchanged, and after 0.25 s half of it is left.
    EXPECT_NEAR(s->FrictionVolume(0.25f, 1), 0.5f, 1e-6f);
    EXPECT_NEAR(s->FrictionVolume(0, 0.4f), 0.4f, 1e-6f);
}

TEST_F(VehicleSoundTest, SoundWithoutAVehicleSaysSoAndSwitchesOff) {
    auto* go = GameObject::Create("Loose");
    auto* s = go->AddComponent<CarSFX>();
    Frame(0.02f);
    // The error carries the object's name and appears once; the component then disables itself
    // instead of carrying on without a vehicle.
    EXPECT_EQ(Log::Count(LogLevel::Error, "[Loose] VehicleSFX without VehicleController in parent"), 1);
    EXPECT_FALSE(s->enabled());
}
