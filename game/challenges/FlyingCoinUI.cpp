/*
 * Flies one coin icon along a curved path and then deactivates it, which marks it as free for the
 * pool that owns it. Play builds a single tween sequence of delay, reveal, movement, shrinking and
 * fading, and keeps it in flight_. Starting another flight or calling Stop kills that sequence,
 * and its completion callback is then not called.
 */
#include "game/challenges/FlyingCoinUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Random.h"

ENG_COMPONENT(FlyingCoinUI, eng::Behaviour);

void FlyingCoinUI::Describe(eng::TypeBuilder<FlyingCoinUI>& t) { t.Field("canvasGroup", &FlyingCoinUI::canvasGroup); }

void FlyingCoinUI::Awake() {
    if (!canvasGroup) canvasGroup = gameObject()->GetComponent<eng::ui::CanvasGroup>();
}

namespace {
/// Centripetal-free uniform Catmull-Rom through three points, the ends doubled: u in 0..1.
eng::Vector3 Along(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c, float u) {
    // Gives the curve between p1 and p2, with p0 and p3 shaping the bend: i = 0 yields p1 and i =
    // 1 yields p2.
    auto segment = [](const eng::Vector3& p0, const eng::Vector3& p1, const eng::Vector3& p2, const eng::Vector3& p3, float i) {
        return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (i * i) +
                       (-1.0f * p0 + 3.0f * p1 - 3.0f * p2 + p3) * (i * i * i));
    };
    // Each half of u covers one segment, and both meet at b when u is 0.5. For example u = 0.25 is
    // i = 0.5 on the first segment, giving 0.5a + 0.5625b - 0.0625c.
    return u < 0.5f ? segment(a, a, b, c, u * 2) : segment(a, b, c, c, (u - 0.5f) * 2);
}
}  // namespace

void FlyingCoinUI::Stop() {
    if (flight_) flight_->Kill();
    flight_.reset();
    gameObject()->SetActive(false);
}

void FlyingCoinUI::Play(eng::Vector3 from, eng::Vector3 to, float delay, float duration,
                        std::function<void(FlyingCoinUI*)> onComplete) {
    if (flight_) flight_->Kill();  // the first flight's callback never comes
    gameObject()->SetActive(true);
    eng::Transform* t = transform();
    t->SetPosition(from);
    t->SetLocalScale(eng::Vector3::one * eng::Random::Global().Range(0.75f, 1.05f));
    // The coin is active but invisible while it waits out its delay; the callback after the
    // interval reveals it.
    if (auto* g = canvasGroup.get()) g->alpha = 0;
    const float side = eng::Random::Global().Range(-80.0f, 80.0f), up = eng::Random::Global().Range(60.0f, 140.0f);
    // The random offset gives each coin its own arc: from (0, 0) to (400, 200) with side 20 and up
    // 100 the middle point is (220, 200).
    const eng::Vector3 mid = (from + to) * 0.5f + eng::Vector3{side, up, 0};
    const float startScale = t->localScale().x;
    eng::Handle<FlyingCoinUI> self = this;
    // The getter and setter share this value, and it lives on the heap because both run after Play
    // has returned.
    auto progress = std::make_shared<float>(0.0f);
    auto seq = eng::tween::NewSequence();
    seq->AppendInterval(delay);
    seq->AppendCallback([self] {
        if (FlyingCoinUI* c = self.get(); c && c->canvasGroup) c->canvasGroup->alpha = 1;
    });
    auto move = eng::tween::To([progress] { return *progress; },
                               [self, progress, from, mid, to, startScale](float u) {
                                   *progress = u;
                                   if (FlyingCoinUI* c = self.get()) c->transform()->SetPosition(Along(from, mid, to, u));
                               },
                               1.0f, duration);
    move->SetEase(eng::tween::Ease::InOutCubic);
    seq->Append(move);
    auto shrink = eng::tween::Scale(t, 0.45f, duration);
    // Joined to the movement, so the coin shrinks to a scale of 0.45 during the flight and not
    // after it.
    shrink->SetEase(eng::tween::Ease::InCubic);
    seq->Join(shrink);
    // The fade takes the last quarter and ends on landing: for a duration of 0.65 it starts 0.4875
    // s into the flight and lasts 0.1625 s.
    if (auto* g = canvasGroup.get())
        seq->Insert(delay + 0.75f * duration, eng::tween::Fade(g, 0, 0.25f * duration));
    seq->OnComplete([self, onComplete] {
        if (FlyingCoinUI* c = self.get()) {
            // Deactivated before the callback, so the coin already counts as free when the
            // callback receives it.
            c->gameObject()->SetActive(false);
            if (onComplete) onComplete(c);
        }
    });
    seq->SetUpdate(true).SetTarget(this);
    flight_ = seq;
}
