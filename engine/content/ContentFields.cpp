/*
 * Turns resource references and method bindings into JSON and back, and calls a binding's method
 * at run time. Loading reports a bad value through the context and returns false. A binding's
 * target may not exist while its JSON is read, so the method name is checked in a deferred step,
 * which can also move the target to a sibling component. Invoke looks the method up by name on
 * each call.
 */
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/core/StaticReset.h"
#include "engine/content/ContentFields.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

// Works on a local copy, so a failed load leaves r untouched. Either key may be absent and then
// gives an empty string.
bool FieldCodec<ResourceRef>::Load(ResourceRef& r, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected {\"assetGuid\": text, \"path\": text}");
        return false;
    }
    ResourceRef v;
    for (auto [key, out] : {std::pair{"assetGuid", &v.assetGuid}, std::pair{"path", &v.path}}) {
        if (!j.contains(key)) continue;
        // While this scope lives, errors carry the key in their path.
        LoadContext::PathScope s(ctx, key);
        if (!j[key].is_string()) {
            ctx.Error("expected a string");
            return false;
        }
        *out = j[key].get<std::string>();
    }
    r = std::move(v);
    return true;
}

Json FieldCodec<MethodBinding>::Save(const MethodBinding& b, SaveContext& ctx) {
    Json j{{"target", ctx.RefOf(b.target.get())}, {"method", b.method}};
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            // A binding without an argument gets no "argument" key, which Load reads back as none.
            if constexpr (!std::is_same_v<A, std::monostate>) j["argument"] = a;
        },
        b.argument);
    return j;
}

// Resets b first, so unlike a ResourceRef a failed load does not keep the old value.
bool FieldCodec<MethodBinding>::Load(MethodBinding& b, const Json& j, LoadContext& ctx) {
    b = {};
    if (!j.is_object() || !j.contains("method") || !j["method"].is_string()) {
        ctx.Error("expected a binding {\"target\": ref, \"method\": name, \"argument\": value}");
        return false;
    }
    b.method = j["method"].get<std::string>();
    const char* argKey = j.contains("argument") ? "argument" : j.contains("arg") ? "arg" : nullptr;
    if (argKey) {
        LoadContext::PathScope s(ctx, argKey);
        const Json& a = j[argKey];
        // The parser stores 3 as unsigned and -3 as signed, so each has its own int range test.
        // 3000000000 fails both and is reported, 1.5 becomes a float, and null leaves the argument
        // unset.
        if (a.is_boolean()) b.argument = a.get<bool>();
        else if (a.is_number_integer() && !a.is_number_unsigned() && a.get<long long>() >= INT32_MIN &&
                 a.get<long long>() <= INT32_MAX)
            b.argument = a.get<int>();
        else if (a.is_number_unsigned() && a.get<unsigned long long>() <= INT32_MAX) b.argument = a.get<int>();
        else if (a.is_number_integer()) {
            ctx.Error(fmt::format("argument {} is out of the int range", a.dump()));
            return false;
        } else if (a.is_number() && std::fabs(a.get<double>()) <= 3.4e38) b.argument = a.get<float>();
        else if (a.is_number()) {
            ctx.Error(fmt::format("argument {} is out of the float range", a.dump()));
            return false;
        }
        else if (a.is_string()) b.argument = a.get<std::string>();
        else if (!a.is_null()) {
            ctx.Error("expected an int, float, string or bool argument");
            return false;
        }
    }
    if (!j.contains("target") || j["target"].is_null()) return true;
    LoadContext::PathScope s(ctx, "target");
    if (!FieldCodec<Handle<Component>>::Load(b.target, j["target"], ctx)) return false;
    // Once the target exists, make sure it can take the call.
    std::string where = ctx.PathString();
    // Runs after this function has returned, so b and ctx must still be at the same address then.
    // The path is copied as text because the scopes that built it are gone by that time.
    ctx.Defer([&b, &ctx, where] {
        Component* c = b.target.get();
        if (!c || !c->type()) return;
        if (!c->type()->FindMethod(b.method)) {
            // A reference to the object rather than one component: the component that has the method.
            for (auto& other : c->gameObject()->components())
                if (other->type() && other->type()->FindMethod(b.method)) {
                    b.target = Handle<Component>(other.get());
                    return;
                }
            // The context's path is swapped for the saved one just for this error, then put back.
            auto saved = ctx.path;
            ctx.path = {where};
            ctx.Error(fmt::format("\"{}\" has no bindable method \"{}\"", c->type()->name, b.method));
            ctx.path = saved;
        }
    });
    return true;
}

namespace {
// A button pressed again and again must not fill the log with the same line.
void WarnOnce(const std::string& line) {
    // Keyed by the whole text, so bindings with equal messages share one warning until a static
    // reset.
    static std::set<std::string> seen;
    static bool reset = StaticReset::Register([] { seen.clear(); });
    (void)reset;
    if (seen.insert(line).second) Log::Warning(line);
}
}  // namespace

bool MethodBinding::Invoke(const CallArg& eventValue) const {
    Component* c = target.get();
    if (!c) {
        // A binding with neither target nor method counts as unset and stays quiet.
        if (!method.empty()) WarnOnce(fmt::format("Binding to \"{}\": the target is gone", method));
        return false;
    }
    const MethodInfo* m = c->type() ? c->type()->FindMethod(method) : nullptr;
    if (!m) {
        WarnOnce(fmt::format("Binding: \"{}\" has no method \"{}\"", c->type() ? c->type()->name : "?", method));
        return false;
    }
    // A fixed argument wins: with 3 bound and an event value of 0.5, the method gets 3.
    bool noArgument = std::holds_alternative<std::monostate>(argument);
    m->Call(c, noArgument ? eventValue : argument);
    return true;
}

}  // namespace eng
