/*
 * Animates values over time: a tween turns its position into an eased fraction and writes the
 * value through Apply. The factory functions create a tween and put it on the system's list, and
 * the system steps it in the animation phase until it completes or is killed. Step advances the
 * time and calls Goto, which works out the loop and calls Render. A Sequence has its own Render,
 * which places its children at their local times; they leave the system's list when added, so they
 * are not stepped twice.
 */
#include "kits/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng::tween {

namespace {
// Runs the top-level tweens in the animation phase, each in its own time.
class TweenSystem : public EngineSystem {
public:
    std::vector<TweenPtr> tweens;
    bool registered = false;
    void OnAnimate(float dt) override {
        // Iterates over a copy, since setters and callbacks may start or kill tweens and so change
        // the member list. The copy also keeps a tween alive during its own step. A tween started
        // here first runs in the next pass.
        auto list = tweens;
        for (auto& t : list) {
            if (!t->IsActive()) continue;
            // With the target destroyed the tween ends without writing its end value or calling
            // onComplete.
            if (t->targetGone()) {
                t->Kill(false);
                continue;
            }
            t->Step(t->realTime() ? Time::unscaledDeltaTime() : dt);
        }
        std::erase_if(tweens, [](const TweenPtr& t) { return !t->IsActive(); });
    }
};
TweenSystem& Sys() {
    static TweenSystem s;
    // Clearing the flag along with the list makes the next Track add the system to the runtime
    // again.
    static bool reg = StaticReset::Register([] {
        s.tweens.clear();
        s.registered = false;
    });
    (void)reg;
    return s;
}
void Track(const TweenPtr& t) {
    auto& s = Sys();
    if (!s.registered) {
        s.registered = true;
        Runtime::AddSystem(&s);
    }
    s.tweens.push_back(t);
}
void Untrack(const Tween* t) {
    std::erase_if(Sys().tweens, [t](const TweenPtr& p) { return p.get() == t; });
}
constexpr float kPi = 3.14159265358979f;
}  // namespace

float Evaluate(Ease e, float t) {
    t = Mathf::Clamp01(t);
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // Both halves give 0.5 at the middle, so the curve has no jump there.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    // Goes past 1 before settling: at 0.5 it gives 1 - 2.70158 / 8 + 1.70158 / 4, about 1.088. The
    // Apply methods therefore interpolate without clamping.
    case Ease::OutBack: {
        const float c1 = 1.70158f, c3 = c1 + 1;
        return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    }
    return t;
}

Tween& Tween::SetEase(Ease e) {
    ease_ = e;
    // Eased prefers a curve, so an old one has to go for the named ease to take effect.
    curve_.reset();
    return *this;
}
Tween& Tween::SetEase(const AnimationCurve& c) {
    curve_ = c;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count is stored as -1, endless; 0 becomes 1, so the tween plays at least once.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = type;
    return *this;
}
Tween& Tween::SetDelay(float s) {
    delay_ = std::max(0.0f, s);
    return *this;
}
Tween& Tween::SetUpdate(bool realTime) {
    realTime_ = realTime;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::SetTarget(const Object* t) {
    target_ = Handle<Object>(t);
    // Kept beside the handle, to tell a tween that was given no target from one whose target has
    // been destroyed.
    hasTarget_ = t != nullptr;
    return *this;
}

// The delay counts once, not per loop: delay 1, duration 2 and three loops make 7.
float Tween::FullDuration() const {
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return delay_ + duration_ * loops_;
}

// position_ leaves out the delay, so a position of 5 with duration 2 means 2 completed loops. A
// zero duration cannot be divided by and counts its loops only once complete.
int Tween::CompletedLoops() const {
    if (duration_ <= 0) return complete_ ? loops_ : 0;
    int n = static_cast<int>(position_ / duration_);
    return loops_ < 0 ? n : std::min(n, loops_);
}

float Tween::Eased(float t) const {
    if (curve_) {
        // Stretches the fraction over the curve's own time: with the last key at 2, half way reads
        // the curve at 1. A curve without keys, or ending at 0, is read over 0..1.
        float last = curve_->keys.empty() ? 1 : curve_->keys.back().time;
        return curve_->Evaluate(t * (last > 0 ? last : 1));
    }
    return Evaluate(ease_, t);
}

void Tween::Render(float t, float, int loop) {
    float f = duration_ > 0 ? t / duration_ : 1;
    // Odd yoyo loops run backwards: a fraction of 0.25 becomes 0.75. The flip comes before the
    // easing, so the way back retraces the way out.
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) f = 1 - f;
    Apply(Eased(f));
}

void Tween::Goto(float t) {
    if (targetGone()) return;
    // The start value is taken at the first render, not at creation, so a tween that waits begins
    // from whatever the value is by then.
    if (!started_) {
        started_ = true;
        OnStart();
    }
    int loop = 0;
    float local = t;
    if (duration_ > 0) {
        loop = static_cast<int>(std::floor(t / duration_));
        local = t - loop * duration_;
        // The exact end would fall into a loop past the last one. With duration 2 and three loops,
        // t = 6 gives loop 3 at 0, which becomes loop 2 at 2, the end of the last loop.
        if (loops_ >= 0 && loop >= loops_) {
            loop = loops_ - 1;
            local = duration_;
        }
    } else {
        local = 0;
    }
    if (loop != lastLoop_) {
        // Close the loop that was playing before starting the next one.
        if (lastLoop_ >= 0 && loop > lastLoop_) Render(duration_, lastLocal_, lastLoop_);
        // Below any valid time, so that a sequence callback at 0 counts as crossed when the loop
        // begins.
        lastLocal_ = -1;
        lastLoop_ = loop;
    }
    Render(local, lastLocal_, loop);
    lastLocal_ = local;
}

// The flags are set before the callback, so a Kill from inside it returns at once. The function is
// copied because the callback may replace onComplete_ while it runs.
void Tween::Finish() {
    complete_ = true;
    active_ = false;
    if (onComplete_) {
        auto fn = onComplete_;
        fn();
    }
}

bool Tween::Step(float dt) {
    if (!active_ || !playing_ || complete_) return complete_;
    if (delayElapsed_ < delay_) {
        delayElapsed_ += dt;
        if (delayElapsed_ < delay_) return false;
        // Time left over from the delay goes into the motion: with a delay of 1, 0.9 elapsed and a
        // dt of 0.3, the tween moves by 0.2.
        dt = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
    }
    position_ += dt;
    // A finite tween of zero duration has a total of 0 and completes on its first step after the
    // delay.
    float total = loops_ < 0 ? std::numeric_limits<float>::infinity() : duration_ * loops_;
    if (position_ >= total) {
        position_ = total;
        Goto(total);
        Finish();
        return true;
    }
    Goto(position_);
    return false;
}

// Jumping to the end needs a finite loop count and a living target; otherwise the tween stops
// where it is, without onComplete.
void Tween::Kill(bool complete) {
    if (!active_) return;
    if (complete && loops_ >= 0 && !targetGone()) {
        position_ = duration_ * loops_;
        Goto(position_);
        Finish();
    }
    active_ = false;
    // Comes last because the list may hold the last reference to this tween.
    Untrack(this);
}

void Tween::Complete() {
    // An endless tween has no end to jump to and keeps running.
    if (loops_ >= 0) Kill(true);
}

Sequence& Sequence::Append(const TweenPtr& t) {
    Add(duration_, t);
    return *this;
}
Sequence& Sequence::Join(const TweenPtr& t) {
    // Starts together with the child added last. After appending A of 2 s and then B, a joined C
    // starts at 2, like B. Intervals and callbacks do not move this point.
    Add(lastStart_, t);
    return *this;
}
Sequence& Sequence::Insert(float time, const TweenPtr& t) {
    Add(std::max(0.0f, time), t);
    return *this;
}
void Sequence::Add(float start, const TweenPtr& t) {
    if (!t || t.get() == this) return;
    Untrack(t.get());  // the sequence drives it from now on
    t->inSequence_ = true;
    lastStart_ = start;
    // The length is read now, so a delay or loop count set on the child afterwards does not
    // lengthen the sequence.
    float full = t->FullDuration();
    if (!std::isfinite(full)) full = t->delay_ + t->duration_;  // endless loops play once inside
    if (t->loops_ < 0) t->loops_ = 1;
    items_.push_back({start, t, {}});
    // A child that ends early does not shorten the sequence: start 2 and length 1 leave a duration
    // of 5 as it is.
    duration_ = std::max(duration_, start + full);
}
Sequence& Sequence::AppendInterval(float s) {
    duration_ += std::max(0.0f, s);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) { return InsertCallback(duration_, std::move(fn)); }
Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
    items_.push_back({std::max(0.0f, time), nullptr, std::move(fn)});
    duration_ = std::max(duration_, time);
    return *this;
}

// Runs the items in the order they were added, not by time. A callback fires when the step from
// prev to t crosses its time; a child tween is sent straight to its local time.
void Sequence::Render(float t, float prev, int loop) {
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) {
        t = duration_ - t;
        // Mirrors prev along with t. A loop not yet rendered gets a prev just past the end: with
        // duration 4 it is 5, so a callback at 4 fires as the way back begins.
        prev = prev < 0 ? duration_ + 1 : duration_ - prev;
    }
    bool forward = t >= prev;
    auto items = items_;  // callbacks may add to the sequence
    for (auto& it : items) {
        if (it.callback) {
            // Leaves out prev and includes t, so a callback on a frame boundary fires once: the
            // step from 0.9 to 1.0 crosses one at 1.0, and the step from 1.0 to 1.1 does not.
            bool crossed = forward ? (prev < it.start && it.start <= t) : (t <= it.start && it.start < prev);
            if (crossed) it.callback();
            continue;
        }
        Tween* c = it.tween.get();
        if (!c->active_) continue;
        float local = t - it.start;
        // Keeps a child from taking its start value before its turn. One already started is still
        // sent back to 0 when time runs back past its start.
        if (local < 0 && !c->started_) continue;
        float childTotal = c->duration_ * c->loops_;
        // Goto knows nothing of the delay, so it is taken off here: a child at 2 with delay 0.5
        // stands at 0.5 when the sequence is at 3.
        c->Goto(Mathf::Clamp(local - c->delay_, 0.0f, childTotal));
        c->position_ = Mathf::Clamp(local - c->delay_, 0.0f, childTotal);
        if (local - c->delay_ >= childTotal && !c->complete_) {
            // Finish is not used, as it would make the child inactive and later loops would skip
            // it. The flag keeps onComplete from repeating while time stays past the child's end;
            // going back before the end clears it, so the next loop can call it again.
            c->complete_ = true;
            if (c->onComplete_) c->onComplete_();
        } else if (local - c->delay_ < childTotal) {
            c->complete_ = false;
        }
    }
}

namespace {
template <typename T>
class ValueTween : public Tween {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end, float d)
        : Tween(d), get_(std::move(get)), set_(std::move(set)), end_(end) {}

protected:
    void OnStart() override { start_ = get_(); }
    void Apply(float e) override {
        // Integers are rounded, not cut off: from 0 to 10 at 0.26 the value is 2.6 and 3 is set.
        if constexpr (std::is_same_v<T, int>) set_(static_cast<int>(std::lround(Mathf::LerpUnclamped(float(start_), float(end_), e))));
        else if constexpr (std::is_same_v<T, float>) set_(Mathf::LerpUnclamped(start_, end_, e));
        else set_(start_ + (end_ - start_) * e);
    }
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{}, end_{};
};

class RotateTween : public Tween {
public:
    RotateTween(Transform* t, Vector3 end, float d, RotateMode m, bool local) : Tween(d), t_(t), end_(end), mode_(m), local_(local) {}

protected:
    void OnStart() override {
        from_ = local_ ? t_->localEulerAngles() : t_->eulerAngles();
        to_ = end_;
        // Takes the short way round on each axis: from 350 to 10 the difference is 20, so the
        // tween runs to 370 instead of back through 180.
        if (mode_ == RotateMode::Fast)
            for (int i = 0; i < 3; ++i) to_[i] = from_[i] + Mathf::DeltaAngle(from_[i], end_[i]);
    }
    void Apply(float e) override {
        Quaternion q = Quaternion::Euler(Vector3::LerpUnclamped(from_, to_, e));
        if (local_) t_->SetLocalRotation(q);
        else t_->SetRotation(q);
    }
    Transform* t_;
    Vector3 end_, from_, to_;
    RotateMode mode_;
    bool local_;
};

class PunchTween : public Tween {
public:
    PunchTween(Transform* t, Vector3 punch, float d, int vibrato, float elasticity)
        : Tween(d), t_(t), punch_(punch), vibrato_(std::max(1, vibrato)), elasticity_(Mathf::Clamp01(elasticity)) {
        // The swing shapes itself in Apply, so the fraction should arrive unbent.
        ease_ = Ease::Linear;
    }

protected:
    void OnStart() override { start_ = t_->localScale(); }
    void Apply(float e) override {
        // Makes vibrato_ half waves that fade out with 1 - e, the negative ones weakened by
        // elasticity_. With 2 half waves and elasticity 0.5, e = 0.75 gives -1 x 0.5 x 0.25, so
        // -0.125 of the punch.
        float s = std::sin(e * kPi * vibrato_);
        if (s < 0) s *= elasticity_;
        t_->SetLocalScale(e >= 1 ? start_ : start_ + punch_ * (s * (1 - e)));
    }
    Transform* t_;
    Vector3 punch_, start_;
    int vibrato_;
    float elasticity_;
};

template <typename T>
TweenPtr Make(std::function<T()> get, std::function<void(T)> set, T end, float d, const Object* target) {
    auto t = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, d);
    // The shorthand functions below capture raw pointers; the target is what lets the system stop
    // the tween once the object is destroyed. Tweens from To start without one, so Kill by target
    // misses them until SetTarget is called.
    if (target) t->SetTarget(target);
    Track(t);
    return t;
}
}  // namespace

TweenPtr To(std::function<float()> g, std::function<void(float)> s, float end, float d) { return Make<float>(g, s, end, d, nullptr); }
TweenPtr To(std::function<int()> g, std::function<void(int)> s, int end, float d) { return Make<int>(g, s, end, d, nullptr); }
TweenPtr To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float d) {
    return Make<Vector3>(g, s, end, d, nullptr);
}
TweenPtr To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) { return Make<Color>(g, s, end, d, nullptr); }

TweenPtr Move(Transform* t, Vector3 end, float d) {
    return Make<Vector3>([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, end, d, t);
}
TweenPtr LocalMove(Transform* t, Vector3 end, float d) {
    return Make<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, end, d, t);
}
TweenPtr AnchorPos(ui::RectTransform* rt, Vector2 end, float d) {
    // Travels as a Vector3 with z held at 0 and is cut back to two numbers when written.
    return Make<Vector3>([rt] { return Vector3(rt->anchoredPosition.x, rt->anchoredPosition.y, 0); },
                         [rt](Vector3 v) { rt->anchoredPosition = {v.x, v.y}; }, Vector3(end.x, end.y, 0), d, rt);
}
TweenPtr Scale(Transform* t, Vector3 end, float d) {
    return Make<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end, d, t);
}
TweenPtr Scale(Transform* t, float end, float d) { return Scale(t, Vector3(end, end, end), d); }
TweenPtr Rotate(Transform* t, Vector3 e, float d, RotateMode m) {
    auto tw = std::make_shared<RotateTween>(t, e, d, m, false);
    tw->SetTarget(t);
    Track(tw);
    return tw;
}
TweenPtr LocalRotate(Transform* t, Vector3 e, float d, RotateMode m) {
    auto tw = std::make_shared<RotateTween>(t, e, d, m, true);
    tw->SetTarget(t);
    Track(tw);
    return tw;
}
TweenPtr Fade(ui::CanvasGroup* g, float end, float d) {
    return Make<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, end, d, g);
}
TweenPtr Fade(ui::Graphic* g, float end, float d) {
    return Make<float>([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, end, d, g);
}
TweenPtr ColorTo(ui::Graphic* g, Color end, float d) {
    return Make<Color>([g] { return g->color; }, [g](Color c) { g->color = c; }, end, d, g);
}
TweenPtr PunchScale(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    auto tw = std::make_shared<PunchTween>(t, punch, d, vibrato, elasticity);
    tw->SetTarget(t);
    Track(tw);
    return tw;
}
std::shared_ptr<Sequence> NewSequence() {
    auto s = std::make_shared<Sequence>();
    // The system steps the sequence from its next pass on, so its children should be added before
    // then.
    Track(s);
    return s;
}

int Kill(const Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // Needs a copy, because Tween::Kill takes the tween off the list being walked. Children of a
    // sequence are not on that list, so their targets are not matched here.
    auto list = Sys().tweens;
    for (auto& t : list)
        if (t->IsActive() && t->target() == target) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

int KillAll(bool complete) {
    auto list = Sys().tweens;
    for (auto& t : list) t->Kill(complete);
    // Counts the list as it stood, including a tween that had already ended but was not yet swept
    // out.
    return static_cast<int>(list.size());
}

bool IsTweening(const Object* target) {
    // Looks at top-level tweens; a target moved only by a sequence's child gives false.
    for (auto& t : Sys().tweens)
        if (t->IsActive() && t->target() == target) return true;
    return false;
}

int TotalActive() {
    int n = 0;
    // A sequence counts as one, whatever it holds.
    for (auto& t : Sys().tweens) n += t->IsActive() ? 1 : 0;
    return n;
}

}  // namespace eng::tween
