/*
 * Writes one persistent call as a JSON object and reads it back. Once it has an object, Load
 * carries on after a bad field so that one pass can report several errors, and it returns false if
 * any part failed.
 */
#include "engine/ui/UiEvent.h"

namespace eng {

Json FieldCodec<ui::PersistentCall>::Save(const ui::PersistentCall& c, SaveContext& ctx) {
    Json j;
    j["target"] = FieldCodec<Handle<Behaviour>>::Save(c.target, ctx);
    j["method"] = c.method;
    std::visit(
        [&](auto&& v) {
            using V = std::decay_t<decltype(v)>;
            // An unset argument leaves the key out, which Load turns back into monostate.
            if constexpr (!std::is_same_v<V, std::monostate>) j["argument"] = v;
        },
        c.argument);
    return j;
}

bool FieldCodec<ui::PersistentCall>::Load(ui::PersistentCall& c, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a binding {\"target\", \"method\", \"argument\"}");
        return false;
    }
    bool ok = true;
    if (j.contains("target")) {
        LoadContext::PathScope s(ctx, "target");
        ok = FieldCodec<Handle<Behaviour>>::Load(c.target, j["target"], ctx);
    }
    if (j.contains("method") && j["method"].is_string()) c.method = j["method"].get<std::string>();
    else {
        ctx.Error("binding without a method name");
        ok = false;
    }
    // Drops any argument the binding held before, so a missing or null key means none.
    c.argument = std::monostate{};
    if (j.contains("argument")) {
        const Json& a = j["argument"];
        if (a.is_boolean()) c.argument = a.get<bool>();
        else if (a.is_number_integer()) c.argument = a.get<int>();
        else if (a.is_number()) c.argument = a.get<float>();
        else if (a.is_string()) c.argument = a.get<std::string>();
        else if (!a.is_null()) {
            LoadContext::PathScope s(ctx, "argument");
            ctx.Error("argument must be a number, text or boolean");
            ok = false;
        }
    }
    return ok;
}

}  // namespace eng
