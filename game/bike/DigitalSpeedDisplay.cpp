/*
 * Turns the state of a BikeControl into one whole number and hands it to the shader through a
 * property block. Awake finds the renderer and bike and sets unit and colours, OnEnable ties the
 * renderer's visibility to the camera view, and LateUpdate compares ValueNow with _lastShown and
 * writes when they differ. Colours and number share _block, so ApplyColors and LateUpdate both
 * read the renderer's current block before changing it. Other methods ask for a new write by
 * setting _lastShown to INT_MIN, which no normal reading gives.
 */
#include "game/bike/DigitalSpeedDisplay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/Mathf.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeControl.h"
#include "game/bike/camera/CameraSwitch.h"

using namespace eng;

ENG_COMPONENT(DigitalSpeedDisplay, eng::Behaviour);

namespace {
// Looked up once per run: the block keys the shader reads.
const std::string& SpeedId() {
    static const std::string id = "_Speed";
    return id;
}
const std::string& BgId() {
    static const std::string id = "_BgColor";
    return id;
}
const std::string& SegId() {
    static const std::string id = "_SegColor";
    return id;
}
}  // namespace

void DigitalSpeedDisplay::Describe(TypeBuilder<DigitalSpeedDisplay>& t) {
    t.Field("mode", &DigitalSpeedDisplay::mode)
        .Field("bike", &DigitalSpeedDisplay::bike)
        .Field("onlyInFirstPerson", &DigitalSpeedDisplay::onlyInFirstPerson)
        .Field("usePlayerUnits", &DigitalSpeedDisplay::usePlayerUnits)
        .Field("overrideColors", &DigitalSpeedDisplay::overrideColors)
        .Field("bgColor", &DigitalSpeedDisplay::bgColor)
        .Field("segColor", &DigitalSpeedDisplay::segColor)
        .Field("_useMph", &DigitalSpeedDisplay::_useMph)
        .Field("_lastShown", &DigitalSpeedDisplay::_lastShown);
    t.Method("RefreshUnits", &DigitalSpeedDisplay::RefreshUnits);
}

void DigitalSpeedDisplay::Awake() {
    _renderer = Handle<Renderer>(GetComponent<Renderer>());
    _block = MaterialPropertyBlock{};
    if (!bike) bike = Handle<BikeControl>(GetComponentInParent<BikeControl>());
    if (!bike) Log::Warning("[DigitalSpeedDisplay] No se encontró BikeControl en los padres de " + gameObject()->name(), gameObject());
    // Without the segment material nothing would show the number: say so once, keep going.
    Renderer* r = _renderer.get();
    auto mat = r ? r->sharedMaterial() : nullptr;
    if (!mat || !mat->shader() || mat->shader()->name != kShaderName)
        Log::WarningF("[DigitalSpeedDisplay] {}: the dash has no \"{}\" material; its digits are not drawn", gameObject()->name(),
                      kShaderName);
    _useMph = usePlayerUnits && Prefs::GetInt("intUnits", 0) != 0;
    ApplyColors();
}

void DigitalSpeedDisplay::OnEnable() {
    viewChanged_ = CameraSwitch::FirstPersonChanged.Subscribe([this](bool fp) { OnViewChanged(fp); });
    // Applies the present view by hand, so the dash is right before the first change event
    // arrives.
    OnViewChanged(CameraSwitch::IsFirstPersonActive);
    _lastShown = INT_MIN;
}

void DigitalSpeedDisplay::OnDisable() { CameraSwitch::FirstPersonChanged.Unsubscribe(viewChanged_); }

void DigitalSpeedDisplay::OnViewChanged(bool firstPerson) {
    Renderer* r = _renderer.get();
    if (!r) return;
    bool show = firstPerson || !onlyInFirstPerson;
    if (r->enabled() != show) r->SetEnabled(show);
}

void DigitalSpeedDisplay::ApplyColors() {
    Renderer* r = _renderer.get();
    if (!r) return;
    // Starts from what the renderer holds, so that _Speed survives when the override branch sets
    // the two colours.
    r->GetPropertyBlock(_block);
    if (overrideColors) {
        _block.SetColor(BgId(), bgColor);
        _block.SetColor(SegId(), segColor);
    } else {
        _block.Clear();
        // Clear drops _Speed together with the colours, so the next LateUpdate has to write the
        // number again.
        _lastShown = INT_MIN;
    }
    r->SetPropertyBlock(_block);
}

void DigitalSpeedDisplay::SetColorOverride(const Color& background, const Color& segments) {
    bgColor = background;
    segColor = segments;
    overrideColors = true;
    // The renderer may still be unset if a caller gets here before Awake; Awake later applies the
    // same override again.
    if (!_renderer) _renderer = Handle<Renderer>(GetComponent<Renderer>());
    ApplyColors();
}

void DigitalSpeedDisplay::RefreshUnits() {
    _useMph = usePlayerUnits && Prefs::GetInt("intUnits", 0) != 0;
    _lastShown = INT_MIN;
}

int DigitalSpeedDisplay::ValueNow() const {
    const BikeControl* b = bike.get();
    if (!b) return DashValue;
    if (mode == DisplayMode::Gear) return b->NeutralGear || b->currentGear <= 0 ? DashValue : b->currentGear;
    // At 100 km/h the dash shows 100, or 62 in mph (100 * 0.621371 = 62.1371, rounded).
    float v = b->kmHora * (_useMph ? KmhToMph : 1.0f);
    return Mathf::RoundToInt(v);
}

void DigitalSpeedDisplay::LateUpdate() {
    Renderer* r = _renderer.get();
    // A hidden dash skips the work and keeps _lastShown, so once shown again it catches up if the
    // number has moved.
    if (!r || !r->enabled() || !bike) return;
    int value = ValueNow();
    if (value == _lastShown) return;
    _lastShown = value;
    r->GetPropertyBlock(_block);
    _block.SetFloat(SpeedId(), static_cast<float>(value));
    r->SetPropertyBlock(_block);
}
