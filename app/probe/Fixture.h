#pragma once
// A small component for the probe's own test scene: fields of the common kinds and bindable
// methods, so get/set/call can be checked without the game.
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace probe {

enum class FixtureMode { Idle, Busy };

}  // namespace probe

template <> struct eng::EnumNames<probe::FixtureMode> { static constexpr std::array names{"Idle", "Busy"}; };

namespace probe {

class ProbeFixture : public eng::Behaviour {
public:
    int count = 0;
    float speed = 1;
    bool flag = false;
    FixtureMode mode = FixtureMode::Idle;
    std::string label;
    eng::Vector3 offset;
    std::vector<int> values;
    eng::Handle<eng::GameObject> target;
    int updates = 0;

    void Add(int n) { count += n; }
    void SetLabel(const std::string& s) { label = s; }
    void SetSpeed(float s) { speed = s; }
    void Toggle() { flag = !flag; }
    void Update() override { ++updates; }

    static void Describe(eng::TypeBuilder<ProbeFixture>& t) {
        t.Field("count", &ProbeFixture::count).Field("speed", &ProbeFixture::speed).Field("flag", &ProbeFixture::flag)
            .Field("mode", &ProbeFixture::mode).Field("label", &ProbeFixture::label)
            .Field("offset", &ProbeFixture::offset).Field("values", &ProbeFixture::values)
            .Field("target", &ProbeFixture::target).Field("updates", &ProbeFixture::updates);
        t.Method("Add", &ProbeFixture::Add).Method("SetLabel", &ProbeFixture::SetLabel)
            .Method("SetSpeed", &ProbeFixture::SetSpeed).Method("Toggle", &ProbeFixture::Toggle);
    }
};

}  // namespace probe
