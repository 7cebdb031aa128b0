#pragma once
// The boot scene's controller: holds the game at the privacy notice until it is accepted once,
// then fills the loading bar while the online services start, waits briefly for remote
// configuration and the consent form, and leaves for the menu or, on the first run, for the ride.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "game/services/FirebaseInit.h"

class LoadingManager : public eng::Behaviour {
public:
    static constexpr float ConsentTimeoutSeconds = 60;
    static constexpr float RemoteConfigTimeoutSeconds = 2;

    eng::Handle<eng::GameObject> PrivacyPolicy;                 ///< the notice panel, inactive at start
    eng::Handle<eng::ui::CanvasGroup> PrivacyPolicyCanvasGroup;  ///< fades the panel
    eng::Handle<eng::ui::RectTransform> ButtonResplandor;       ///< glow sweeping the accept button
    eng::Handle<eng::ui::Button> AceptButton;
    int Privacy = 0;                                            ///< saved "Privacy" read at start
    eng::Handle<eng::GameObject> LoadingParent;                 ///< bar, percentage and icon
    eng::Handle<eng::ui::Image> Slider;                         ///< progress through its fill amount
    eng::Handle<eng::ui::Text> LoadingPercentage;
    eng::Handle<eng::ui::RectTransform> loadingIcon;
    float duracionCarga = 4;                                    ///< seconds of the bar and of the first wait
    eng::Handle<FirebaseInit> Firebase;
    eng::Handle<AdmobManagerInterstitial> Interstitial;

    static void Describe(eng::TypeBuilder<LoadingManager>& t);
    void Start() override;

    void AceptPrivacy();
    void OpenURL(const std::string& web);
    void LevelLoader(int sceneIndex);
    /// The first-run grant.
    void SaveInitData();

private:
    eng::Routine PrivacyRoutine();
    eng::Routine AcceptRoutine();
    eng::Routine LoadRoutine();
    eng::Routine ProgressRoutine();
};
