/*
 * Applies the saved look of the selected bike to its materials: paint, rim colour, vinyl and neon.
 * Awake reads the bike index and finds the shaders, then Start finds the neon object and runs
 * LoadCustomizacion, which goes through the same Change methods that preview a choice. A preview
 * alters the material and the selection fields only; a Save method charges coins and writes the
 * choice under the bike's own key. The Remove methods store 0 and reload everything.
 */
#include "game/garage/MotoCustomCity.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/TextureAsset.h"
#include "game/garage/ManagerCoins.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(MotoCustomCity, eng::Behaviour);

using eng::Prefs;

namespace {
// The bool is there only so that the registration runs during static initialisation. The callback
// puts the three static prices back to 1000, 1000 and 500.
const bool g_reset = eng::StaticReset::Register([] {
    MotoCustomCity::precioPintar = 1000;
    MotoCustomCity::precioVinilo = 1000;
    MotoCustomCity::precioPintarLlantas = 500;
});

/// Entry `number` (1-based) of a palette, or null when the number is outside it.
const eng::Color* Entry(const std::vector<eng::Color>& palette, int number) {
    if (number < 1 || number > static_cast<int>(palette.size())) return nullptr;
    return &palette[number - 1];
}

// An index outside the list gives an empty value, which callers treat as "none": no material, no
// vinyl or an empty texture path.
template <typename T> T At(const std::vector<T>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : T{}; }
}  // namespace

void MotoCustomCity::Describe(eng::TypeBuilder<MotoCustomCity>& t) {
    t.Field("CarInt", &MotoCustomCity::CarInt)
        .Field("PC", &MotoCustomCity::PC)
        .Field("C", &MotoCustomCity::C)
        .Field("NColor", &MotoCustomCity::NColor)
        .Field("vinilos", &MotoCustomCity::vinilos)
        .Field("Mat_moto", &MotoCustomCity::Mat_moto)
        .Field("Mat_Wheel_moto", &MotoCustomCity::Mat_Wheel_moto)
        .Field("Neon_Mat", &MotoCustomCity::Neon_Mat)
        .Field("TexturaM", &MotoCustomCity::TexturaM)
        .Field("m_Normal", &MotoCustomCity::m_Normal)
        .Field("carPaintLightShader", &MotoCustomCity::carPaintLightShader)
        .Field("colorSeleccionado", &MotoCustomCity::colorSeleccionado)
        .Field("colorSeleccionadoRuedas", &MotoCustomCity::colorSeleccionadoRuedas)
        .Field("desingNum", &MotoCustomCity::desingNum)
        .Field("viniloSeleccionado", &MotoCustomCity::viniloSeleccionado)
        .Field("usingVinyl", &MotoCustomCity::usingVinyl)
        .Field("NeonSeleccionado", &MotoCustomCity::NeonSeleccionado)
        .Method("LoadCustomizacion", &MotoCustomCity::LoadCustomizacion)
        .Method("SaveColor", &MotoCustomCity::SaveColor)
        .Method("SaveColorWheels", &MotoCustomCity::SaveColorWheels)
        .Method("SaveVinyls", &MotoCustomCity::SaveVinyls)
        .Method("RemoveVinyl", &MotoCustomCity::RemoveVinyl)
        .Method("RemoveNeon", &MotoCustomCity::RemoveNeon)
        .Method("ChangeColor", &MotoCustomCity::ChangeColor)
        .Method("ChangeColorWheel", &MotoCustomCity::ChangeColorWheel)
        .Method("ChangeDesing", &MotoCustomCity::ChangeDesing)
        .Method("ChangeNeon", &MotoCustomCity::ChangeNeon);
}

void MotoCustomCity::Awake() {
    matCap_ = eng::Shader::Find("Mobile/MatCapNormal_Opaque");
    carPaintLight_ = eng::Shader::Find(carPaintLightShader);
    CarInt = Prefs::GetInt(saved::kCarSelected);
}

void MotoCustomCity::Start() {
    Neon_GO = eng::Handle<eng::GameObject>(eng::GameObject::Find("Neon_Proyector"));
    LoadCustomizacion();
}

void MotoCustomCity::LoadCustomizacion() {
    // 1. the selected bike's materials; an index without any selects nothing.
    if (CarInt >= 0 && CarInt <= 18) {
        MotoPaint = At(Mat_moto, CarInt);
        MotoPaintWheel = At(Mat_Wheel_moto, CarInt);
        Neon_Mat_Selected = At(Neon_Mat, CarInt);
    } else {
        // With the materials cleared, the Change calls below still update the selection fields,
        // but their null checks skip the painting.
        MotoPaint = MotoPaintWheel = Neon_Mat_Selected = nullptr;
        eng::Log::WarningF("MotoCustomCity: bike {} has no materials; the riding bike keeps its look", CarInt);
    }
    // 2. both on the mat-cap shader.
    if (matCap_) {
        // Has to come before the vinyl step, because ChangeDesing may replace this shader on the
        // paint material with the car-paint one.
        if (MotoPaint) MotoPaint->SetShader(matCap_->name);
        if (MotoPaintWheel) MotoPaintWheel->SetShader(matCap_->name);
    }
    // 3, 4. paint and rim colours.
    ChangeColor(Prefs::GetInt(saved::MotoColor(CarInt)));
    ChangeColorWheel(Prefs::GetInt(saved::MotoColorWheel(CarInt)));
    // 5. vinyl, 6. neon: the saved values as they stand.
    loadVinyl = true;
    // The flag makes this call read the saved vinyl and ignore its argument. It follows the paint
    // colour on purpose: a vinyl sets its own base colour, which a later ChangeColor would
    // overwrite.
    ChangeDesing(0);
    loadNeon = true;
    ChangeNeon(0);
}

void MotoCustomCity::ChangeColor(int colorNum) {
    // The number is recorded even when the palette has no such entry; only the material is left
    // alone then. SaveColor stores this field.
    colorSeleccionado = colorNum;
    if (auto* c = Entry(PC, colorNum); c && MotoPaint) MotoPaint->SetColor("_Color", *c);
}

void MotoCustomCity::ChangeColorWheel(int colorNum) {
    colorSeleccionadoRuedas = colorNum;
    if (auto* c = Entry(C, colorNum); c && MotoPaintWheel) MotoPaintWheel->SetColor("_Color", *c);
}

void MotoCustomCity::ChangeDesing(int num) {
    int v;
    if (loadVinyl) {
        loadVinyl = false;
        v = Prefs::GetInt(saved::MotoVinyl(CarInt));
        desingNum = v;
    } else {
        // Here num is a step, not a vinyl number: from vinyl 3, a call with 1 gives 4, which loads
        // vinilos[3].
        desingNum += num;
        v = desingNum;
    }
    if (v >= 1 && v <= 15) {
        usingVinyl = true;
        if (MotoPaint) {
            if (carPaintLight_) MotoPaint->SetShader(carPaintLight_->name);
            if (!m_Normal.empty()) MotoPaint->SetTexture("_MatCapLookup", eng::TextureAsset::Load(m_Normal));
            // Under a vinyl the base is the first palette colour, not the saved paint.
            if (auto* c = Entry(PC, 1)) MotoPaint->SetColor("_Color", *c);
            ResourcesRef vinyl = At(vinilos, v - 1);
            if (vinyl.IsSet()) MotoPaint->SetTexture("_Livery", eng::TextureAsset::Load(vinyl.path));
        }
    } else if (v == 0) {
        usingVinyl = false;
        // Without a vinyl the saved paint colour returns, along with the bike's own texture, or
        // none when its path is empty.
        ChangeColor(Prefs::GetInt(saved::MotoColor(CarInt)));
        std::string livery = CarInt >= 0 && CarInt <= 17 ? At(TexturaM, CarInt) : std::string();
        if (MotoPaint) MotoPaint->SetMainTexture(livery.empty() ? nullptr : eng::TextureAsset::Load(livery));
    } else {
        eng::Log::WarningF("MotoCustomCity: vinyl {} of bike {} is outside 0..15; nothing applied", v, CarInt);
    }
    // Holds the saved vinyl while desingNum holds the previewed one; they can differ until
    // SaveVinyls.
    viniloSeleccionado = Prefs::GetInt(saved::MotoVinyl(CarInt));
}

void MotoCustomCity::ChangeNeon(int colorNum) {
    // Unlike ChangeDesing, the argument is the colour number itself: 0 hides the neon, and 3 shows
    // it in NColor[2].
    int s = colorNum;
    if (loadNeon) {
        loadNeon = false;
        s = Prefs::GetInt(saved::MotoColorNeon(CarInt));
    }
    NeonSeleccionado = s;
    if (s == 0) ShowNeon(false);
    else if (s > 0) ShowNeon(true);
    if (auto* c = Entry(NColor, s); c && Neon_Mat_Selected) Neon_Mat_Selected->SetColor("_Color", *c);
}

void MotoCustomCity::ShowNeon(bool on) {
    if (auto* go = Neon_GO.get()) go->SetActive(on);
}

void MotoCustomCity::SaveColor() {
    // SubstactCoins does not check the balance, so the caller must have done so before any of the
    // Save methods.
    ManagerCoins::SubstactCoins(precioPintar);
    Prefs::SetInt(saved::MotoColor(CarInt), colorSeleccionado);
    ChangeColor(colorSeleccionado);
}

void MotoCustomCity::SaveColorWheels() {
    ManagerCoins::SubstactCoins(precioPintarLlantas);
    Prefs::SetInt(saved::MotoColorWheel(CarInt), colorSeleccionadoRuedas);
    ChangeColorWheel(colorSeleccionadoRuedas);
}

void MotoCustomCity::SaveVinyls() {
    ManagerCoins::SubstactCoins(precioVinilo);
    Prefs::SetInt(saved::MotoVinyl(CarInt), desingNum);
    viniloSeleccionado = Prefs::GetInt(saved::MotoVinyl(CarInt));
}

void MotoCustomCity::RemoveVinyl() {
    // Stored before the reload, which reads the saved keys. No coins move, and an unsaved paint or
    // neon preview gives way to its saved value.
    Prefs::SetInt(saved::MotoVinyl(CarInt), 0);
    desingNum = 0;
    viniloSeleccionado = 0;
    loadVinyl = true;
    LoadCustomizacion();
}

void MotoCustomCity::RemoveNeon() {
    // Works like RemoveVinyl: the full reload finds 0 under the neon key and hides the neon
    // object.
    Prefs::SetInt(saved::MotoColorNeon(CarInt), 0);
    NeonSeleccionado = 0;
    loadNeon = true;
    LoadCustomizacion();
}
