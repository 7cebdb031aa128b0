#pragma once
// Serialised fields of plain nested settings types (a component's `bikeSetting` and the like):
// specialise `NestedFields<T>` with a name and an `Each(v, f)` that calls f("field", v.field) for
// every field, and T loads and saves as a JSON object whose missing keys keep their defaults.
#include <string>
#include <type_traits>

#include "engine/core/FieldCodec.h"

template <typename T> struct NestedFields;

template <typename T>
concept HasNestedFields = requires { NestedFields<T>::kName; };

template <typename T>
    requires HasNestedFields<T>
struct eng::FieldCodec<T> {
    static std::string Kind() { return NestedFields<T>::kName; }
    static Json Save(const T& v, SaveContext& ctx) {
        Json out = Json::object();
        NestedFields<T>::Each(const_cast<T&>(v), [&](const char* name, auto& m) {
            out[name] = FieldCodec<std::decay_t<decltype(m)>>::Save(m, ctx);
        });
        return out;
    }
    static bool Load(T& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return true;
        if (!j.is_object()) {
            ctx.Error(std::string("expected an object of ") + NestedFields<T>::kName);
            return false;
        }
        bool ok = true;
        NestedFields<T>::Each(v, [&](const char* name, auto& m) {
            auto it = j.find(name);
            if (it == j.end()) return;
            LoadContext::PathScope s(ctx, name);
            ok = FieldCodec<std::decay_t<decltype(m)>>::Load(m, *it, ctx) && ok;
        });
        return ok;
    }
};
