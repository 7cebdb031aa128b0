/*
 * Keeps track of the player's camera rig and vehicle and of the scene's package cars, fed by the
 * spawn and destroy events of the camera, car and AI classes. The camera subscription lasts from
 * Awake to OnDestroy, the vehicle ones from OnEnable to OnDisable, so a disabled manager still
 * follows the rig but misses cars. Other code reaches it through Instance(); RegisterPlayer and
 * DeRegisterPlayer change the player vehicle and the rig's target together.
 */
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "game/vehicles/kadrel/Kadrel_AICarController.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"

ENG_COMPONENT(Kadrel_SceneManager, eng::Behaviour);

namespace {
eng::Handle<Kadrel_SceneManager> g_instance;
const bool g_reset = eng::StaticReset::Register([] { g_instance.reset(); });
}  // namespace

void Kadrel_SceneManager::Describe(eng::TypeBuilder<Kadrel_SceneManager>& t) {
    using M = Kadrel_SceneManager;
    t.Field("activePlayerCamera", &M::activePlayerCamera)
        .Field("activePlayerVehicle", &M::activePlayerVehicle)
        .Field("activePlayerCanvas", &M::activePlayerCanvas)
        .Field("registerFirstVehicleAsPlayer", &M::registerFirstVehicleAsPlayer)
        .Field("disableUIWhenNoPlayerVehicle", &M::disableUIWhenNoPlayerVehicle)
        .Field("orgTimeScale", &M::orgTimeScale)
        .Field("allVehicles", &M::allVehicles);
    t.Method("DeRegisterPlayer", &M::DeRegisterPlayer);
}

Kadrel_SceneManager* Kadrel_SceneManager::Instance() {
    if (auto* m = g_instance.get()) return m;
    auto* m = eng::GameObject::FindObjectOfType<Kadrel_SceneManager>();
    if (!m) m = eng::GameObject::Create("_KadrelSceneManager")->AddComponent<Kadrel_SceneManager>();
    // Stored whether the manager was found or created, so later calls skip the scene search.
    g_instance = m;
    return m;
}

void Kadrel_SceneManager::Awake() {
    // The first manager to arrive keeps the slot; a second one leaves it alone but still
    // subscribes and fills its own fields.
    if (!g_instance) g_instance = this;
    // The handler captures `this`, so OnDestroy has to unsubscribe it before the object goes away.
    cameraSpawned_ = Kadrel_Camera::OnCameraSpawned.Subscribe([this](eng::GameObject* go) { CameraSpawned(go); });
    // A rig enabled before this manager existed (or before a lazy Instance()) announced itself to
    // nobody; take it up so the drag surface and the button still reach it.
    if (!activePlayerCamera)
        if (auto* rig = eng::GameObject::FindObjectOfType<Kadrel_Camera>()) activePlayerCamera = rig;
}

void Kadrel_SceneManager::OnEnable() {
    carSpawned_ = Kadrel_CarControllerV3::OnKadrelPlayerSpawned.Subscribe([this](Kadrel_CarControllerV3* c) { VehicleSpawned(c); });
    carDestroyed_ = Kadrel_CarControllerV3::OnKadrelPlayerDestroyed.Subscribe([this](Kadrel_CarControllerV3* c) { VehicleDestroyed(c); });
    // The AI events carry the AI controller, so the car is looked up beside it. When there is
    // none, null is passed on: VehicleSpawned ignores it, and VehicleDestroyed then just sweeps
    // out dead handles.
    aiSpawned_ = Kadrel_AICarController::OnKadrelAISpawned.Subscribe([this](Kadrel_AICarController* ai) {
        if (ai) VehicleSpawned(ai->GetComponent<Kadrel_CarControllerV3>());
    });
    aiDestroyed_ = Kadrel_AICarController::OnKadrelAIDestroyed.Subscribe([this](Kadrel_AICarController* ai) {
        if (ai) VehicleDestroyed(ai->GetComponent<Kadrel_CarControllerV3>());
    });
}

// Must undo all four subscriptions of OnEnable: the next enable overwrites the stored tokens, and
// a handler left attached could no longer be removed and would run twice per event.
void Kadrel_SceneManager::OnDisable() {
    Kadrel_CarControllerV3::OnKadrelPlayerSpawned.Unsubscribe(carSpawned_);
    Kadrel_CarControllerV3::OnKadrelPlayerDestroyed.Unsubscribe(carDestroyed_);
    Kadrel_AICarController::OnKadrelAISpawned.Unsubscribe(aiSpawned_);
    Kadrel_AICarController::OnKadrelAIDestroyed.Unsubscribe(aiDestroyed_);
}

void Kadrel_SceneManager::OnDestroy() {
    Kadrel_Camera::OnCameraSpawned.Unsubscribe(cameraSpawned_);
    // A duplicate manager being destroyed must not clear the handle to the one in use.
    if (g_instance.get() == this) g_instance.reset();
}

void Kadrel_SceneManager::Update() {
    if (disableUIWhenNoPlayerVehicle)
        if (auto* canvas = activePlayerCanvas.get()) {
            auto* car = activePlayerVehicle.get();
            // A missing car and a disabled one both hide the canvas. SetActive is then called just
            // on a change of state, not every frame.
            bool show = car && car->isActiveAndEnabled();
            if (canvas->activeSelf() != show) canvas->SetActive(show);
        }
    activeMainCamera = eng::Camera::main();
}

void Kadrel_SceneManager::VehicleSpawned(Kadrel_CarControllerV3* car) {
    if (!car) return;
    // Handles of cars that vanished without a destroy event are swept here, so the list does not
    // grow with dead entries.
    allVehicles.erase(std::remove_if(allVehicles.begin(), allVehicles.end(), [](auto& h) { return !h; }), allVehicles.end());
    // A car announced by both the player and the AI event is entered once.
    if (std::none_of(allVehicles.begin(), allVehicles.end(), [car](auto& h) { return h.get() == car; }))
        allVehicles.emplace_back(car);
    // Cars under an external controller do not take the player slot here, and neither does a car
    // that spawns while the slot is filled.
    if (registerFirstVehicleAsPlayer && !activePlayerVehicle && !car->externalController) activePlayerVehicle = car;
}

void Kadrel_SceneManager::VehicleDestroyed(Kadrel_CarControllerV3* car) {
    allVehicles.erase(std::remove_if(allVehicles.begin(), allVehicles.end(),
                                     [car](auto& h) { return !h || h.get() == car; }),
                      allVehicles.end());
}

void Kadrel_SceneManager::CameraSpawned(eng::GameObject* go) {
    if (!go) return;
    if (auto* rig = go->GetComponent<Kadrel_Camera>()) activePlayerCamera = rig;
}

// dynamic_cast of a null pointer gives null, so an empty handle and a vehicle of another kind look
// the same to the caller.
Kadrel_CarControllerV3* Kadrel_SceneManager::activeCar() const {
    return dynamic_cast<Kadrel_CarControllerV3*>(activePlayerVehicle.get());
}

// Passing null empties the vehicle slot but leaves the rig's target as it is; DeRegisterPlayer is
// the call that also releases the rig.
void Kadrel_SceneManager::RegisterPlayer(eng::Behaviour* car) {
    activePlayerVehicle = car;
    if (auto* rig = activePlayerCamera.get(); rig && car) rig->SetTarget(car->gameObject());
}

void Kadrel_SceneManager::RegisterPlayer(Kadrel_CarControllerV3* car, bool controllable) {
    RegisterPlayer(static_cast<eng::Behaviour*>(car));
    if (car) car->canControl = controllable;
}

// The overloads build on each other: vehicle slot and rig target first, then canControl, then the
// engine state.
void Kadrel_SceneManager::RegisterPlayer(Kadrel_CarControllerV3* car, bool controllable, bool engineState) {
    RegisterPlayer(car, controllable);
    if (car) car->SetEngine(engineState);
}

void Kadrel_SceneManager::DeRegisterPlayer() {
    // Has to come before the reset below, because activeCar() reads the handle that the reset
    // empties.
    if (auto* car = activeCar()) car->canControl = false;
    activePlayerVehicle.reset();
    if (auto* rig = activePlayerCamera.get()) rig->RemoveTarget();
}
