#pragma once
// Tweening: values animated over time with eases, loops and sequences.
//
//   auto t = tween::Move(transform, {0, 2, 0}, 0.5f);          // starts on the next frame
//   t->SetEase(tween::Ease::OutBack).SetLoops(2, tween::LoopType::Yoyo).OnComplete([] { ... });
//   auto s = tween::NewSequence();
//   s->Append(tween::Scale(tr, 1.2f, 0.2f)).AppendInterval(1).AppendCallback(fn).Join(...);
//   s->SetUpdate(true);                                         // real time: runs at time scale 0
//   tween::Kill(transform);                                     // every tween of that target
//
// A tween captures its start value when it first runs. The default ease is OutQuad (Linear
// for sequences and punches). A tween with a target dies quietly, without completing, once the
// target is destroyed. Finished tweens are dropped; keep the pointer only to control one.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/math/AnimationCurve.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace eng {
class Transform;
namespace ui {
class RectTransform;
class CanvasGroup;
class Graphic;
}  // namespace ui
}  // namespace eng

namespace eng::tween {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart, OutQuart, InOutQuart, InOutSine, OutBack };
enum class LoopType { Restart, Yoyo };
/// Fast turns the shortest way; FastBeyond360 goes through every degree asked (full turns).
enum class RotateMode { Fast, FastBeyond360 };

/// The ease at t in 0..1 (0 -> 0, 1 -> 1; OutBack overshoots in between).
float Evaluate(Ease e, float t);

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    Tween& SetEase(Ease e);
    /// An authored curve over 0..1 of time (the curve's last key time counts as 1).
    Tween& SetEase(const AnimationCurve& curve);
    /// loops -1 repeats forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    /// true: unscaled (real) time, unaffected by the time scale.
    Tween& SetUpdate(bool realTime);
    Tween& OnComplete(std::function<void()> fn);
    /// Links the tween's life to an object (done by the shortcuts).
    Tween& SetTarget(const Object* target);

    /// Stops the tween; with complete, it first jumps to its end and calls OnComplete.
    void Kill(bool complete = false);
    /// Jumps to the end and completes (not for infinite loops).
    void Complete();
    void Pause() { playing_ = false; }
    void Play() { playing_ = true; }

    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && playing_; }
    bool IsComplete() const { return complete_; }
    /// One loop, without the delay.
    float Duration() const { return duration_; }
    /// Delay plus all loops; infinite for endless loops.
    float FullDuration() const;
    /// Seconds played, loops included, delay excluded.
    float Elapsed() const { return position_; }
    int CompletedLoops() const;
    const Object* target() const { return hasTarget_ ? target_.get() : nullptr; }

    /// Advances by dt; true once complete. The tween system calls it.
    bool Step(float dt);
    bool realTime() const { return realTime_; }
    bool targetGone() const { return hasTarget_ && !target_.get(); }

protected:
    explicit Tween(float duration) : duration_(duration > 0 ? duration : 0) {}
    /// Captures start values (first time the tween runs).
    virtual void OnStart() {}
    /// Sets the value for eased progress e.
    virtual void Apply(float e) {}
    /// Shows local time t of the current loop (prev: the last time shown in this loop, -1 at its start).
    virtual void Render(float t, float prev, int loop);
    float Eased(float t) const;
    /// Shows playing time t (delay excluded), loops resolved.
    void Goto(float t);
    void Finish();

    friend class Sequence;
    float duration_ = 0, delay_ = 0, delayElapsed_ = 0, position_ = 0;
    Ease ease_ = Ease::OutQuad;
    std::optional<AnimationCurve> curve_;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool realTime_ = false;
    std::function<void()> onComplete_;
    Handle<Object> target_;
    bool hasTarget_ = false;
    bool started_ = false, active_ = true, playing_ = true, complete_ = false, inSequence_ = false;
    int lastLoop_ = -1;
    float lastLocal_ = -1;
};

using TweenPtr = std::shared_ptr<Tween>;

class Sequence : public Tween {
public:
    Sequence() : Tween(0) { ease_ = Ease::Linear; }
    /// Adds at the end.
    Sequence& Append(const TweenPtr& t);
    /// Adds at the start of the last appended tween.
    Sequence& Join(const TweenPtr& t);
    /// Adds at a time from the sequence's start.
    Sequence& Insert(float time, const TweenPtr& t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float time, std::function<void()> fn);

protected:
    void Render(float t, float prev, int loop) override;

private:
    struct Item {
        float start = 0;
        TweenPtr tween;
        std::function<void()> callback;
    };
    void Add(float start, const TweenPtr& t);
    std::vector<Item> items_;
    float lastStart_ = 0;
};

// Shortcuts: each targets the object it animates.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
TweenPtr To(std::function<int()> get, std::function<void(int)> set, int end, float duration);
TweenPtr To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
TweenPtr To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
TweenPtr Move(Transform* t, Vector3 end, float duration);
TweenPtr LocalMove(Transform* t, Vector3 end, float duration);
TweenPtr AnchorPos(ui::RectTransform* rt, Vector2 end, float duration);
TweenPtr Scale(Transform* t, Vector3 end, float duration);
TweenPtr Scale(Transform* t, float end, float duration);
TweenPtr Rotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr LocalRotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr Fade(ui::CanvasGroup* g, float endAlpha, float duration);
/// Image or text alpha.
TweenPtr Fade(ui::Graphic* g, float endAlpha, float duration);
TweenPtr ColorTo(ui::Graphic* g, Color end, float duration);
/// Shakes the scale by `punch` and settles back: vibrato swings, elasticity 0..1 of the back swing.
TweenPtr PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
std::shared_ptr<Sequence> NewSequence();

/// Kills every tween of the target; returns how many.
int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object* target);
/// Live top-level tweens.
int TotalActive();

}  // namespace eng::tween
