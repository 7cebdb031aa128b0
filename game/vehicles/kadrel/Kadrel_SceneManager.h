#pragma once
// The package's scene singleton: which camera rig and which package car belong to the player, and
// every package car of the scene. The package's debug keys (slow motion, record, playback) are
// not read in the game: G and R are the bike's keys, and slow motion would override a
// challenge's time scale.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "game/bike/camera/Kadrel_Camera.h"

class Kadrel_CarControllerV3;

class Kadrel_SceneManager : public eng::Behaviour {
public:
    eng::Handle<Kadrel_Camera> activePlayerCamera;    ///< the rig last announced by OnCameraSpawned
    eng::Handle<eng::Behaviour> activePlayerVehicle;  ///< the player's package car, or none
    eng::Handle<eng::GameObject> activePlayerCanvas;  ///< the package dashboard display
    eng::Handle<eng::Camera> activeMainCamera;        ///< the current camera, each frame
    /// A spawned player car becomes activePlayerVehicle when there is none (the field only; the rig
    /// is pointed at a car by RegisterPlayer).
    bool registerFirstVehicleAsPlayer = true;
    bool disableUIWhenNoPlayerVehicle = false;
    float orgTimeScale = 1;
    std::vector<eng::Handle<Kadrel_CarControllerV3>> allVehicles;

    static void Describe(eng::TypeBuilder<Kadrel_SceneManager>& t);

    /// The cached one, else the first in the scene, else a new "_KadrelSceneManager".
    static Kadrel_SceneManager* Instance();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    /// The active player vehicle as a package car (none when it is another kind of vehicle).
    Kadrel_CarControllerV3* activeCar() const;

    /// Makes `car` the player vehicle and points the rig at its object.
    void RegisterPlayer(eng::Behaviour* car);
    /// Also sets the car's canControl and refreshes the dashboard.
    void RegisterPlayer(Kadrel_CarControllerV3* car, bool controllable);
    /// Also starts or stops its engine.
    void RegisterPlayer(Kadrel_CarControllerV3* car, bool controllable, bool engineState);
    void DeRegisterPlayer();

private:
    void CameraSpawned(eng::GameObject* go);
    void VehicleSpawned(Kadrel_CarControllerV3* car);
    void VehicleDestroyed(Kadrel_CarControllerV3* car);
    eng::Subscription cameraSpawned_, carSpawned_, carDestroyed_, aiSpawned_, aiDestroyed_;
};
