#include "engine/anim/AnimatorController.h"

#include <array>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

int StringToHash(std::string_view name) {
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

int AnimatorControllerLayer::FindState(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPathHash == hash || states[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

int RuntimeAnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

namespace {
using Json = nlohmann::json;

std::map<std::string, std::shared_ptr<RuntimeAnimatorController>>& Registry() {
    static std::map<std::string, std::shared_ptr<RuntimeAnimatorController>> m;
    static bool reg = StaticReset::Register([] { m.clear(); });
    (void)reg;
    return m;
}

template <typename T>
T Get(const Json& j, const char* key, T fallback) {
    if (!j.is_object() || !j.contains(key)) return fallback;
    try {
        return j.at(key).get<T>();
    } catch (const std::exception&) {
        return fallback;
    }
}

bool ParseTransition(const Json& tj, const AnimatorControllerLayer& layer, const RuntimeAnimatorController& c,
                     const std::string& where, AnimatorStateTransition& t) {
    std::string to = Get<std::string>(tj, "to", "");
    t.destination = layer.FindState(StringToHash(to));
    if (t.destination < 0) {
        Log::ErrorF("Animator controller {}: {} goes to unknown state \"{}\"", c.name, where, to);
        return false;
    }
    t.hasExitTime = Get(tj, "hasExitTime", false);
    t.exitTime = Get(tj, "exitTime", 1.0f);
    t.duration = std::max(0.0f, Get(tj, "duration", 0.25f));
    t.fixedDuration = Get(tj, "fixedDuration", true);
    t.offset = Get(tj, "offset", 0.0f);
    static const std::map<std::string, AnimatorConditionMode> modes{
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
    if (tj.contains("conditions") && tj["conditions"].is_array()) {
        for (const auto& cj : tj["conditions"]) {
            AnimatorCondition cond;
            std::string p = Get<std::string>(cj, "parameter", "");
            cond.parameter = c.FindParameter(StringToHash(p));
            auto m = modes.find(Get<std::string>(cj, "mode", "If"));
            if (cond.parameter < 0 || m == modes.end()) {
                Log::ErrorF("Animator controller {}: {} has a bad condition on \"{}\"", c.name, where, p);
                return false;
            }
            cond.mode = m->second;
            cond.threshold = Get(cj, "threshold", 0.0f);
            t.conditions.push_back(cond);
        }
    }
    // Without conditions a transition can only leave at its exit time.
    if (t.conditions.empty()) t.hasExitTime = true;
    return true;
}
}  // namespace

std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorController::FromJson(const Json& j, const std::string& source) {
    if (!j.is_object()) {
        Log::ErrorF("Animator controller {}: expected an object", source);
        return nullptr;
    }
    auto c = std::make_shared<RuntimeAnimatorController>();
    c->name = Get<std::string>(j, "name", source);
    static const std::map<std::string, AnimatorControllerParameterType> types{
        {"Float", AnimatorControllerParameterType::Float},
        {"Int", AnimatorControllerParameterType::Int},
        {"Bool", AnimatorControllerParameterType::Bool},
        {"Trigger", AnimatorControllerParameterType::Trigger}};
    if (j.contains("parameters") && j["parameters"].is_array()) {
        for (const auto& pj : j["parameters"]) {
            AnimatorControllerParameter p;
            p.name = Get<std::string>(pj, "name", "");
            auto t = types.find(Get<std::string>(pj, "type", "Float"));
            if (p.name.empty() || t == types.end()) {
                Log::ErrorF("Animator controller {}: bad parameter \"{}\" skipped", c->name, p.name);
                continue;
            }
            p.type = t->second;
            p.nameHash = StringToHash(p.name);
            p.defaultFloat = Get(pj, "default", 0.0f);
            p.defaultInt = static_cast<int>(p.defaultFloat);
            p.defaultBool = pj.contains("default") && pj["default"].is_boolean() ? pj["default"].get<bool>() : p.defaultFloat != 0;
            c->parameters.push_back(p);
        }
    }
    if (j.contains("layers") && j["layers"].is_array()) {
        for (const auto& lj : j["layers"]) {
            AnimatorControllerLayer layer;
            layer.name = Get<std::string>(lj, "name", "Base Layer");
            layer.defaultWeight = Get(lj, "weight", c->layers.empty() ? 1.0f : 0.0f);
            if (c->layers.empty()) layer.defaultWeight = 1;  // the base layer always counts fully
            if (lj.contains("states") && lj["states"].is_array()) {
                for (const auto& sj : lj["states"]) {
                    AnimatorState s;
                    s.name = Get<std::string>(sj, "name", "");
                    if (s.name.empty()) {
                        Log::ErrorF("Animator controller {}: a state without a name skipped", c->name);
                        continue;
                    }
                    s.fullPath = layer.name + "." + s.name;
                    s.nameHash = StringToHash(s.name);
                    s.fullPathHash = StringToHash(s.fullPath);
                    s.tag = Get<std::string>(sj, "tag", "");
                    s.tagHash = StringToHash(s.tag);
                    s.clip = Get<std::string>(sj, "clip", s.name);
                    s.length = Get(sj, "length", 1.0f);
                    if (!(s.length > 0)) s.length = 1;
                    s.speed = Get(sj, "speed", 1.0f);
                    s.loop = Get(sj, "loop", false);
                    std::string sp = Get<std::string>(sj, "speedParameter", "");
                    if (!sp.empty()) {
                        s.speedParameter = c->FindParameter(StringToHash(sp));
                        if (s.speedParameter < 0)
                            Log::ErrorF("Animator controller {}: state {} uses unknown speed parameter \"{}\"", c->name, s.name, sp);
                    }
                    if (sj.contains("canvasGroupAlpha") && sj["canvasGroupAlpha"].is_array() && sj["canvasGroupAlpha"].size() == 2)
                        s.canvasGroupAlpha = std::make_pair(sj["canvasGroupAlpha"][0].get<float>(), sj["canvasGroupAlpha"][1].get<float>());
                    layer.states.push_back(std::move(s));
                }
            }
            // Transitions after all states exist, so they may point forwards.
            size_t si = 0;
            for (const auto& sj : lj.value("states", Json::array())) {
                if (Get<std::string>(sj, "name", "").empty()) continue;
                auto& st = layer.states[si++];
                for (const auto& tj : sj.value("transitions", Json::array())) {
                    AnimatorStateTransition t;
                    if (ParseTransition(tj, layer, *c, "a transition of " + st.name, t)) st.transitions.push_back(t);
                }
            }
            for (const auto& tj : lj.value("anyStateTransitions", Json::array())) {
                AnimatorStateTransition t;
                if (ParseTransition(tj, layer, *c, "an any-state transition", t)) layer.anyStateTransitions.push_back(t);
            }
            std::string def = Get<std::string>(lj, "defaultState", "");
            layer.defaultState = def.empty() ? 0 : layer.FindState(StringToHash(def));
            if (layer.defaultState < 0) {
                Log::ErrorF("Animator controller {}: unknown default state \"{}\"", c->name, def);
                layer.defaultState = 0;
            }
            c->layers.push_back(std::move(layer));
        }
    }
    return c;
}

std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorController::Load(const std::string& path) {
    auto& reg = Registry();
    if (auto it = reg.find(path); it != reg.end()) return it->second;
    std::ifstream in(path);
    if (!in) {
        Log::ErrorF("Animator controller \"{}\" not found", path);
        reg[path] = nullptr;
        return nullptr;
    }
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        Log::ErrorF("Animator controller {}: malformed JSON", path);
        reg[path] = nullptr;
        return nullptr;
    }
    auto c = FromJson(j, path);
    reg[path] = c;
    return c;
}

void RuntimeAnimatorController::Register(const std::string& name, std::shared_ptr<RuntimeAnimatorController> c) {
    Registry()[name] = std::move(c);
}

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> base)
    : runtimeAnimatorController(std::move(base)) {
    if (runtimeAnimatorController) {
        name = runtimeAnimatorController->name + " (Override)";
        parameters = runtimeAnimatorController->source()->parameters;
    }
}

const RuntimeAnimatorController* AnimatorOverrideController::source() const {
    return runtimeAnimatorController ? runtimeAnimatorController->source() : this;
}

float AnimatorOverrideController::ClipLength(const AnimatorState& s) const {
    std::string base = runtimeAnimatorController ? runtimeAnimatorController->ClipName(s) : s.clip;
    if (auto it = overrides.find(base); it != overrides.end() && it->second.length > 0) return it->second.length;
    return runtimeAnimatorController ? runtimeAnimatorController->ClipLength(s) : s.length;
}

std::string AnimatorOverrideController::ClipName(const AnimatorState& s) const {
    std::string base = runtimeAnimatorController ? runtimeAnimatorController->ClipName(s) : s.clip;
    if (auto it = overrides.find(base); it != overrides.end()) return it->second.name;
    return base;
}

}  // namespace eng
