#pragma once
// Not a camera: the HUD component on "THE MANAGER" that relays the touch buttons to the player
// bike, shows speed, gear and an rpm bar, gates the stoppie button and performs the bike reset.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/bike/NestedFields.h"

class BikeControl;

struct BikeUIClass {
    eng::Handle<eng::ui::Text> speedText, GearText;
};
template <> struct NestedFields<BikeUIClass> {
    static constexpr const char* kName = "BikeUIClass";
    template <typename F> static void Each(BikeUIClass& v, F&& f) { f("speedText", v.speedText); f("GearText", v.GearText); }
};

class BikeCamera : public eng::Behaviour {
public:
    BikeUIClass BikeUI;
    int gearst = 0;
    float restTime = 0;  ///< seconds until the next reset is allowed
    eng::Handle<eng::Rigidbody> myRigidbody;
    eng::Handle<BikeControl> bikeScript;
    eng::Handle<eng::GameObject> Bike;
    eng::Handle<eng::ui::Slider> slider;
    eng::Handle<eng::ui::Image> FillRPM;
    float RPMvalue = 0;
    bool rear = false;
    eng::Handle<eng::ui::Text> UnitLetra;
    int intUnits = 0;
    eng::Handle<eng::ui::Image> Stoppie;

    static void Describe(eng::TypeBuilder<BikeCamera>& t);
    void Start() override;
    void Update() override;

    // Touch handlers, bound to the HUD buttons.
    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool HBrakeing);
    void BikeShift(bool Shifting);
    void BikeStoppie(bool stoppie);
    void BikeBurnout(bool burnout);

    void RestBike();
    void SelectKM();
    void SelectMH();
    void ShowBikeUI();

private:
    BikeControl* Control();
    eng::Routine StoppieButtonGate();
};

/// The collision and lesson flags on the bike's child "Main", read by the rider and the lesson.
class TestCollision : public eng::Behaviour {
public:
    int collisionint = 0;  ///< 1: a rider collision is pending
    bool tutorial = false; ///< while true the triggers leave collisionint alone
    static void Describe(eng::TypeBuilder<TestCollision>& t) {
        t.Field("collisionint", &TestCollision::collisionint).Field("tutorial", &TestCollision::tutorial);
    }
    void OnTriggerEnter(eng::Collider*) override { if (!tutorial) collisionint = 0; }
    void OnTriggerExit(eng::Collider*) override { if (!tutorial) collisionint = 0; }
};

/// A marker on the bike; no fields, no behaviour.
class BikeSwitch : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<BikeSwitch>&) {}
};
