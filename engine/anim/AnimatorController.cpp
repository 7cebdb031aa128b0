/*
 * Reads animator controllers from JSON into parameters, layers, states and transitions, and keeps
 * the results in one registry shared by Load and Register. Names in the JSON are hashed and
 * resolved to indexes while reading, so parameters are read before layers, and a layer's states
 * before its transitions. The first bad value throws out of the reader; FromJson turns that into
 * one log line and a null result. Override controllers sit on top of another controller, passing
 * questions down to it and replacing clip names and lengths on the way back.
 */
#include "engine/anim/AnimatorController.h"

#include <array>
#include <climits>
#include <cmath>
#include <fmt/format.h>
#include <map>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

// Linear interpolation between keys, holding the first value before the first key and the last
// value after the last. Keys must be in rising time order. With keys (0, 0), (0.5, 10), (1, 0), t
// = 0.75 falls in the last span, u is 0.5 and the result is 5.
float AnimatorCurve::Sample(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().first) return keys.front().second;
    // The first key at or after t ends the span. Two keys at one time make a step: t exactly on it
    // gives the earlier key's value, and anything later starts from the second key.
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            float span = keys[i].first - keys[i - 1].first;
            float u = span > 0 ? (t - keys[i - 1].first) / span : 1;
            return keys[i - 1].second + (keys[i].second - keys[i - 1].second) * u;
        }
    return keys.back().second;
}

// Standard reflected CRC-32 over the name's bytes, case-sensitive. The cast to int makes about
// half of all hashes negative, so a hash's sign means nothing and -1 can't serve as "no hash".
int StringToHash(std::string_view name) {
    // The 256-entry table is built on the first call and only read afterwards.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : name) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// Accepts the hash of either the full path or the short name and returns the first match, or -1.
// The result is an index into states, so it holds only while their order is unchanged.
int AnimatorControllerLayer::FindState(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPathHash == hash || states[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

// States, curves, bone weights and conditions store the index returned here, so parameters must
// not be reordered or removed once a controller is read.
int RuntimeAnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

namespace {
using Json = nlohmann::json;

// Holds both loaded and registered controllers under one set of keys. A null entry is meaningful:
// it records a file that was refused.
std::map<std::string, std::shared_ptr<RuntimeAnimatorController>>& Registry() {
    static std::map<std::string, std::shared_ptr<RuntimeAnimatorController>> m;
    // A static initialiser, so the clearing hook is registered once, on first use. Clearing drops
    // the registry's references; controllers still held elsewhere live on.
    static bool reg = StaticReset::Register([] { m.clear(); });
    (void)reg;
    return m;
}

// Thrown by the reader and caught in FromJson; `where` is a slash-separated path into the JSON.
struct Malformed {
    std::string where, what;
};

// Reads one controller file, checking every value's kind and every name it refers to; the first
// fault ends the read with the place it was found.
class ControllerReader {
public:
    std::string At(const std::string& key) const { return where_ + "/" + key; }
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const { throw Malformed{At(key), what}; }

    // The pointer refers into the document and is valid only as long as it is. A key present with
    // a JSON null is still found, so the typed readers refuse it instead of using their fallback.
    const Json* Find(const Json& j, const char* key) const {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
    std::string Text(const Json& j, const char* key, std::string fallback) const {
        const Json* v = Find(j, key);
        if (!v) return fallback;
        if (!v->is_string()) Fail(key, "expected a text");
        return v->get<std::string>();
    }
    // The range applies to the value in the file, not to the fallback. Both limits are inclusive.
    float Number(const Json& j, const char* key, float fallback, double lo = -1e9, double hi = 1e9) const {
        const Json* v = Find(j, key);
        if (!v) return fallback;
        // Checked as a double, before narrowing to float could round it. The negated form also
        // refuses NaN, for which both comparisons are false.
        if (!v->is_number() || !(v->get<double>() >= lo && v->get<double>() <= hi))
            Fail(key, fmt::format("expected a number from {} to {}", lo, hi));
        return static_cast<float>(v->get<double>());
    }
    bool Flag(const Json& j, const char* key, bool fallback) const {
        const Json* v = Find(j, key);
        if (!v) return fallback;
        if (!v->is_boolean()) Fail(key, "expected true or false");
        return v->get<bool>();
    }
    // Calls `each(element)` for every element of an optional list, with the place set to it.
    template <typename F> void List(const Json& j, const char* key, F each) {
        const Json* v = Find(j, key);
        if (!v) return;
        if (!v->is_array()) Fail(key, "expected a list");
        // Lists nest, so the outer place is saved and put back; otherwise later faults would be
        // reported under the last element. A throw skips the restore, which is harmless because
        // the reader is then discarded.
        std::string saved = where_;
        for (size_t i = 0; i < v->size(); ++i) {
            where_ = fmt::format("{}/{}/{}", saved, key, i);
            // Thrown directly because where_ already names the element; Fail would append a key.
            if (!(*v)[i].is_object()) throw Malformed{where_, "expected an object"};
            each((*v)[i]);
        }
        where_ = saved;
    }

    // An absent list counts as empty, so a controller without parameters or layers is accepted.
    std::shared_ptr<RuntimeAnimatorController> Read(const Json& j, const std::string& source) {
        if (!j.is_object()) throw Malformed{"/", "expected an object"};
        auto c = std::make_shared<RuntimeAnimatorController>();
        c->name = Text(j, "name", source);
        // Each parameter is built before it is appended, so the duplicate check sees just the
        // earlier ones. Layers rely on the same order to tell whether they are the first.
        List(j, "parameters", [&](const Json& pj) { c->parameters.push_back(Parameter(pj, *c)); });
        List(j, "layers", [&](const Json& lj) { c->layers.push_back(Layer(lj, *c)); });
        return c;
    }

private:
    AnimatorControllerParameter Parameter(const Json& pj, const RuntimeAnimatorController& c) const {
        static const std::map<std::string, AnimatorControllerParameterType> types{
            {"Float", AnimatorControllerParameterType::Float},
            {"Int", AnimatorControllerParameterType::Int},
            {"Bool", AnimatorControllerParameterType::Bool},
            {"Trigger", AnimatorControllerParameterType::Trigger}};
        AnimatorControllerParameter p;
        p.name = Text(pj, "name", "");
        if (p.name.empty()) Fail("name", "a parameter needs a name");
        p.nameHash = StringToHash(p.name);
        // Compares hashes, so two different names with the same hash are refused too; lookups
        // could not tell them apart.
        if (c.FindParameter(p.nameHash) >= 0) Fail("name", fmt::format("parameter \"{}\" given twice", p.name));
        auto t = types.find(Text(pj, "type", "Float"));
        if (t == types.end()) Fail("type", "expected Float, Int, Bool or Trigger");
        p.type = t->second;
        // A boolean default is accepted for every parameter type and becomes 1 or 0 in the numeric
        // forms.
        if (const Json* d = Find(pj, "default"); d && d->is_boolean()) {
            p.defaultBool = d->get<bool>();
            p.defaultFloat = p.defaultBool ? 1.0f : 0.0f;
        } else {
            // An Int's default must fit an int; the others share the same limits for simplicity.
            p.defaultFloat = Number(pj, "default", 0.0f, INT_MIN, INT_MAX);
            p.defaultBool = p.defaultFloat != 0;
        }
        // All three forms are filled whatever the type. A default of 0.5 gives float 0.5, bool
        // true and int 0, since the cast drops the fraction.
        p.defaultInt = static_cast<int>(p.defaultFloat);
        return p;
    }

    // Runs over the states twice: once to create them, once to attach transitions whose targets
    // are then all known.
    AnimatorControllerLayer Layer(const Json& lj, const RuntimeAnimatorController& c) {
        AnimatorControllerLayer layer;
        layer.name = Text(lj, "name", "Base Layer");
        layer.defaultWeight = Number(lj, "weight", c.layers.empty() ? 1.0f : 0.0f, 0, 1);
        if (c.layers.empty()) layer.defaultWeight = 1;  // the base layer always counts fully
        List(lj, "states", [&](const Json& sj) { layer.states.push_back(State(sj, layer, c)); });
        // Transitions after all states exist, so they may point forwards.
        size_t si = 0;
        // The first pass added one state per element or threw, so si keeps element and state in
        // step. No state is added here, which keeps the reference st valid.
        List(lj, "states", [&](const Json& sj) {
            auto& st = layer.states[si++];
            List(sj, "transitions", [&](const Json& tj) { st.transitions.push_back(Transition(tj, layer, c)); });
        });
        List(lj, "anyStateTransitions",
             [&](const Json& tj) { layer.anyStateTransitions.push_back(Transition(tj, layer, c)); });
        std::string def = Text(lj, "defaultState", "");
        // Without a name the first state is the default. A given name may be short or a full path.
        layer.defaultState = def.empty() ? 0 : layer.FindState(StringToHash(def));
        if (layer.defaultState < 0) Fail("defaultState", fmt::format("no state \"{}\"", def));
        return layer;
    }

    // Builds one state but leaves its transitions to Layer. Parameter names become indexes here,
    // so an unknown one is refused at load time, not during play.
    AnimatorState State(const Json& sj, const AnimatorControllerLayer& layer, const RuntimeAnimatorController& c) const {
        AnimatorState s;
        s.name = Text(sj, "name", "");
        if (s.name.empty()) Fail("name", "a state needs a name");
        s.fullPath = layer.name + "." + s.name;
        s.nameHash = StringToHash(s.name);
        s.fullPathHash = StringToHash(s.fullPath);
        // FindState also matches full paths, so a short name equal to an earlier state's full path
        // is refused as well.
        if (layer.FindState(s.nameHash) >= 0) Fail("name", fmt::format("state \"{}\" given twice", s.name));
        s.tag = Text(sj, "tag", "");
        s.tagHash = StringToHash(s.tag);
        s.clip = Text(sj, "clip", s.name);
        s.length = Number(sj, "length", 1.0f, 0, 1e6);
        // Zero passes the range check and is replaced by one second, so a state's length is always
        // positive. Negative lengths are refused above.
        if (!(s.length > 0)) s.length = 1;
        s.speed = Number(sj, "speed", 1.0f, -1e3, 1e3);
        s.loop = Flag(sj, "loop", false);
        std::string sp = Text(sj, "speedParameter", "");
        if (!sp.empty()) {
            s.speedParameter = c.FindParameter(StringToHash(sp));
            if (s.speedParameter < 0) Fail("speedParameter", fmt::format("no parameter \"{}\"", sp));
        }
        if (const Json* a = Find(sj, "canvasGroupAlpha")) {
            if (!a->is_array() || a->size() != 2 || !(*a)[0].is_number() || !(*a)[1].is_number() ||
                !(std::fabs((*a)[0].get<double>()) <= 1e6 && std::fabs((*a)[1].get<double>()) <= 1e6))
                Fail("canvasGroupAlpha", "expected [from, to]");
            s.canvasGroupAlpha = std::make_pair((*a)[0].get<float>(), (*a)[1].get<float>());
        }
        if (const Json* po = Find(sj, "pose")) {
            if (!po->is_array()) Fail("pose", "expected a list of bone poses");
            // Walks the array by hand and puts the index into the key, so faults still read like
            // ".../pose/2/euler".
            for (size_t i = 0; i < po->size(); ++i) {
                const Json& e = (*po)[i];
                std::string key = "pose/" + std::to_string(i);
                if (!e.is_object() || !e.contains("bone") || !e["bone"].is_string()) Fail(key, "expected {\"bone\": name, ...}");
                AnimatorBonePose bp;
                bp.bone = e["bone"].get<std::string>();
                // A missing vector leaves `out` as it was: zero for euler, the pose's own default
                // for offset. A present one must have three numbers within 10000 of zero.
                auto vec = [&](const char* k, Vector3& out) {
                    if (!e.contains(k)) return;
                    const Json& v = e[k];
                    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number() ||
                        !(std::fabs(v[0].get<double>()) <= 1e4 && std::fabs(v[1].get<double>()) <= 1e4 && std::fabs(v[2].get<double>()) <= 1e4))
                        Fail(key + "/" + k, "expected [x, y, z]");
                    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
                };
                Vector3 euler{0, 0, 0};
                vec("euler", euler);
                vec("offset", bp.offset);
                bp.rotation = Quaternion::Euler(euler);
                if (e.contains("weight")) {
                    if (!e["weight"].is_string()) Fail(key + "/weight", "expected a parameter name");
                    bp.weightParameter = c.FindParameter(StringToHash(e["weight"].get<std::string>()));
                    // The index test comes first, so a missing parameter is never used to index
                    // the list.
                    if (bp.weightParameter < 0 || c.parameters[bp.weightParameter].type != AnimatorControllerParameterType::Float)
                        Fail(key + "/weight", "no float parameter \"" + e["weight"].get<std::string>() + "\"");
                }
                s.pose.push_back(std::move(bp));
            }
        }
        if (const Json* cv = Find(sj, "curves")) {
            if (!cv->is_object()) Fail("curves", "expected {\"parameter\": [[time, value], ...]}");
            // Here the object's keys are themselves parameter names, each driving one Float
            // parameter.
            for (auto it = cv->begin(); it != cv->end(); ++it) {
                std::string key = "curves/" + it.key();
                AnimatorCurve curve;
                curve.parameter = c.FindParameter(StringToHash(it.key()));
                if (curve.parameter < 0 || c.parameters[curve.parameter].type != AnimatorControllerParameterType::Float)
                    Fail(key, fmt::format("no float parameter \"{}\"", it.key()));
                if (!it->is_array() || it->empty()) Fail(key, "expected [[time, value], ...]");
                for (const Json& k : *it) {
                    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number() ||
                        !(std::fabs(k[0].get<double>()) <= 1e6 && std::fabs(k[1].get<double>()) <= 1e6))
                        Fail(key, "expected [time, value] keys");
                    float t = k[0].get<float>();
                    // Sample depends on this order. Equal times are allowed and make a step in the
                    // curve.
                    if (!curve.keys.empty() && t < curve.keys.back().first) Fail(key, "key times must not fall");
                    curve.keys.emplace_back(t, k[1].get<float>());
                }
                s.curves.push_back(std::move(curve));
            }
        }
        return s;
    }

    // Targets are looked up in the given layer alone, so a transition can't lead to another layer.
    AnimatorStateTransition Transition(const Json& tj, const AnimatorControllerLayer& layer,
                                       const RuntimeAnimatorController& c) {
        static const std::map<std::string, AnimatorConditionMode> modes{
            {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
            {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
            {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
        AnimatorStateTransition t;
        std::string to = Text(tj, "to", "");
        t.destination = layer.FindState(StringToHash(to));
        if (t.destination < 0) Fail("to", fmt::format("no state \"{}\"", to));
        t.hasExitTime = Flag(tj, "hasExitTime", false);
        t.exitTime = Number(tj, "exitTime", 1.0f, 0, 1e6);
        // A negative duration is accepted and becomes 0, unlike a negative exitTime, which is
        // refused.
        t.duration = std::max(0.0f, Number(tj, "duration", 0.25f, -1e6, 1e6));
        t.fixedDuration = Flag(tj, "fixedDuration", true);
        t.offset = Number(tj, "offset", 0.0f, -1e6, 1e6);
        List(tj, "conditions", [&](const Json& cj) {
            AnimatorCondition cond;
            std::string p = Text(cj, "parameter", "");
            cond.parameter = c.FindParameter(StringToHash(p));
            if (cond.parameter < 0) Fail("parameter", fmt::format("no parameter \"{}\"", p));
            auto m = modes.find(Text(cj, "mode", "If"));
            if (m == modes.end()) Fail("mode", "expected If, IfNot, Greater, Less, Equals or NotEqual");
            cond.mode = m->second;
            // Int parameters compare with the threshold as an int, so it must fit one.
            cond.threshold = Number(cj, "threshold", 0.0f, INT_MIN, INT_MAX);
            t.conditions.push_back(cond);
        });
        // Without conditions a transition can only leave at its exit time.
        if (t.conditions.empty()) t.hasExitTime = true;
        return t;
    }

    // Place of the element being read, such as "/layers/0/states/2"; empty at the top level, so a
    // root key reads as "/name".
    std::string where_;
};
}  // namespace

// Each call uses a fresh reader, so places start at the root. Only Malformed is caught; the
// half-built controller is freed as the exception unwinds.
std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorController::FromJson(const Json& j, const std::string& source) {
    try {
        return ControllerReader().Read(j, source);
    } catch (const Malformed& m) {
        Log::ErrorF("Animator controller {}: {}: {}; controller refused", source, m.where, m.what);
        return nullptr;
    }
}

// Looks in the registry before reading a file, so a registered name wins over a file with the same
// path. Repeated loads share one controller object.
std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorController::Load(const std::string& path) {
    auto& reg = Registry();
    if (auto it = reg.find(path); it != reg.end()) return it->second;
    // A resource path under the content root, like every other content file.
    std::string why;
    auto j = Resources::ReadJson(path, why);
    if (!j) {
        Log::ErrorF("Animator controller {}: {}; controller refused", path, why);
        // Failures are cached as well: later calls return null without reading the file or logging
        // again. A refused document is stored the same way below.
        reg[path] = nullptr;
        return nullptr;
    }
    auto c = FromJson(*j, path);
    reg[path] = c;
    return c;
}

// Replaces any entry with that name, including a cached failure. Animators already holding the old
// controller keep it.
void RuntimeAnimatorController::Register(const std::string& name, std::shared_ptr<RuntimeAnimatorController> c) {
    Registry()[name] = std::move(c);
}

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> base)
    : runtimeAnimatorController(std::move(base)) {
    if (runtimeAnimatorController) {
        name = runtimeAnimatorController->name + " (Override)";
        // A copy taken once at construction. Layers are not copied; they are reached through
        // source().
        parameters = runtimeAnimatorController->source()->parameters;
    }
}

// Override controllers can be stacked; the call passes down the chain to the one that owns the
// layers. Without a base this controller answers for itself.
const RuntimeAnimatorController* AnimatorOverrideController::source() const {
    return runtimeAnimatorController ? runtimeAnimatorController->source() : this;
}

// Overrides are keyed by the clip name the base reports, so in a stack an outer override must use
// the inner one's replacement name.
float AnimatorOverrideController::ClipLength(const AnimatorState& s) const {
    std::string base = runtimeAnimatorController ? runtimeAnimatorController->ClipName(s) : s.clip;
    // An override without a positive length keeps the base's length. If "Run" lasts 1 second, an
    // override of 0.6 gives 0.6 and one of 0 gives 1.
    if (auto it = overrides.find(base); it != overrides.end() && it->second.length > 0) return it->second.length;
    return runtimeAnimatorController ? runtimeAnimatorController->ClipLength(s) : s.length;
}

std::string AnimatorOverrideController::ClipName(const AnimatorState& s) const {
    std::string base = runtimeAnimatorController ? runtimeAnimatorController->ClipName(s) : s.clip;
    // The replacement name applies whatever the override's length, so a clip can be renamed while
    // keeping the base's timing.
    if (auto it = overrides.find(base); it != overrides.end()) return it->second.name;
    return base;
}

}  // namespace eng
