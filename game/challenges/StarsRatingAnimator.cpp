/*
 * Plays the star rating as one tween sequence that is built anew for each Play. Awake stores where
 * the stars rest, ResetInstant returns them there invisible, and Play queues a callback, a fade, a
 * move and a growth for each star. originalPositions_ runs parallel to stars, so a star added to
 * the list after Awake has no stored resting place.
 */
#include "game/challenges/StarsRatingAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

ENG_COMPONENT(StarsRatingAnimator, eng::Behaviour);

namespace tw = eng::tween;

void StarsRatingAnimator::Describe(eng::TypeBuilder<StarsRatingAnimator>& t) {
    t.Field("stars", &StarsRatingAnimator::stars)
        .Field("completedColor", &StarsRatingAnimator::completedColor)
        .Field("incompleteColor", &StarsRatingAnimator::incompleteColor)
        .Field("startScale", &StarsRatingAnimator::startScale)
        .Field("endScale", &StarsRatingAnimator::endScale)
        .Field("dropOffsetY", &StarsRatingAnimator::dropOffsetY)
        .Field("starAnimDuration", &StarsRatingAnimator::starAnimDuration)
        .Field("delayBetweenStars", &StarsRatingAnimator::delayBetweenStars)
        .Field("useUnscaledTime", &StarsRatingAnimator::useUnscaledTime);
}

namespace {
// The fade works on a canvas group, so a star without one gets it on first use.
eng::ui::CanvasGroup* Group(eng::ui::Image* i) {
    auto* g = i->gameObject()->GetComponent<eng::ui::CanvasGroup>();
    return g ? g : static_cast<eng::ui::CanvasGroup*>(i->gameObject()->AddComponent<eng::ui::CanvasGroup>());
}
}  // namespace

void StarsRatingAnimator::Awake() {
    originalPositions_.clear();
    // An empty slot still stores a position, which keeps the later indices matched to their stars.
    for (auto& s : stars) originalPositions_.push_back(s && s->rectTransform() ? s->rectTransform()->anchoredPosition : eng::Vector2{});
    ResetInstant();
}

void StarsRatingAnimator::OnEnable() { ResetInstant(); }

void StarsRatingAnimator::ResetInstant() {
    if (sequence_) sequence_->Kill();
    sequence_.reset();
    for (size_t i = 0; i < stars.size(); ++i) {
        eng::ui::Image* s = stars[i].get();
        if (!s) continue;
        Group(s)->alpha = 0;
        s->transform()->SetLocalScale({1, 1, 1});
        if (auto* r = s->rectTransform(); r && i < originalPositions_.size()) r->anchoredPosition = originalPositions_[i];
    }
}

// Deactivates the star objects, which ResetInstant does not reverse; the callback in Play switches
// them on again.
void StarsRatingAnimator::HideAll() {
    if (sequence_) sequence_->Kill();
    sequence_.reset();
    for (auto& s : stars)
        if (s) s->gameObject()->SetActive(false);
}

void StarsRatingAnimator::Play(int completedStars) {
    if (stars.empty()) return;
    const int lit = Lit(completedStars);
    ResetInstant();
    auto seq = tw::NewSequence();
    for (size_t i = 0; i < stars.size(); ++i) {
        eng::ui::Image* s = stars[i].get();
        if (!s) continue;
        // With three stars, Play(2) lights indices 0 and 1 and greys index 2.
        const bool on = static_cast<int>(i) < lit;
        eng::ui::RectTransform* r = s->rectTransform();
        const eng::Vector2 home = i < originalPositions_.size() ? originalPositions_[i] : eng::Vector2{};
        eng::Handle<eng::ui::Image> h = s;
        const eng::Color colour = on ? completedColor : incompleteColor;
        const float scale = startScale, drop = dropOffsetY;
        // The raised, enlarged start pose is applied only when the star's turn comes. The handle
        // check covers a star destroyed while the sequence was waiting.
        seq->AppendCallback([h, r, colour, scale, drop, home] {
            eng::ui::Image* img = h.get();
            if (!img) return;
            img->gameObject()->SetActive(true);
            img->color = colour;
            Group(img)->alpha = 0;
            img->transform()->SetLocalScale({scale, scale, scale});
            if (r) r->anchoredPosition = home + eng::Vector2{0, drop};
        });
        const float d = on ? starAnimDuration : 0.2f;
        const tw::Ease ease = on ? tw::Ease::OutBack : tw::Ease::OutCubic;
        // Read once, so that the fade, the move and the growth start at the same moment.
        const float at = seq->Duration();
        // By default a lit star is opaque after 0.35 * 0.35 = 0.1225 seconds, well before its drop
        // ends; an unlit one fades over its full 0.2 seconds.
        seq->Insert(at, tw::Fade(Group(s), 1, on ? d * 0.35f : d));
        if (r) {
            auto move = tw::AnchorPos(r, home, d);
            move->SetEase(ease);
            seq->Insert(at, move);
        }
        auto grow = tw::Scale(s->transform(), endScale, d);
        grow->SetEase(ease);
        seq->Insert(at, grow);
        seq->AppendInterval(delayBetweenStars);
    }
    seq->SetUpdate(useUnscaledTime).SetTarget(this);
    sequence_ = seq;
}
