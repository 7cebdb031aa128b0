/*
 * Four independent UI behaviours that animate the intro: a banner crossing the screen, two bars
 * sliding off it, a digit countdown and a black fade. The first three build a tween sequence on
 * request, keep it in sequence_ and kill it before starting another or snapping to a state, so
 * that two timelines do not move the same objects. Awake puts the parts into their starting state.
 * Parts that are not assigned are skipped, and callbacks hold Handles, so they do nothing once
 * their object is gone.
 */
#include "game/challenges/ChallengeIntroParts.h"

#include <algorithm>

#include "game/garage/LocalizationManager.h"

ENG_COMPONENT(MissionIntroPanel, eng::Behaviour);
ENG_COMPONENT(CinematicBarsAnimator, eng::Behaviour);
ENG_COMPONENT(CountdownAnimator, eng::Behaviour);
ENG_COMPONENT(UIFade, eng::Behaviour);

using eng::Vector2;
namespace tw = eng::tween;

namespace {
void Place(eng::ui::RectTransform* r, Vector2 p) {
    if (r) r->anchoredPosition = p;
}
// Returns the canvas group on the component's object and adds one when there is none, so a caller
// that passes a non-null component can use the result without a check. A null component gives
// null.
eng::ui::CanvasGroup* GroupOf(eng::Component* c) {
    if (!c) return nullptr;
    auto* g = c->gameObject()->GetComponent<eng::ui::CanvasGroup>();
    return g ? g : static_cast<eng::ui::CanvasGroup*>(c->gameObject()->AddComponent<eng::ui::CanvasGroup>());
}
}  // namespace

// --- banner

void MissionIntroPanel::Describe(eng::TypeBuilder<MissionIntroPanel>& t) {
    t.Field("panelRect", &MissionIntroPanel::panelRect)
        .Field("backgroundRect", &MissionIntroPanel::backgroundRect)
        .Field("canvasGroup", &MissionIntroPanel::canvasGroup)
        .Field("missionText", &MissionIntroPanel::missionText)
        .Field("leftPos", &MissionIntroPanel::leftPos)
        .Field("centerPos", &MissionIntroPanel::centerPos)
        .Field("rightPos", &MissionIntroPanel::rightPos)
        .Field("moveInTime", &MissionIntroPanel::moveInTime)
        .Field("centerHoldTime", &MissionIntroPanel::centerHoldTime)
        .Field("moveOutTime", &MissionIntroPanel::moveOutTime)
        .Field("horizontalPadding", &MissionIntroPanel::horizontalPadding)
        .Field("minBackgroundWidth", &MissionIntroPanel::minBackgroundWidth)
        .Field("maxBackgroundWidth", &MissionIntroPanel::maxBackgroundWidth)
        .Field("playOnStart", &MissionIntroPanel::playOnStart)
        .Field("startCode", &MissionIntroPanel::startCode)
        .Field("useUnscaledTime", &MissionIntroPanel::useUnscaledTime);
    t.Method("TestObjetivoCarrera", &MissionIntroPanel::TestObjetivoCarrera)
        .Method("TestObjetivoRadar", &MissionIntroPanel::TestObjetivoRadar)
        .Method("TestObjetivoParkour", &MissionIntroPanel::TestObjetivoParkour);
}

// Empty handles are filled from the panel's own object before HideInstant uses them; the banner
// then waits at leftPos, transparent and inactive.
void MissionIntroPanel::Awake() {
    if (!panelRect) panelRect = gameObject()->GetComponent<eng::ui::RectTransform>();
    if (!canvasGroup) canvasGroup = GroupOf(this);
    HideInstant();
}

void MissionIntroPanel::Start() {
    if (playOnStart) Play(startCode);
}

// An empty code leaves the banner as it is. Without a LocalizationManager the banner still plays,
// with an empty label.
void MissionIntroPanel::Play(const std::string& code) {
    if (code.empty()) return;
    LocalizationManager* loc = LocalizationManager::Instance.get();
    PlayWithText(loc ? loc->GetStringFromCode(code, "") : std::string());
}

void MissionIntroPanel::UpdateLayoutSize() {
    eng::ui::RichText* label = missionText.get();
    eng::ui::RectTransform* bg = backgroundRect.get();
    if (!label || !bg) return;
    // With the defaults a label 300 wide gives 420 and is raised to 500, 800 gives 920, and 1500
    // gives 1620 and is cut to 1400. std::clamp needs minBackgroundWidth to be no greater than
    // maxBackgroundWidth.
    bg->sizeDelta.x = std::clamp(label->preferredWidth() + horizontalPadding, minBackgroundWidth, maxBackgroundWidth);
}

// Restarts the banner from the left, even in the middle of an earlier run. With the default times
// it slides in during 0-1 s and is opaque by 0.5 s, holds until 3 s, then slides and fades out
// until 4 s. The text is set before UpdateLayoutSize because the background width is measured from
// it.
void MissionIntroPanel::PlayWithText(const std::string& text) {
    if (eng::ui::RichText* label = missionText.get()) label->text = text;
    UpdateLayoutSize();
    if (sequence_) sequence_->Kill();
    // HideInstant switches the object off at the end of a run, so it has to be switched on again
    // here.
    gameObject()->SetActive(true);
    eng::ui::RectTransform* r = panelRect.get();
    eng::ui::CanvasGroup* g = canvasGroup.get();
    Place(r, leftPos);
    if (g) g->alpha = 0;
    auto s = tw::NewSequence();
    // Without a rectangle an interval of the same length takes the place of the slide, so the hold
    // and the way out keep their timing.
    if (r) s->Append(tw::AnchorPos(r, centerPos, moveInTime)->SetEase(tw::Ease::OutCubic).shared_from_this());
    else s->AppendInterval(moveInTime);
    if (g) s->Join(tw::Fade(g, 1, moveInTime * 0.5f));
    s->AppendInterval(centerHoldTime);
    if (r) s->Append(tw::AnchorPos(r, rightPos, moveOutTime)->SetEase(tw::Ease::InCubic).shared_from_this());
    else s->AppendInterval(moveOutTime);
    if (g) s->Join(tw::Fade(g, 0, moveOutTime));
    // The callback goes through a Handle, not this, because the banner may be destroyed while the
    // sequence is still running.
    eng::Handle<MissionIntroPanel> self = this;
    s->OnComplete([self] {
        if (MissionIntroPanel* p = self.get()) p->HideInstant();
    });
    s->SetUpdate(useUnscaledTime).SetTarget(this);
    sequence_ = s;
}

// Ends a run at once and is also its normal ending, called from the completion callback. Dropping
// sequence_ leaves nothing for the next PlayWithText to kill.
void MissionIntroPanel::HideInstant() {
    if (sequence_) sequence_->Kill();
    sequence_.reset();
    Place(panelRect.get(), leftPos);
    if (auto* g = canvasGroup.get()) g->alpha = 0;
    gameObject()->SetActive(false);
}

// --- bars

void CinematicBarsAnimator::Describe(eng::TypeBuilder<CinematicBarsAnimator>& t) {
    t.Field("topBar", &CinematicBarsAnimator::topBar)
        .Field("bottomBar", &CinematicBarsAnimator::bottomBar)
        .Field("topVisiblePos", &CinematicBarsAnimator::topVisiblePos)
        .Field("topHiddenPos", &CinematicBarsAnimator::topHiddenPos)
        .Field("bottomVisiblePos", &CinematicBarsAnimator::bottomVisiblePos)
        .Field("bottomHiddenPos", &CinematicBarsAnimator::bottomHiddenPos)
        .Field("duration", &CinematicBarsAnimator::duration)
        .Field("useUnscaledTime", &CinematicBarsAnimator::useUnscaledTime)
        .Field("disableObjectsOnComplete", &CinematicBarsAnimator::disableObjectsOnComplete);
    t.Method("TestHideBars", &CinematicBarsAnimator::TestHideBars).Method("TestShowBars", &CinematicBarsAnimator::TestShowBars);
}

void CinematicBarsAnimator::Awake() { PlayHide(); }

// Slides the bars from wherever they are now to their hidden positions; it does not first move
// them to the visible ones. They are activated beforehand because an earlier hide may have
// switched them off.
void CinematicBarsAnimator::PlayHide() {
    if (sequence_) sequence_->Kill();
    eng::ui::RectTransform *top = topBar.get(), *bottom = bottomBar.get();
    if (top) top->gameObject()->SetActive(true);
    if (bottom) bottom->gameObject()->SetActive(true);
    auto s = tw::NewSequence();
    // Both slides are inserted at time 0 so the bars move together; appending them would move one
    // after the other.
    if (top) s->Insert(0, tw::AnchorPos(top, topHiddenPos, duration)->SetEase(tw::Ease::InOutCubic).shared_from_this());
    if (bottom) s->Insert(0, tw::AnchorPos(bottom, bottomHiddenPos, duration)->SetEase(tw::Ease::InOutCubic).shared_from_this());
    // With no bar assigned the sequence would be empty; the interval makes it still complete after
    // duration.
    if (!top && !bottom) s->AppendInterval(duration);
    eng::Handle<CinematicBarsAnimator> self = this;
    s->OnComplete([self] {
        CinematicBarsAnimator* b = self.get();
        if (!b) return;
        b->sequence_.reset();
        if (!b->disableObjectsOnComplete) return;
        if (auto* t = b->topBar.get()) t->gameObject()->SetActive(false);
        if (auto* t = b->bottomBar.get()) t->gameObject()->SetActive(false);
    });
    s->SetUpdate(useUnscaledTime).SetTarget(this);
    sequence_ = s;
}

// The running slide is killed first, otherwise it would go on moving the bars away after they were
// placed here.
void CinematicBarsAnimator::SetVisibleInstant() {
    if (sequence_) sequence_->Kill();
    sequence_.reset();
    if (auto* t = topBar.get()) t->gameObject()->SetActive(true), t->anchoredPosition = topVisiblePos;
    if (auto* b = bottomBar.get()) b->gameObject()->SetActive(true), b->anchoredPosition = bottomVisiblePos;
}

// Ends in the same state as a finished PlayHide, except that the bars are switched off whatever
// disableObjectsOnComplete says.
void CinematicBarsAnimator::SetHiddenInstant() {
    if (sequence_) sequence_->Kill();
    sequence_.reset();
    if (auto* t = topBar.get()) t->anchoredPosition = topHiddenPos, t->gameObject()->SetActive(false);
    if (auto* b = bottomBar.get()) b->anchoredPosition = bottomHiddenPos, b->gameObject()->SetActive(false);
}

// --- countdown

void CountdownAnimator::Describe(eng::TypeBuilder<CountdownAnimator>& t) {
    t.Field("img3", &CountdownAnimator::img3)
        .Field("img2", &CountdownAnimator::img2)
        .Field("img1", &CountdownAnimator::img1)
        .Field("imgGO", &CountdownAnimator::imgGO)
        .Field("leftPos", &CountdownAnimator::leftPos)
        .Field("centerPos", &CountdownAnimator::centerPos)
        .Field("rightPos", &CountdownAnimator::rightPos);
    t.Method("Test", &CountdownAnimator::Test);
}

// Creates the canvas groups up front and hides the four images, so nothing of the countdown shows
// before Play.
void CountdownAnimator::Awake() {
    for (auto* img : {img3.get(), img2.get(), img1.get(), imgGO.get()})
        if (img) GroupOf(img), img->gameObject()->SetActive(false);
}

// Lays the whole countdown out on one sequence: with the images assigned, 3 starts at 0 s, 2 at 1
// s, 1 at 2 s and GO at 3 s, ending at 3.9 s. It never asks for unscaled time, so it follows the
// game's time scale.
void CountdownAnimator::Play() {
    if (sequence_) sequence_->Kill();
    auto s = tw::NewSequence();
    for (auto* img : {img3.get(), img2.get(), img1.get()}) {
        if (!img) {
            // A digit without an image still takes its second, so the later ones start on time.
            s->AppendInterval(1);
            continue;
        }
        eng::ui::RectTransform* r = img->rectTransform();
        eng::ui::CanvasGroup* g = GroupOf(img);
        eng::Handle<eng::ui::Image> h = img;
        const Vector2 from = leftPos;
        // The starting state is set when the digit's turn comes; doing it while building would
        // show all three digits at once. The check of h also covers r and g, which belong to the
        // same object.
        s->AppendCallback([h, r, g, from] {
            if (!h) return;
            h->gameObject()->SetActive(true);
            Place(r, from);
            g->alpha = 0;
        });
        // Start of this digit's second, read after the callback was appended; the offsets below
        // count from it. For the second digit it is 1, so that one slides in during 1-1.5 s, rests
        // until 1.7 s and is gone at 2 s.
        const float at = s->Duration();
        s->Insert(at, tw::AnchorPos(r, centerPos, 0.5f)->SetEase(tw::Ease::OutCubic).shared_from_this());
        s->Insert(at, tw::Fade(g, 1, 0.4f));
        s->Insert(at + 0.7f, tw::AnchorPos(r, rightPos, 0.3f)->SetEase(tw::Ease::InCubic).shared_from_this());
        s->Insert(at + 0.7f, tw::Fade(g, 0, 0.3f));
        s->InsertCallback(at + 1.0f, [h] {
            if (h) h->gameObject()->SetActive(false);
        });
        // The slide out already ends at at + 1.0, so this normally adds nothing; it fills the
        // second up if the tweens above are made shorter.
        s->AppendInterval(at + 1.0f - s->Duration());
    }
    if (eng::ui::Image* go = imgGO.get()) {
        eng::ui::RectTransform* r = go->rectTransform();
        eng::ui::CanvasGroup* g = GroupOf(go);
        eng::Handle<eng::ui::Image> h = go;
        const Vector2 centre = centerPos;
        s->AppendCallback([h, r, g, centre] {
            if (!h) return;
            h->gameObject()->SetActive(true);
            Place(r, centre);
            // GO appears in the centre at 1.8 times its size and shrinks to 1 in 0.3 s; OutBack
            // takes it slightly past 1 before it settles.
            h->transform()->SetLocalScale({1.8f, 1.8f, 1.8f});
            g->alpha = 0;
        });
        const float at = s->Duration();
        s->Insert(at, tw::Fade(g, 1, 0.1f));
        s->Insert(at, tw::Scale(go->transform(), 1.0f, 0.3f)->SetEase(tw::Ease::OutBack).shared_from_this());
        s->Insert(at + 0.7f, tw::Fade(g, 0, 0.2f));
        s->InsertCallback(at + 0.9f, [h] {
            if (h) h->gameObject()->SetActive(false);
        });
    }
    s->SetTarget(this);
    sequence_ = s;
}

// Usable at any moment, also before the first Play: GroupOf supplies a group where one is lacking.
void CountdownAnimator::Stop() {
    if (sequence_) sequence_->Kill();
    sequence_.reset();
    for (auto* img : {img3.get(), img2.get(), img1.get(), imgGO.get()})
        if (img) {
            img->gameObject()->SetActive(false);
            GroupOf(img)->alpha = 0;
        }
}

// --- fade

void UIFade::Describe(eng::TypeBuilder<UIFade>& t) {
    t.Field("fadeImage", &UIFade::fadeImage).Field("duration", &UIFade::duration);
}

// The picture starts fully black, so the scene stays covered until FadeOut is called.
void UIFade::Awake() {
    if (auto* img = fadeImage.get()) img->color = eng::Color(0, 0, 0, 1);
}

// Starts from opaque black whatever the image showed before, and leaves the image active at alpha
// 0.
void UIFade::FadeOut() {
    eng::ui::Image* img = fadeImage.get();
    if (!img) return;
    img->gameObject()->SetActive(true);
    img->color = eng::Color(0, 0, 0, 1);
    tw::Fade(img, 0, duration);
}

// Starts from the image's present alpha, so after a finished FadeOut it goes from 0 to 1.
void UIFade::FadeIn() {
    if (eng::ui::Image* img = fadeImage.get()) tw::Fade(img, 1, duration);
}
