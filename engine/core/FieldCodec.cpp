/*
 * Reads and writes the field types whose JSON form needs more than a plain value, and supplies the
 * error paths and deferred fix-ups loading relies on. Loaders check the whole value before they
 * assign, so a refused one is reported through LoadContext and leaves the field as it was.
 * References are settled later, when RunFixups calls the stored functions and MatchReference picks
 * the object or component that fits.
 */
#include "engine/core/FieldCodec.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

std::string LoadContext::PathString() const {
    std::string s;
    for (auto& p : path) {
        // A segment with a leading slash is a path already joined, as reference fix-ups put back,
        // so it gets no second slash. {"objects", "3"} gives /objects/3.
        if (!p.empty() && p[0] == '/') s += p;
        else s += "/" + p;
    }
    return s.empty() ? "/" : s;
}

void LoadContext::Error(std::string_view message) {
    // Errors are counted, warnings are not; neither stops the load.
    ++errors;
    Log::Error(fmt::format("{}: {}: {}", file.empty() ? "<memory>" : file, PathString(), message));
}

void LoadContext::Warning(std::string_view message) {
    Log::Warning(fmt::format("{}: {}: {}", file.empty() ? "<memory>" : file, PathString(), message));
}

void LoadContext::RunFixups() {
    // Taken out first so a fix-up that defers another does not grow the list being walked; the new
    // one waits for the next RunFixups.
    auto f = std::move(fixups_);
    fixups_.clear();
    for (auto& fn : f) fn();
}

namespace detail {

Object* MatchReference(Object* found, bool wantsGameObject, const std::function<bool(Object*)>& isWanted) {
    if (!found) return nullptr;
    // An exact match wins. Otherwise a component can stand for its object, or an object for its
    // first component of the wanted type.
    if (isWanted(found)) return found;
    if (wantsGameObject) {
        if (auto* c = dynamic_cast<Component*>(found)) return c->gameObject();
        return nullptr;
    }
    GameObject* go = dynamic_cast<GameObject*>(found);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(found)) go = c->gameObject();
    if (!go) return nullptr;
    for (auto& c : go->components())
        if (isWanted(c.get())) return c.get();
    return nullptr;
}

bool LoadFloats(float* out, size_t n, const Json& j, LoadContext& ctx, const char* what) {
    if (j.is_array() && j.size() == n) {
        for (size_t i = 0; i < n; ++i) {
            // The bound sits just under the largest float, so 1e39 is refused instead of
            // overflowing in the conversion; the negated test also refuses NaN.
            if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) <= 3.4e38)) {
                ctx.Error(fmt::format("expected {} numbers for a {}", n, what));
                return false;
            }
        }
        for (size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
        return true;
    }
    // Four keys, so the object form works for n up to 4. `out` must point at n consecutive floats.
    static const char* keys[] = {"x", "y", "z", "w"};
    if (j.is_object()) {
        for (size_t i = 0; i < n; ++i)
            if (!j.contains(keys[i]) || !j[keys[i]].is_number() || !(std::fabs(j[keys[i]].get<double>()) <= 3.4e38)) {
                ctx.Error(fmt::format("expected {} numbers for a {}", n, what));
                return false;
            }
        for (size_t i = 0; i < n; ++i) out[i] = j[keys[i]].get<float>();
        return true;
    }
    ctx.Error(fmt::format("expected {} numbers for a {}", n, what));
    return false;
}

Json SaveFloats(const float* in, size_t n) {
    Json a = Json::array();
    for (size_t i = 0; i < n; ++i) a.push_back(in[i]);
    return a;
}

}  // namespace detail

Json FieldCodec<Quaternion>::Save(const Quaternion& q, SaveContext&) { return detail::SaveFloats(&q.x, 4); }

bool FieldCodec<Quaternion>::Load(Quaternion& q, const Json& j, LoadContext& ctx) {
    // Three array elements mean Euler angles; four, or an object with x, y, z and w, mean a
    // quaternion.
    if (j.is_array() && j.size() == 3) {
        Vector3 e;
        if (!detail::LoadFloats(&e.x, 3, j, ctx, "rotation")) return false;
        q = Quaternion::Euler(e);
        return true;
    }
    if (!detail::LoadFloats(&q.x, 4, j, ctx, "rotation")) return false;
    // Numbers in a file need not have unit length: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    q = Quaternion::Normalize(q);
    return true;
}

Json FieldCodec<Color>::Save(const Color& c, SaveContext&) { return Json::array({c.r, c.g, c.b, c.a}); }

bool FieldCodec<Color>::Load(Color& c, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if ((s.size() == 6 || s.size() == 8) && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            // The digits are checked above because std::stoi throws on text it cannot convert.
            // "#FF8000" gives 255/255 = 1, 128/255 ≈ 0.502 and 0, with alpha 1.
            auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
            c = Color(byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f);
            return true;
        }
        ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1 for the three-number form. Components are not clamped to 0..1.
        float v[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) <= 3.4e38)) {
                ctx.Error("expected colour components as numbers");
                return false;
            }
            v[i] = j[i].get<float>();
        }
        c = Color(v[0], v[1], v[2], v[3]);
        return true;
    }
    ctx.Error("expected a colour [r, g, b, a]");
    return false;
}

}  // namespace eng
