#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"

ENG_COMPONENT(Kadrel_SceneManager, eng::Behaviour);

namespace {
eng::Handle<Kadrel_SceneManager> g_instance;
const bool g_reset = eng::StaticReset::Register([] { g_instance.reset(); });
}  // namespace

void Kadrel_SceneManager::Describe(eng::TypeBuilder<Kadrel_SceneManager>& t) {
    t.Field("activePlayerCamera", &Kadrel_SceneManager::activePlayerCamera)
        .Field("activePlayerVehicle", &Kadrel_SceneManager::activePlayerVehicle);
    t.Method("DeRegisterPlayer", &Kadrel_SceneManager::DeRegisterPlayer);
}

Kadrel_SceneManager* Kadrel_SceneManager::Instance() {
    if (auto* m = g_instance.get()) return m;
    auto* m = eng::GameObject::FindObjectOfType<Kadrel_SceneManager>();
    if (!m) m = eng::GameObject::Create("_KadrelSceneManager")->AddComponent<Kadrel_SceneManager>();
    g_instance = m;
    return m;
}

void Kadrel_SceneManager::Awake() {
    if (!g_instance) g_instance = this;
    cameraSpawned_ = Kadrel_Camera::OnCameraSpawned.Subscribe([this](eng::GameObject* go) { CameraSpawned(go); });
    // A rig enabled before this manager existed (or before a lazy Instance()) announced itself to
    // nobody; take it up so the drag surface and the button still reach it.
    if (!activePlayerCamera)
        if (auto* rig = eng::GameObject::FindObjectOfType<Kadrel_Camera>()) activePlayerCamera = rig;
}

void Kadrel_SceneManager::OnDestroy() {
    Kadrel_Camera::OnCameraSpawned.Unsubscribe(cameraSpawned_);
    if (g_instance.get() == this) g_instance.reset();
}

void Kadrel_SceneManager::CameraSpawned(eng::GameObject* go) {
    if (!go) return;
    if (auto* rig = go->GetComponent<Kadrel_Camera>()) activePlayerCamera = rig;
}

void Kadrel_SceneManager::RegisterPlayer(eng::Behaviour* car) {
    activePlayerVehicle = car;
    if (auto* rig = activePlayerCamera.get(); rig && car) rig->SetTarget(car->gameObject());
}

void Kadrel_SceneManager::DeRegisterPlayer() {
    activePlayerVehicle.reset();
    if (auto* rig = activePlayerCamera.get()) rig->RemoveTarget();
}
