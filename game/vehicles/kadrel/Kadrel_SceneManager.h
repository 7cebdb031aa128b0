#pragma once
// The package's scene singleton: which camera rig and which package car belong to the player.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "game/bike/camera/Kadrel_Camera.h"

class Kadrel_SceneManager : public eng::Behaviour {
public:
    eng::Handle<Kadrel_Camera> activePlayerCamera;    ///< the rig last announced by OnCameraSpawned
    eng::Handle<eng::Behaviour> activePlayerVehicle;  ///< the player's package car, or none

    static void Describe(eng::TypeBuilder<Kadrel_SceneManager>& t);

    /// The cached one, else the first in the scene, else a new "_KadrelSceneManager".
    static Kadrel_SceneManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    /// Makes `car` the player vehicle and points the rig at its object.
    void RegisterPlayer(eng::Behaviour* car);
    void DeRegisterPlayer();

private:
    void CameraSpawned(eng::GameObject* go);
    eng::Subscription cameraSpawned_;
};
