#pragma once
// The chase rig and the first-person camera on one "KadrelCamera" with the view switch, as the
// riding scene carries them, over the rig tests' bike with an "FPV_Anchor" above its middle.
#include "RigFixture.h"
#include "engine/platform/Screen.h"
#include "game/bike/camera/CameraSwitch.h"
#include "game/bike/camera/FirstPersonBikeCamera.h"

/// Holds the bike's speed and gear where the test puts them, after the bike's own step.
class Dial : public eng::Behaviour {
public:
    float kmHora = 0;
    int gear = 1;
    bool neutral = false;
    static void Describe(eng::TypeBuilder<Dial>&) {}
    void Update() override {
        auto* b = GetComponent<BikeControl>();
        b->kmHora = kmHora;
        b->currentGear = gear;
        b->NeutralGear = neutral;
    }
};

class FirstPersonTest : public RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        eng::Screen::SetResolution(1920, 1080, false);
    }

    /// The bike with its anchor 1.2 m up, looking at "FPV_Look" 2 m ahead.
    void MakeBikeWithAnchor(bool look = true) {
        MakeBike(false);
        dial = bike->AddComponent<Dial>();
        auto* a = eng::GameObject::Create("FPV_Anchor");
        a->transform()->SetParent(bike->transform(), false);
        a->transform()->SetLocalPosition({0, 1.2f, 0});
        anchor = a->transform();
        if (look) {
            auto* l = eng::GameObject::Create("FPV_Look");
            l->transform()->SetParent(anchor, false);
            l->transform()->SetLocalPosition({0, 0, 2});
        }
    }

    /// The rig object with both cameras and the switch, in the chase view.
    void MakeSwitch() {
        MakeRig();
        auto* go = rig->gameObject();
        fpv = go->AddComponent<FirstPersonBikeCamera>();
        fpv->SetEnabled(false);
        sw = go->AddComponent<CameraSwitch>();
    }

    Dial* dial = nullptr;
    FirstPersonBikeCamera* fpv = nullptr;
    CameraSwitch* sw = nullptr;
    eng::Transform* anchor = nullptr;
};
