/*
 * Small helpers for the garage and its menus: customisation locks that follow the shown bike, a
 * spinning object, the coin-count sound, an unlock button's glint and pulse, and material
 * switches. They work independently of one another; the lock helper alone reads ChangeCar. The
 * sound helper keeps its clip and source in statics, and the button animation runs endless tweens
 * that are tied to its enable and disable calls.
 */
#include "game/garage/GarageWidgets.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/StaticReset.h"
#include "engine/render/TextureAsset.h"
#include "game/garage/ChangeCar.h"

ENG_COMPONENT(BloqueoAleron, eng::Behaviour);
ENG_COMPONENT(RotationGift, eng::Behaviour);
ENG_COMPONENT(SoundsEffectsCountMoney, eng::Behaviour);
ENG_COMPONENT(UIAnimationCharacterUnlock, eng::Behaviour);
ENG_COMPONENT(ChangeColor, eng::Behaviour);

namespace {
// The flag exists to run the registration during static initialisation. The reset drops the shared
// clip and source, so neither carries over into the next run.
const bool g_reset = eng::StaticReset::Register([] {
    SoundsEffectsCountMoney::MoneyCount.reset();
    SoundsEffectsCountMoney::AudioScr = {};
});

// Shows the object for exactly 1 and hides it for any other value; an empty handle is skipped.
void Show(const eng::Handle<eng::GameObject>& h, int on) {
    if (auto* go = h.get()) go->SetActive(on == 1);
}
}  // namespace

// ---- BloqueoAleron

void BloqueoAleron::Describe(eng::TypeBuilder<BloqueoAleron>& t) {
    t.Field("changeCar", &BloqueoAleron::changeCar)
        .Field("CarInt", &BloqueoAleron::CarInt)
        .Field("BloqueAleron", &BloqueoAleron::BloqueAleron)
        .Field("BloquePintura", &BloqueoAleron::BloquePintura)
        .Field("BloqueVinilos", &BloqueoAleron::BloqueVinilos)
        .Field("BloqueLlantas", &BloqueoAleron::BloqueLlantas)
        .Field("BloquePintarLlantas", &BloqueoAleron::BloquePintarLlantas)
        .Method("checkCustomsAvailibe", &BloqueoAleron::checkCustomsAvailibe);
}

// Fills the three lock flags, 1 for locked and 0 for open. Bike 17, for example, gives spoiler 1,
// paint 0 and rims 1. For an index outside the table it returns false and leaves the outputs
// untouched, so callers must test the result before using them.
bool BloqueoAleron::LocksFor(int bike, int& spoiler, int& paint, int& rims) {
    switch (bike) {
    case 0: case 1: case 2: case 3: case 6: case 7: case 10: case 11: case 13:
        spoiler = paint = rims = 0;
        return true;
    case 4: case 5: case 8: case 9: case 12: case 14: case 18:
        spoiler = 1, paint = rims = 0;
        return true;
    case 15: case 16:
        spoiler = paint = rims = 1;
        return true;
    case 17: case 19:
        spoiler = 1, paint = 0, rims = 1;
        return true;
    default:
        return false;
    }
}

void BloqueoAleron::checkCustomsAvailibe() {
    // Without a linked selector the CarInt already set on the component decides.
    if (auto* selector = changeCar.get()) CarInt = selector->Carint;
    int spoiler = 0, paint = 0, rims = 0;
    // An unknown bike leaves the lock objects in their previous state.
    if (!LocksFor(CarInt, spoiler, paint, rims)) return;
    Show(BloqueAleron, spoiler);
    // The paint flag drives both the paint and the vinyl lock, and the rims flag both the rim and
    // the rim-paint lock, so each pair opens and closes together.
    Show(BloquePintura, paint);
    Show(BloqueVinilos, paint);
    Show(BloqueLlantas, rims);
    Show(BloquePintarLlantas, rims);
}

// ---- RotationGift

void RotationGift::Describe(eng::TypeBuilder<RotationGift>& t) {
    t.Field("speed", &RotationGift::speed)
        .Field("ForwardX", &RotationGift::ForwardX)
        .Field("ForwardY", &RotationGift::ForwardY)
        .Field("ForwardZ", &RotationGift::ForwardZ)
        .Field("ReverseX", &RotationGift::ReverseX)
        .Field("ReverseY", &RotationGift::ReverseY)
        .Field("ReverseZ", &RotationGift::ReverseZ);
}

// Turns the object by speed per second on the chosen axes, whatever the frame rate. Speed 90 with
// a frame of 0.02 s gives a step of 1.8.
void RotationGift::Update() {
    float step = speed * eng::Time::deltaTime();
    // Forward and reverse on the same axis cancel out to 0.
    eng::Vector3 e{(ForwardX ? step : 0) - (ReverseX ? step : 0), (ForwardY ? step : 0) - (ReverseY ? step : 0),
                   (ForwardZ ? step : 0) - (ReverseZ ? step : 0)};
    if (e == eng::Vector3::zero) return;
    auto* tr = transform();
    // The step is multiplied on the right, so it turns about the object's own axes as they stand
    // after earlier frames.
    tr->SetLocalRotation(tr->localRotation() * eng::Quaternion::Euler(e));
}

// ---- SoundsEffectsCountMoney

void SoundsEffectsCountMoney::Describe(eng::TypeBuilder<SoundsEffectsCountMoney>&) {}

// Both results are static, so the instance that woke last supplies the clip and the source for
// every caller.
void SoundsEffectsCountMoney::Awake() {
    MoneyCount = eng::AudioClip::Load("sounds/MoneyCount");
    AudioScr = eng::Handle<eng::AudioSource>(gameObject()->GetComponent<eng::AudioSource>());
    if (!AudioScr) eng::Log::WarningF("SoundsEffectsCountMoney: '{}' has no audio source; the count is silent", gameObject()->name());
}

// Other clip names are ignored. A missing source or clip makes the call silent, so callers need no
// check of their own.
void SoundsEffectsCountMoney::PlaySounds(std::string_view clip) {
    if (clip != "MoneyCount") return;
    if (auto* source = AudioScr.get(); source && MoneyCount) source->PlayOneShot(MoneyCount);
}

// ---- UIAnimationCharacterUnlock

void UIAnimationCharacterUnlock::Describe(eng::TypeBuilder<UIAnimationCharacterUnlock>& t) {
    t.Field("ButtonShowAdChar", &UIAnimationCharacterUnlock::ButtonShowAdChar)
        .Field("ShowAdCharResplandor", &UIAnimationCharacterUnlock::ShowAdCharResplandor)
        .Field("moveDistance", &UIAnimationCharacterUnlock::moveDistance)
        .Field("duration", &UIAnimationCharacterUnlock::duration)
        .Field("pauseTime", &UIAnimationCharacterUnlock::pauseTime)
        .Field("scaleFactor", &UIAnimationCharacterUnlock::scaleFactor)
        .Field("scaleDuration", &UIAnimationCharacterUnlock::scaleDuration);
}

// The glint's resting position is read once, before any tween moves it. Reading it in OnEnable
// would pick up wherever the last sweep was stopped.
void UIAnimationCharacterUnlock::Awake() {
    if (auto* glint = ShowAdCharResplandor.get()) startPos_ = glint->anchoredPosition;
    if (auto* button = ButtonShowAdChar.get()) button->transform()->SetLocalScale({1, 1, 1});
}

void UIAnimationCharacterUnlock::OnEnable() {
    // Clears tweens left from an earlier enable, so two never drive the same object.
    Stop();
    if (auto* glint = ShowAdCharResplandor.get()) {
        // The first sweep starts from this fixed x, while y stays at the resting height.
        glint->anchoredPosition = {-115, startPos_.y};
        // The callback captures a handle and plain copies instead of this, so it does not depend
        // on the component still existing.
        eng::Handle<eng::ui::RectTransform> g = ShowAdCharResplandor;
        eng::Vector2 start = startPos_;
        float distance = moveDistance;
        auto move = eng::tween::AnchorPos(glint, {start.x + distance, start.y}, duration);
        move->SetEase(easeType);
        sweep_ = eng::tween::NewSequence();
        // One round is move, pause, jump back. With a resting x of 20 and a moveDistance of 200,
        // the glint travels to 220, waits pauseTime and is then put at -180.
        sweep_->Append(move)
            .AppendInterval(pauseTime)
            .AppendCallback([g, start, distance] {
                if (auto* r = g.get()) r->anchoredPosition = {start.x - distance, start.y};
            });
        sweep_->SetLoops(-1);
    }
    if (auto* button = ButtonShowAdChar.get()) {
        pulse_ = eng::tween::Scale(button->transform(), scaleFactor, scaleDuration);
        // Yoyo plays every second loop backwards, so the button swells to scaleFactor and shrinks
        // back without a jump.
        pulse_->SetEase(scaleEaseType).SetLoops(-1, eng::tween::LoopType::Yoyo);
    }
}

// Killing the pulse leaves the button at whatever size it had reached, so the scale is put back to
// 1; otherwise the next pulse would start from that size. The glint needs no such step because
// OnEnable places it again.
void UIAnimationCharacterUnlock::OnDisable() {
    Stop();
    if (auto* button = ButtonShowAdChar.get()) button->transform()->SetLocalScale({1, 1, 1});
}

// The tweens loop forever and end only when killed. Emptying the pointers makes a second call
// harmless, as when OnEnable follows OnDisable.
void UIAnimationCharacterUnlock::Stop() {
    if (sweep_) sweep_->Kill();
    if (pulse_) pulse_->Kill();
    sweep_.reset();
    pulse_.reset();
}

// ---- ChangeColor

void ChangeColor::Describe(eng::TypeBuilder<ChangeColor>& t) {
    t.Field("firstCar", &ChangeColor::firstCar)
        .Field("otherCars", &ChangeColor::otherCars)
        .Field("firstColor", &ChangeColor::firstColor)
        .Field("secondColor", &ChangeColor::secondColor)
        .Field("normalMatCap", &ChangeColor::normalMatCap)
        .Field("metallicMatCap", &ChangeColor::metallicMatCap)
        .Field("carPaintShader", &ChangeColor::carPaintShader)
        .Method("OrangeChallenger", &ChangeColor::OrangeChallenger)
        .Method("GreyMetal", &ChangeColor::GreyMetal)
        .Method("Red", &ChangeColor::Red)
        .Method("NormalMat", &ChangeColor::NormalMat)
        .Method("MetallicMat", &ChangeColor::MetallicMat)
        .Method("StandartShadeeer", &ChangeColor::StandartShadeeer)
        .Method("CarPaintShader", &ChangeColor::CarPaintShader);
}

// Both shaders are looked up once here. Until then, or when a lookup finds nothing, the two shader
// switches leave the materials as they are.
void ChangeColor::Start() {
    standard_ = eng::Shader::Find("Standard");
    carPaint_ = eng::Shader::Find(carPaintShader);
}

// The three colour methods write the same property of the one firstCar material, so the last call
// wins.
void ChangeColor::OrangeChallenger() {
    if (firstCar) firstCar->SetColor("_DiffuseColor", firstColor);
}
void ChangeColor::GreyMetal() {
    if (firstCar) firstCar->SetColor("_DiffuseColor", secondColor);
}
void ChangeColor::Red() {
    if (firstCar) firstCar->SetColor("_DiffuseColor", eng::Color{1, 0, 0, 1});
}
// The texture is loaded once per call and shared by the whole otherCars list; empty entries are
// skipped. MetallicMat writes the same slot, so the two looks replace each other.
void ChangeColor::NormalMat() {
    auto tex = eng::TextureAsset::Load(normalMatCap);
    for (auto& m : otherCars)
        if (m) m->SetTexture("_MatCapLookup", tex);
}
void ChangeColor::MetallicMat() {
    auto tex = eng::TextureAsset::Load(metallicMatCap);
    for (auto& m : otherCars)
        if (m) m->SetTexture("_MatCapLookup", tex);
}
// Changes the shader alone and sets no colour or texture. CarPaintShader is its counterpart for
// the same materials.
void ChangeColor::StandartShadeeer() {
    for (auto& m : otherCars)
        if (m && standard_) m->SetShader(standard_->name);
}
void ChangeColor::CarPaintShader() {
    for (auto& m : otherCars)
        if (m && carPaint_) m->SetShader(carPaint_->name);
}
