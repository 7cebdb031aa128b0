/*
 * Turns animation curves into JSON and back for serialised settings. Saving picks the shortest of
 * three forms that holds a key's data, and loading accepts all three, so finite times, values and
 * tangents survive the round trip. Loading is all or nothing: the target curve changes only after
 * every key has passed its checks.
 */
#include "game/vehicles/framework/CurveField.h"

#include <cmath>

namespace eng {

Json FieldCodec<AnimationCurve>::Save(const AnimationCurve& c, SaveContext&) {
    Json a = Json::array();
    for (const Keyframe& k : c.keys) {
        // Weights fit only the object form, so they are tested first; a weighted key with zero
        // tangents would otherwise be written as two numbers and lose them.
        if (k.weightedMode != WeightedMode::None)
            a.push_back(Json{{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent},
                             {"inWeight", k.inWeight}, {"outWeight", k.outWeight}});
        else if (k.inTangent == 0 && k.outTangent == 0)
            a.push_back(Json::array({k.time, k.value}));
        else
            a.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    }
    return a;
}

bool FieldCodec<AnimationCurve>::Load(AnimationCurve& c, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.Error("expected a curve: a list of keys");
        return false;
    }
    // Keys gather here and not in c, so a bad key halfway leaves the caller's curve as it was.
    std::vector<Keyframe> keys;
    auto finite = [](const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::PathScope s(ctx, std::to_string(i));
        const Json& e = j[i];
        Keyframe k;
        // A list such as [0, 1, 2] has neither length and ends in the format error below.
        if (e.is_array() && (e.size() == 2 || e.size() == 4)) {
            for (const auto& v : e)
                if (!finite(v)) {
                    ctx.Error("a key holds finite numbers");
                    return false;
                }
            k.time = e[0].get<float>();
            k.value = e[1].get<float>();
            if (e.size() == 4) {
                k.inTangent = e[2].get<float>();
                k.outTangent = e[3].get<float>();
            }
        } else if (e.is_object() && e.contains("time") && e.contains("value")) {
            for (const char* n : {"time", "value", "inTangent", "outTangent", "inWeight", "outWeight"})
                if (e.contains(n) && !finite(e[n])) {
                    ctx.Error(std::string("\"") + n + "\" must be a finite number");
                    return false;
                }
            k.time = e["time"].get<float>();
            k.value = e["value"].get<float>();
            k.inTangent = e.value("inTangent", 0.0f);
            k.outTangent = e.value("outTangent", 0.0f);
            // One weight is enough to make the key weighted on both sides, with 1/3 for the absent
            // one. An object without weights keeps the key's default mode.
            if (e.contains("inWeight") || e.contains("outWeight")) {
                k.inWeight = e.value("inWeight", 1.0f / 3.0f);
                k.outWeight = e.value("outWeight", 1.0f / 3.0f);
                k.weightedMode = WeightedMode::Both;
            }
        } else {
            ctx.Error("a key is [time, value], [time, value, inTangent, outTangent] or an object with time and value");
            return false;
        }
        keys.push_back(k);
    }
    c = AnimationCurve(std::move(keys));
    c.SortKeys();
    return true;
}

}  // namespace eng
