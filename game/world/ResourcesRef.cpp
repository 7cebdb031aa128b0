/*
 * Reads a ResourcesRef from JSON: null or a missing key leaves empty text, and a wrong type
 * reports an error and fails.
 */
#include "game/world/ResourcesRef.h"

bool eng::FieldCodec<ResourcesRef>::Load(ResourcesRef& r, const Json& j, LoadContext& ctx) {
    // Cleared first, so no old value survives a key that is left out.
    r = {};
    if (j.is_null()) return true;
    if (!j.is_object()) {
        ctx.Error("expected {\"assetGuid\": text, \"path\": text}");
        return false;
    }
    for (auto [key, out] : {std::pair{"assetGuid", &r.assetGuid}, std::pair{"path", &r.path}}) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) continue;
        LoadContext::PathScope s(ctx, key);
        if (!it->is_string()) {
            ctx.Error("expected a string");
            return false;
        }
        *out = it->get<std::string>();
    }
    return true;
}
