#include "game/bike/camera/BikeLink.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

// Reads the bike's control component through its declared fields, by name, so that any
// component registered as "BikeControl" serves.
namespace {
constexpr std::string_view kBikeType = "BikeControl";

class NoRefs : public eng::SaveContext {
public:
    eng::Json RefOf(const eng::Object*) override { return nullptr; }
};

eng::Json Read(const BikeComponent& bike, std::string_view field) {
    const auto* t = bike.type();
    const auto* f = t ? t->FindField(field) : nullptr;
    if (!f) return nullptr;
    NoRefs ctx;
    return f->save(&bike, ctx);
}
}  // namespace

namespace BikeLink {

BikeComponent* Find(const eng::GameObject* go) {
    if (!go) return nullptr;
    for (auto& c : go->components())
        if (c->type() && c->type()->name == kBikeType)
            if (auto* b = dynamic_cast<BikeComponent*>(c.get())) return b;
    return nullptr;
}

int Direction(const BikeComponent& bike) {
    auto j = Read(bike, "direction");
    return j.is_number() ? j.get<int>() : 1;
}

float Speed(const BikeComponent& bike) {
    auto j = Read(bike, "speed");
    return j.is_number() ? j.get<float>() : 0.0f;
}

bool Crash(const BikeComponent& bike) {
    auto j = Read(bike, "crash");
    return j.is_boolean() && j.get<bool>();
}

}  // namespace BikeLink
