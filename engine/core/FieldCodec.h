#pragma once
// How each kind of serialised field is written to and read from content files.
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

namespace eng {

using Json = nlohmann::json;
class GameObject;
class Component;
class Transform;

/// Writing side: turns object references into ids local to the written hierarchy.
class SaveContext {
public:
    virtual ~SaveContext() = default;
    /// {"ref": id, ...} for a target inside the written hierarchy, {"ext": [slot, gen]} outside, null for none.
    virtual Json RefOf(const Object* target) = 0;
};

/// Reading side: the file and JSON path for messages, and reference fix-ups run once all objects exist.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    std::string file;                       ///< file name for messages
    std::vector<std::string> path;          ///< JSON path segments of what is being read
    int errors = 0;

    std::string PathString() const;
    /// Logs one error naming the file and the JSON path.
    void Error(std::string_view message);
    void Warning(std::string_view message);
    /// Runs after every object of the load exists.
    void Defer(std::function<void()> fn) { fixups_.push_back(std::move(fn)); }
    void RunFixups();
    /// Fix-ups deferred so far; `DropFixups(n)` forgets those deferred after the first n.
    size_t FixupCount() const { return fixups_.size(); }
    void DropFixups(size_t n) {
        if (n < fixups_.size()) fixups_.resize(n);
    }
    /// Finds the referenced object, or the named component on it; null with an error when dangling.
    virtual Object* Resolve(const Json& ref) = 0;

    struct PathScope {
        LoadContext& c;
        PathScope(LoadContext& ctx, std::string seg) : c(ctx) { c.path.push_back(std::move(seg)); }
        ~PathScope() { c.path.pop_back(); }
    };

private:
    std::vector<std::function<void()>> fixups_;
};

/// Enum names for files: specialise `EnumNames<E>` with `static constexpr std::array names{"A", "B"}`
/// listing the names in value order starting at 0.
template <typename E> struct EnumNames;

template <typename T, typename = void> struct FieldCodecBase;

template <typename T>
struct FieldCodec {
    static std::string Kind() {
        if constexpr (std::is_same_v<T, bool>) return "bool";
        else if constexpr (std::is_enum_v<T>) return "enum";
        else if constexpr (std::is_integral_v<T>) return "int";
        else if constexpr (std::is_floating_point_v<T>) return "float";
        else static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
    }
    static Json Save(const T& v, SaveContext&) {
        if constexpr (std::is_enum_v<T>) {
            if constexpr (requires { EnumNames<T>::names; }) {
                auto i = static_cast<size_t>(v);
                if (i < EnumNames<T>::names.size()) return std::string(EnumNames<T>::names[i]);
            }
            return static_cast<long long>(v);
        } else {
            return v;
        }
    }
    static bool Load(T& v, const Json& j, LoadContext& ctx) {
        if constexpr (std::is_same_v<T, bool>) {
            if (j.is_boolean()) { v = j.get<bool>(); return true; }
            if (j.is_number_integer()) { v = j.get<long long>() != 0; return true; }
            ctx.Error("expected a boolean");
            return false;
        } else if constexpr (std::is_enum_v<T>) {
            if (j.is_number_integer()) {
                long long n = j.get<long long>();
                bool fits = !j.is_number_unsigned() || j.get<unsigned long long>() <= INT32_MAX;
                if constexpr (requires { EnumNames<T>::names; })
                    fits = fits && n >= 0 && n < static_cast<long long>(EnumNames<T>::names.size());
                else
                    fits = fits && n >= INT32_MIN && n <= INT32_MAX;
                if (!fits) {
                    ctx.Error(fmt::format("enum value {} is out of range", j.dump()));
                    return false;
                }
                v = static_cast<T>(n);
                return true;
            }
            if constexpr (requires { EnumNames<T>::names; }) {
                if (j.is_string()) {
                    auto s = j.get<std::string>();
                    for (size_t i = 0; i < EnumNames<T>::names.size(); ++i)
                        if (s == EnumNames<T>::names[i]) { v = static_cast<T>(i); return true; }
                    ctx.Error("unknown enum name \"" + s + "\"");
                    return false;
                }
            }
            ctx.Error("expected an enum name or number");
            return false;
        } else if constexpr (std::is_integral_v<T>) {
            // Values outside the field's range are refused, never wrapped (2^32 + 1 is not 1).
            using L = std::numeric_limits<T>;
            if (j.is_number_unsigned()) {
                if (j.get<unsigned long long>() <= static_cast<unsigned long long>(L::max())) {
                    v = static_cast<T>(j.get<unsigned long long>());
                    return true;
                }
            } else if (j.is_number_integer()) {
                long long n = j.get<long long>();
                if (n >= static_cast<long long>(L::min()) &&
                    (n < 0 || static_cast<unsigned long long>(n) <= static_cast<unsigned long long>(L::max()))) {
                    v = static_cast<T>(n);
                    return true;
                }
            } else if (j.is_number_float()) {
                double d = j.get<double>();
                if (d != std::floor(d)) {
                    ctx.Error("expected an integer");
                    return false;
                }
                if (d >= static_cast<double>(L::min()) && d <= static_cast<double>(L::max())) {
                    v = static_cast<T>(d);
                    return true;
                }
            } else if (j.is_boolean()) {
                v = j.get<bool>() ? 1 : 0;
                return true;
            } else {
                ctx.Error("expected an integer");
                return false;
            }
            ctx.Error(fmt::format("{} is out of range ({} to {})", j.dump(), +L::min(), +L::max()));
            return false;
        } else {
            if (j.is_number() && std::fabs(j.get<double>()) <= static_cast<double>(std::numeric_limits<T>::max())) {
                v = static_cast<T>(j.get<double>());
                return true;
            }
            ctx.Error(j.is_number() ? fmt::format("{} is out of range", j.dump()) : std::string("expected a number"));
            return false;
        }
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string Kind() { return "string"; }
    static Json Save(const std::string& v, SaveContext&) { return v; }
    static bool Load(std::string& v, const Json& j, LoadContext& ctx) {
        if (j.is_string()) { v = j.get<std::string>(); return true; }
        ctx.Error("expected a string");
        return false;
    }
};

namespace detail {
/// Matches a resolved reference against the field's type: the object itself, or a component on it.
Object* MatchReference(Object* found, bool wantsGameObject, const std::function<bool(Object*)>& isWanted);
bool LoadFloats(float* out, size_t n, const Json& j, LoadContext& ctx, const char* what);
Json SaveFloats(const float* in, size_t n);
}  // namespace detail

#define ENG_FLOAT_CODEC(T, N, KIND)                                                        \
    template <>                                                                            \
    struct FieldCodec<T> {                                                                 \
        static std::string Kind() { return KIND; }                                         \
        static Json Save(const T& v, SaveContext&) { return detail::SaveFloats(&v.x, N); } \
        static bool Load(T& v, const Json& j, LoadContext& ctx) {                          \
            return detail::LoadFloats(&v.x, N, j, ctx, KIND);                              \
        }                                                                                  \
    };
ENG_FLOAT_CODEC(Vector2, 2, "Vector2")
ENG_FLOAT_CODEC(Vector3, 3, "Vector3")
ENG_FLOAT_CODEC(Vector4, 4, "Vector4")
#undef ENG_FLOAT_CODEC

/// Rotations are written as Euler degrees [x, y, z]; a quaternion [x, y, z, w] is read too.
template <>
struct FieldCodec<Quaternion> {
    static std::string Kind() { return "Quaternion"; }
    static Json Save(const Quaternion& q, SaveContext&);
    static bool Load(Quaternion& q, const Json& j, LoadContext& ctx);
};

/// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB[AA]".
template <>
struct FieldCodec<Color> {
    static std::string Kind() { return "Color"; }
    static Json Save(const Color& c, SaveContext&);
    static bool Load(Color& c, const Json& j, LoadContext& ctx);
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static std::string Kind() { return "list<" + FieldCodec<T>::Kind() + ">"; }
    static Json Save(const std::vector<T>& v, SaveContext& ctx) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::Save(e, ctx));
        return a;
    }
    static bool Load(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected a list");
            return false;
        }
        // Elements are filled in place; reference fix-ups hold element addresses, so size first.
        v.clear();
        v.resize(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::PathScope s(ctx, std::to_string(i));
            ok = FieldCodec<T>::Load(v[i], j[i], ctx) && ok;
        }
        return ok;
    }
};

/// References to objects and components in the same file: {"ref": id} (the first component of
/// the field's type on that object) or {"ref": id, "component": "Type", "index": n}.
template <typename T>
struct FieldCodec<Handle<T>> {
    static std::string Kind() { return "ref"; }
    static Json Save(const Handle<T>& h, SaveContext& ctx) { return ctx.RefOf(h.get()); }
    static bool Load(Handle<T>& h, const Json& j, LoadContext& ctx) {
        h.reset();
        if (j.is_null()) return true;
        if (!j.is_object() || (!j.contains("ref") && !j.contains("ext"))) {
            ctx.Error("expected a reference {\"ref\": id}");
            return false;
        }
        std::string where = ctx.PathString();
        ctx.Defer([&h, j, &ctx, where] {
            auto saved = ctx.path;
            ctx.path = {where};
            Object* o = ctx.Resolve(j);
            if (o) {
                Object* m = detail::MatchReference(o, std::is_same_v<T, GameObject>,
                                                   [](Object* x) { return dynamic_cast<T*>(x) != nullptr; });
                if (m) h = Handle<T>(static_cast<T*>(m));
                else ctx.Error("reference does not point at the field's type");
            }
            ctx.path = saved;
        });
        return true;
    }
};

}  // namespace eng
