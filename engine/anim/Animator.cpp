/*
 * Runs state machines that turn parameters and clip times into poses, parameter curves and a
 * canvas fade. Enabling an animator puts it in a shared system, which in the animation phase
 * advances its layers, tests transitions, applies curves and the fade, and then clears the IK
 * goals for the frame. A layer holds a current state and, during a cross-fade, a next one, both
 * timed in clip lengths. Parameters are shared by the layers and reached by hash. Runtime layers
 * and parameters are parallel to the controller's own lists, so a controller must be set before
 * states can be played.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace eng {

template <> struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::array names{"Normal", "AnimatePhysics", "UnscaledTime"};
};

namespace {
// Evaluates every live animator in the animation phase, then opens their IK pass.
class AnimatorSystem : public EngineSystem {
public:
    std::vector<Handle<Animator>> animators;
    bool registered = false;
    void OnAnimate(float dt) override {
        std::erase_if(animators, [](const Handle<Animator>& h) { return !h.get(); });
        // The loop walks a copy, so an OnEnable that adds to `animators` meanwhile cannot
        // invalidate the iteration. Each handle is resolved again below because an animator can go
        // away after the list was pruned.
        auto list = animators;
        for (auto& h : list) {
            Animator* a = h.get();
            if (!a || !a->isActiveAndEnabled()) continue;
            // Normal and AnimatePhysics get the same frame delta here; UnscaledTime alone takes
            // the other clock.
            a->Evaluate(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : dt);
            a->BeginIKPass();
        }
    }
};
AnimatorSystem& Sys() {
    static AnimatorSystem s;
    // A static initialiser runs once, so the reset hook is registered once however often Sys() is
    // called. Clearing `registered` makes the next OnEnable hand the system to Runtime again.
    static bool reg = StaticReset::Register([] {
        s.animators.clear();
        s.registered = false;
    });
    (void)reg;
    return s;
}
const char* TypeName(AnimatorControllerParameterType t) {
    switch (t) {
    case AnimatorControllerParameterType::Float: return "Float";
    case AnimatorControllerParameterType::Int: return "Int";
    case AnimatorControllerParameterType::Bool: return "Bool";
    default: return "Trigger";
    }
}
}  // namespace

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("avatar", &Animator::avatar)
        .Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("updateMode", &Animator::updateMode);
    // Bound through one-string wrappers: Play is overloaded, and a member pointer would not carry
    // its default arguments.
    t.Method("Play", &Animator::PlayByName);
    t.Method("SetTrigger", &Animator::SetTriggerByName);
}
ENG_COMPONENT(Animator, eng::Behaviour);

void Animator::PlayByName(const std::string& s) { Play(s); }
void Animator::SetTriggerByName(const std::string& s) { SetTrigger(s); }

// The whole text is the key, remembered per animator. A bad call repeated every frame logs once,
// while another parameter or layer name still gets its own line.
void Animator::LogOnce(const std::string& line) const {
    if (std::find(logged_.begin(), logged_.end(), line) != logged_.end()) return;
    logged_.push_back(line);
    Log::Error(line, gameObject());
}

// An avatar or controller already set from code wins over the path stored in the field.
void Animator::Awake() {
    if (!avatar_ && !avatar.empty()) {
        avatar_ = Resources::Load<Avatar>(avatar);
        if (!avatar_) Log::WarningF("Animator on {}: no avatar \"{}\"; it is not humanoid", gameObject()->name(), avatar);
    }
    if (ctrl_ || controller.empty()) return;
    // Content names its controllers by their resource path under the content root.
    SetRuntimeAnimatorController(RuntimeAnimatorController::Load(controller));
}

// Disabling does not take an animator off the list; OnAnimate skips it instead. Enabling it again
// therefore has to look for its handle first, or it would be evaluated twice a frame.
void Animator::OnEnable() {
    auto& s = Sys();
    Handle<Animator> h(this);
    if (std::find(s.animators.begin(), s.animators.end(), h) == s.animators.end()) s.animators.push_back(h);
    if (!s.registered) {
        s.registered = true;
        Runtime::AddSystem(&s);
    }
}

// Playback starts afresh: old parameter values and state times are dropped even when the same
// controller is set again. The order of both lists must match the source, since indexes found
// there are used directly in `params_` and `layers_`. A null controller leaves both empty.
void Animator::SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c) {
    ctrl_ = std::move(c);
    layers_.clear();
    params_.clear();
    if (!ctrl_) return;
    const auto* src = ctrl_->source();
    // A trigger starts unset whatever its default says, so nothing fires on the first frame by
    // itself.
    for (const auto& p : src->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool && p.type != AnimatorControllerParameterType::Trigger});
    for (const auto& l : src->layers) {
        LayerState ls;
        // -1 marks a layer without states; evaluation, curves and pose sampling skip it.
        ls.current = l.states.empty() ? -1 : l.defaultState;
        ls.weight = l.defaultWeight;
        layers_.push_back(ls);
    }
}

std::string Animator::GetLayerName(int layer) const {
    return layer >= 0 && layer < layerCount() ? L(layer).name : std::string();
}
int Animator::GetLayerIndex(std::string_view name) const {
    for (int i = 0; i < layerCount(); ++i)
        if (L(i).name == name) return i;
    return -1;
}
float Animator::GetLayerWeight(int layer) const { return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0; }
void Animator::SetLayerWeight(int layer, float w) {
    if (layer >= 0 && layer < layerCount()) layers_[layer].weight = Mathf::Clamp01(w);
}

// Turns a hash into an index into `params_`, or -1 after logging the reason once. Setters then do
// nothing and getters return 0 or false. Types must match exactly, so SetFloat on an Int parameter
// is ignored.
int Animator::Param(int hash, std::string_view name, AnimatorControllerParameterType want) const {
    std::string label = name.empty() ? std::to_string(hash) : std::string(name);
    if (!ctrl_) {
        LogOnce("Animator on " + gameObject()->name() + " has no controller; parameter \"" + label + "\" ignored");
        return -1;
    }
    int i = ctrl_->source()->FindParameter(hash);
    if (i < 0) {
        LogOnce("Animator on " + gameObject()->name() + ": parameter \"" + label + "\" does not exist");
        return -1;
    }
    auto type = ctrl_->source()->parameters[i].type;
    // A Bool request also accepts a Trigger, as both live in `b`; a Trigger request does not
    // accept a Bool.
    bool ok = type == want || (want == AnimatorControllerParameterType::Bool && type == AnimatorControllerParameterType::Trigger);
    if (!ok) {
        LogOnce("Animator on " + gameObject()->name() + ": parameter \"" + label + "\" is a " + TypeName(type) + ", not a " +
                TypeName(want));
        return -1;
    }
    return i;
}

bool Animator::HasParameter(std::string_view name) const {
    return ctrl_ && ctrl_->source()->FindParameter(StringToHash(name)) >= 0;
}

void Animator::SetFloat(int hash, float v, std::string_view name) {
    if (int i = Param(hash, name, AnimatorControllerParameterType::Float); i >= 0) params_[i].f = v;
}
float Animator::GetFloat(int hash, std::string_view name) const {
    int i = Param(hash, name, AnimatorControllerParameterType::Float);
    return i >= 0 ? params_[i].f : 0;
}
void Animator::SetInteger(int hash, int v, std::string_view name) {
    if (int i = Param(hash, name, AnimatorControllerParameterType::Int); i >= 0) params_[i].i = v;
}
int Animator::GetInteger(int hash, std::string_view name) const {
    int i = Param(hash, name, AnimatorControllerParameterType::Int);
    return i >= 0 ? params_[i].i : 0;
}
void Animator::SetBool(int hash, bool v, std::string_view name) {
    if (int i = Param(hash, name, AnimatorControllerParameterType::Bool); i >= 0) params_[i].b = v;
}
bool Animator::GetBool(int hash, std::string_view name) const {
    int i = Param(hash, name, AnimatorControllerParameterType::Bool);
    return i >= 0 ? params_[i].b : false;
}
// A set trigger stays set across frames until a transition that tests it is taken, or until this
// is called with false.
void Animator::SetTriggerValue(int hash, bool v, std::string_view name) {
    if (int i = Param(hash, name, AnimatorControllerParameterType::Trigger); i >= 0) params_[i].b = v;
}

// A negative layer means the first layer, from 0 up, that has the state. An explicit layer is the
// only one searched, even if another has the state.
int Animator::ResolveLayer(int stateHash, int layer, std::string_view nameForLog) const {
    std::string label = nameForLog.empty() ? std::to_string(stateHash) : std::string(nameForLog);
    if (!ctrl_) {
        LogOnce("Animator on " + gameObject()->name() + " has no controller; state \"" + label + "\" not played");
        return -1;
    }
    if (layer >= layerCount()) {
        LogOnce("Animator on " + gameObject()->name() + ": layer " + std::to_string(layer) + " does not exist");
        return -1;
    }
    if (layer >= 0) {
        if (L(layer).FindState(stateHash) >= 0) return layer;
    } else {
        for (int i = 0; i < layerCount(); ++i)
            if (L(i).FindState(stateHash) >= 0) return i;
    }
    LogOnce("Animator on " + gameObject()->name() + ": state \"" + label + "\" could not be found");
    return -1;
}

bool Animator::HasState(int layer, int stateHash) const {
    return ctrl_ && layer >= 0 && layer < layerCount() && L(layer).FindState(stateHash) >= 0;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int li = ResolveLayer(StringToHash(state), layer, state);
    // The layer was resolved here with the name at hand, so a failure logs readable text; the
    // overload below would only know the hash.
    if (li >= 0) Play(StringToHash(state), li, normalizedTime);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    int li = ResolveLayer(stateHash, layer, {});
    if (li < 0) return;
    LayerState& ls = layers_[li];
    int idx = L(li).FindState(stateHash);
    // Compared with the current state, not the one being faded in. In a fade from A to B, playing
    // A drops the fade and keeps A's time, while playing B restarts B at 0.
    bool same = idx == ls.current;
    ls.inTransition = false;
    ls.next = -1;
    if (same && normalizedTime == kNoTime) return;  // already playing: keep its time
    ls.current = idx;
    ls.time = normalizedTime == kNoTime ? 0 : normalizedTime;
}

// `seconds` is real duration, `offset` a fraction of the destination clip. Zero or less switches
// at once, so a layer in transition has a duration above zero, which ApplyFade relies on when it
// divides. A call during a cross-fade replaces its destination and keeps the current state as the
// source.
void Animator::StartTransition(int li, int dest, float seconds, float offset) {
    LayerState& ls = layers_[li];
    if (seconds <= 0) {
        ls.current = dest;
        ls.time = offset;
        ls.inTransition = false;
        ls.next = -1;
        return;
    }
    ls.inTransition = true;
    ls.next = dest;
    ls.nextTime = offset;
    ls.transitionElapsed = 0;
    ls.transitionDuration = seconds;
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float fixedTimeOffset) {
    int li = ResolveLayer(StringToHash(state), layer, state);
    if (li < 0) return;
    int dest = L(li).FindState(StringToHash(state));
    float len = ctrl_->ClipLength(L(li).states[dest]);
    // The offset comes in seconds and is stored in clip lengths: 0.5 s into a 2 s clip is 0.25.
    StartTransition(li, dest, std::max(0.0f, seconds), fixedTimeOffset / len);
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTimeOffset) {
    int li = ResolveLayer(StringToHash(state), layer, state);
    if (li < 0) return;
    int dest = L(li).FindState(StringToHash(state));
    const LayerState& ls = layers_[li];
    // The duration is a fraction of the state being left, not the one entered: 0.25 from a 2 s
    // clip fades for 0.5 s. Without a current state the length counts as 1 s.
    float curLen = ls.current >= 0 ? ctrl_->ClipLength(L(li).states[ls.current]) : 1;
    StartTransition(li, dest, std::max(0.0f, normalizedDuration) * curLen,
                    normalizedTimeOffset == kNoTime ? 0 : normalizedTimeOffset);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].inTransition;
}

// The multiplier is read from `f`, so it needs a Float parameter. An index out of range, such as
// -1 for none, multiplies by 1.
float Animator::StateSpeed(const AnimatorState& s) const {
    float mul = s.speedParameter >= 0 && s.speedParameter < static_cast<int>(params_.size()) ? params_[s.speedParameter].f : 1;
    return s.speed * mul;
}

AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
    AnimatorStateInfo info;
    if (state < 0) return info;
    const AnimatorState& s = L(layer).states[state];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.tagHash = s.tagHash;
    // The time is not wrapped: 2.5 means halfway through the third loop.
    info.normalizedTime = time;
    info.length = ctrl_->ClipLength(s);
    // This is the state's own speed, without the parameter multiplier that StateSpeed applies.
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!ctrl_ || layer < 0 || layer >= layerCount()) {
        LogOnce("Animator on " + gameObject()->name() + ": no layer " + std::to_string(layer));
        return {};
    }
    return Info(layer, layers_[layer].current, layers_[layer].time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    // Unlike the current state query this stays silent, since having no next state is the normal
    // case outside a cross-fade.
    if (!ctrl_ || layer < 0 || layer >= layerCount() || !layers_[layer].inTransition) return {};
    return Info(layer, layers_[layer].next, layers_[layer].nextTime);
}

// All conditions must hold, and an empty list holds. Parameter indexes are used unchecked, so they
// must fit the controller that filled `params_`.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    const auto& ps = ctrl_->source()->parameters;
    for (const auto& c : t.conditions) {
        const ParamValue& v = params_[c.parameter];
        bool isInt = ps[c.parameter].type == AnimatorControllerParameterType::Int;
        float x = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If: ok = v.b; break;
        case AnimatorConditionMode::IfNot: ok = !v.b; break;
        case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
        case AnimatorConditionMode::Less: ok = x < c.threshold; break;
        // Int parameters compare as integers, with the threshold cut to a whole number: 2.9 equals
        // 2. Float parameters need an exact match.
        case AnimatorConditionMode::Equals: ok = isInt ? v.i == static_cast<int>(c.threshold) : x == c.threshold; break;
        case AnimatorConditionMode::NotEqual: ok = isInt ? v.i != static_cast<int>(c.threshold) : x != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Called for the transition that is taken, so a trigger tested by a rejected one stays pending.
// Layers run in order and share parameters: a trigger used by layer 0 is already gone when layer 1
// tests it in the same frame.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
    const auto& ps = ctrl_->source()->parameters;
    for (const auto& c : t.conditions)
        if (ps[c.parameter].type == AnimatorControllerParameterType::Trigger) params_[c.parameter].b = false;
}

void Animator::Evaluate(float dt) {
    if (!ctrl_) return;
    dt *= speed;
    for (int li = 0; li < layerCount(); ++li) {
        LayerState& ls = layers_[li];
        const AnimatorControllerLayer& layer = L(li);
        if (ls.current < 0) continue;
        const AnimatorState& cur = layer.states[ls.current];
        float prev = ls.time;
        // Time advances in clip lengths: 0.1 s at speed 1 in a 2 s clip adds 0.05.
        ls.time += dt * StateSpeed(cur) / ctrl_->ClipLength(cur);
        if (ls.inTransition) {
            const AnimatorState& nx = layer.states[ls.next];
            ls.nextTime += dt * StateSpeed(nx) / ctrl_->ClipLength(nx);
            // Elapsed time follows the animator's speed but not the states' speeds, so a speed of
            // 0 freezes a fade too.
            ls.transitionElapsed += dt;
            if (ls.transitionElapsed >= ls.transitionDuration) {
                ls.current = ls.next;
                ls.time = ls.nextTime;
                ls.next = -1;
                ls.inTransition = false;
            }
            // This also holds for the frame in which the fade ends, so the new state's transitions
            // are first tested one frame later. Triggers set during the fade wait until then.
            continue;  // a running transition is not interrupted
        }
        float now = ls.time;
        // For exit times below 1 the test is whether this step crossed the mark. With 0.75, going
        // from 1.7 to 1.8 gives floor(0.95) = 0 and floor(1.05) = 1, so it passes; going from 1.8
        // to 1.9 gives 1 and 1, so it does not. Conditions have to hold in that very frame.
        auto exitReached = [&](const AnimatorStateTransition& t) {
            if (!t.hasExitTime) return true;
            // From 1 up the mark is passed once and stays reached, so conditions may come true
            // later.
            if (t.exitTime >= 1) return now >= t.exitTime;
            // Below 1 the exit time comes round on every loop.
            return std::floor(prev - t.exitTime) < std::floor(now - t.exitTime) && now >= t.exitTime;
        };
        const AnimatorStateTransition* fire = nullptr;
        // These go before the state's own transitions, and the first match in list order wins.
        // Skipping the current state as destination keeps a condition that stays true from
        // restarting it again and again.
        for (const auto& t : layer.anyStateTransitions)
            if (t.destination != ls.current && exitReached(t) && ConditionsHold(t)) { fire = &t; break; }
        if (!fire)
            for (const auto& t : cur.transitions)
                if (exitReached(t) && ConditionsHold(t)) { fire = &t; break; }
        if (!fire) continue;
        ConsumeTriggers(*fire);
        float seconds = fire->fixedDuration ? fire->duration : fire->duration * ctrl_->ClipLength(cur);
        StartTransition(li, fire->destination, seconds, fire->offset);
    }
    // Curves are written after all layers have tested their conditions, so a condition on a
    // curve-driven parameter sees the value of the previous evaluation.
    ApplyCurves();
    ApplyFade();
}

// Layer 0 alone drives the alpha. States without an alpha range leave the CanvasGroup untouched,
// so other code can own it then.
void Animator::ApplyFade() {
    if (layers_.empty()) return;
    const LayerState& ls = layers_[0];
    if (ls.current < 0) return;
    auto alphaOf = [&](int state, float time, float& out) {
        const auto& s = L(0).states[state];
        if (!s.canvasGroupAlpha) return false;
        // A looping state at time 2.25 samples 0.25; one that does not loop stays at its end
        // value.
        float t = s.loop ? time - std::floor(time) : Mathf::Clamp01(time);
        out = Mathf::LerpUnclamped(s.canvasGroupAlpha->first, s.canvasGroupAlpha->second, t);
        return true;
    };
    float a = 0, b = 0;
    bool hasA = alphaOf(ls.current, ls.time, a);
    bool hasB = ls.inTransition && alphaOf(ls.next, ls.nextTime, b);
    if (!hasA && !hasB) return;
    auto* group = GetComponent<ui::CanvasGroup>();
    if (!group) return;
    if (hasA && hasB) group->alpha = Mathf::Lerp(a, b, ls.transitionElapsed / ls.transitionDuration);
    else if (hasB) group->alpha = Mathf::Lerp(group->alpha, b, ls.transitionElapsed / ls.transitionDuration);
    else group->alpha = a;
}

void Animator::SetAvatar(std::shared_ptr<Avatar> a) {
    avatar_ = std::move(a);
    // Cached bones were found by the old avatar's names and must be looked up again.
    bones_ = {};
}

// The first call for a role searches the hierarchy below the animator, itself included, for the
// avatar's bone name; later calls use the cached handle while it is alive. A missing bone costs a
// full walk on each call.
Transform* Animator::GetBoneTransform(HumanBodyBones role) const {
    int i = static_cast<int>(role);
    if (!isHuman() || i < 0 || i >= static_cast<int>(bones_.size())) return nullptr;
    if (Transform* t = bones_[i].get()) return t;
    // Not cached as missing: a bone that went away with a rebuilt model is looked up again.
    std::string name = avatar_->BoneName(role);
    std::vector<Transform*> stack{const_cast<Transform*>(transform())};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject()->name() == name) {
            bones_[i] = Handle<Transform>(t);
            return t;
        }
        // Pushed in reverse so that the first child is popped first. Among objects with the same
        // name, the first in depth-first order wins.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

Vector3 Animator::bodyPosition() const {
    Transform* hips = GetBoneTransform(HumanBodyBones::Hips);
    return (hips ? hips->position() : transform()->position()) + bodyOffset_;
}

void Animator::SetBodyPosition(const Vector3& p) {
    Transform* hips = GetBoneTransform(HumanBodyBones::Hips);
    bodyOffset_ = p - (hips ? hips->position() : transform()->position());
}

// Builds the pose of layer 0 with one entry per bone. Without a controller or a current state
// `out` comes back empty, never with old entries.
void Animator::SamplePose(std::vector<BonePose>& out) const {
    out.clear();
    if (!ctrl_ || layers_.empty()) return;
    const LayerState& ls = layers_[0];
    if (ls.current < 0) return;
    const AnimatorState& cur = L(0).states[ls.current];
    const AnimatorState* nx = ls.inTransition ? &L(0).states[ls.next] : nullptr;
    float blend = nx && ls.transitionDuration > 0 ? Mathf::Clamp01(ls.transitionElapsed / ls.transitionDuration) : 0;
    auto add = [&](const AnimatorState& s, float w) {
        if (w <= 0) return;
        for (const auto& p : s.pose) {
            float k = w * (p.weightParameter >= 0 ? Mathf::Clamp01(params_[p.weightParameter].f) : 1.0f);
            if (k <= 0) continue;
            // Weighting a rotation means going part of the way from identity: a 40 degree turn at
            // weight 0.5 becomes 20 degrees.
            Quaternion q = Quaternion::Slerp(Quaternion::identity, p.rotation, k);
            auto it = std::find_if(out.begin(), out.end(), [&](const BonePose& b) { return b.bone == p.bone; });
            if (it == out.end()) out.push_back({p.bone, q, p.offset * k});
            else {
                // A bone already listed gets the new rotation multiplied on the right, so the
                // order of the two add calls below matters.
                it->rotation = it->rotation * q;
                it->offset += p.offset * k;
            }
        }
    };
    // 0.1 s into a 0.4 s fade the blend is 0.25: the current state weighs 0.75 and the next 0.25.
    add(cur, 1 - blend);
    if (nx) add(*nx, blend);
}

// Values set by SetFloat on a curve-driven parameter are overwritten here. Layers write in order,
// so outside a cross-fade the last one to drive a parameter wins.
void Animator::ApplyCurves() {
    // A state's curves drive float parameters by its normalised time; in a cross-fade the two
    // states' values blend.
    for (int li = 0; li < layerCount(); ++li) {
        const LayerState& ls = layers_[li];
        if (ls.current < 0) continue;
        const AnimatorState& cur = L(li).states[ls.current];
        const AnimatorState* nx = ls.inTransition ? &L(li).states[ls.next] : nullptr;
        if (cur.curves.empty() && (!nx || nx->curves.empty())) continue;
        float blend = nx && ls.transitionDuration > 0 ? Mathf::Clamp01(ls.transitionElapsed / ls.transitionDuration) : 0;
        auto local = [](const AnimatorState& s, float t) { return s.loop ? t - std::floor(t) : Mathf::Clamp01(t); };
        auto apply = [&](const AnimatorState& s, float t, const AnimatorState* other, float otherT, float w) {
            for (const auto& c : s.curves) {
                float v = c.Sample(local(s, t));
                if (other) {
                    if (const AnimatorCurve* oc = other->FindCurve(c.parameter)) v = Mathf::Lerp(v, oc->Sample(local(*other, otherT)), w);
                    else v = Mathf::Lerp(v, params_[c.parameter].f, w);
                }
                params_[c.parameter].f = v;
            }
        };
        apply(cur, ls.time, nx, ls.nextTime, blend);
        // Curves found in both states were blended above; these exist in the next state alone and
        // start from the parameter's present value.
        if (nx)
            for (const auto& c : nx->curves)
                if (!cur.FindCurve(c.parameter))
                    params_[c.parameter].f = Mathf::Lerp(params_[c.parameter].f, c.Sample(local(*nx, ls.nextTime)), blend);
    }
}

// Runs right after Evaluate, so goals must be set later in the frame than the animation phase or
// they are lost. Weights are zeroed, while goal positions and rotations keep their old values. A
// disabled animator is not reset.
void Animator::BeginIKPass() {
    // Goals hold only for the frame that sets them.
    for (auto& g : ik_) g.positionWeight = g.rotationWeight = 0;
    for (auto& h : hints_) h.positionWeight = 0;
    bodyOffset_ = Vector3::zero;
    lookAt_.weight = 0;
    ikFrame_ = Time::frameCount();
}

}  // namespace eng
