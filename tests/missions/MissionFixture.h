#pragma once
// A bare riding scene for the missions' parts: a player bike with no body (its flags are set by
// the test), the supervisor, the fade and the HUD switcher, each added only when a test asks.
#include <memory>

#include "engine/content/Asset.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeControl.h"
#include "tests/support/EngineFixture.h"

class MissionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::Prefs::OpenInMemory();
    }
    BikeControl* Bike() {
        if (!bike_) bike_ = eng::GameObject::Create("Player(Clone)")->AddComponent<BikeControl>();
        return bike_;
    }
    /// A mission template whose root stands at `pos`, turned by `yaw` degrees.
    static std::shared_ptr<eng::Template> Template(const std::string& name, eng::Vector3 pos, float yaw) {
        auto t = std::make_shared<eng::Template>();
        t->name = name;
        t->path = "missions/" + name + ".json";
        t->object = {{"name", name}, {"transform", {{"position", {pos.x, pos.y, pos.z}}, {"rotation", {0, yaw, 0}}}}};
        return t;
    }
    static void Seconds(float s, float dt = 1.0f / 30.0f) {
        for (float t = 0; t < s - 1e-4f; t += dt) Frame(dt);
    }

private:
    BikeControl* bike_ = nullptr;
};
