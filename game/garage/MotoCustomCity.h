#pragma once
// The riding scene's tailor: when the scene starts it dresses the selected bike's shared paint,
// rim and neon materials with the saved paint, rim colour, vinyl and neon, so the spawned bike
// looks as it was bought in the garage. Also the riding scene's own shop handlers.
//
// The palettes are the garage's, colour for colour, written into the scene from the one data list
// the garage's palette buttons are made from: `PC` holds paint colours 1..30 (entry 0 is colour 1),
// `C` rim colours 1..15, `NColor` neon colours 1..8; `Mat_moto`, `Mat_Wheel_moto` and `Neon_Mat`
// the materials of bikes 0..18 and `TexturaM` the standard liveries of bikes 0..17.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/render/Material.h"
#include "game/world/ResourcesRef.h"

class MotoCustomCity : public eng::Behaviour {
public:
    /// Prices of the riding scene's purchase handlers (the garage's differ).
    static inline int precioPintar = 1000;
    static inline int precioVinilo = 1000;
    static inline int precioPintarLlantas = 500;

    int CarInt = 0;                                           ///< bike dressed, saved "CarSelected" at creation
    std::vector<eng::Color> PC, C, NColor;                    ///< paint, rim and neon palettes
    std::vector<ResourcesRef> vinilos;                        ///< vinyl livery textures 1..15
    std::vector<std::shared_ptr<eng::Material>> Mat_moto;     ///< paint material of bikes 0..18
    std::vector<std::shared_ptr<eng::Material>> Mat_Wheel_moto;  ///< rim material of bikes 0..18
    std::vector<std::shared_ptr<eng::Material>> Neon_Mat;     ///< neon material of bikes 0..18
    std::vector<std::string> TexturaM;                        ///< standard livery texture of bikes 0..17
    std::string m_Normal;                                     ///< mat-cap texture used with a vinyl
    std::string carPaintLightShader = "Custom/CarPaintLight_Opaque";  ///< the light car-paint shader's name
    eng::Handle<eng::GameObject> Neon_GO;                     ///< "Neon_Proyector", found at first frame

    // Working state.
    std::shared_ptr<eng::Material> MotoPaint, MotoPaintWheel, Neon_Mat_Selected;
    int colorSeleccionado = 0, colorSeleccionadoRuedas = 0, desingNum = 0, viniloSeleccionado = 0;
    bool usingVinyl = false;
    int NeonSeleccionado = 0;
    bool loadVinyl = false, loadNeon = false;

    static void Describe(eng::TypeBuilder<MotoCustomCity>& t);
    /// At creation: the two shaders, the bike to dress.
    void Awake() override;
    /// At first frame: finds the neon projector and dresses the bike.
    void Start() override;

    /// Applies the saved look of bike `CarInt`.
    void LoadCustomizacion();

    // Screen-button handlers of the riding scene.
    void SaveColor();
    void SaveColorWheels();
    void SaveVinyls();
    void RemoveVinyl();
    void RemoveNeon();
    void ChangeColor(int colorNum);
    void ChangeColorWheel(int colorNum);
    void ChangeDesing(int num);
    void ChangeNeon(int colorNum);

private:
    void ShowNeon(bool on);
    const eng::Shader* matCap_ = nullptr;
    const eng::Shader* carPaintLight_ = nullptr;
};
