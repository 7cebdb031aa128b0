/*
 * Keeps the table of scenes and the root objects of each. A Scene is only a number, looked up in
 * the table at each use, so a value whose scene was unloaded reads as invalid and gives empty
 * results. Unloading destroys the roots through Runtime, with callbacks, before the table entry
 * goes.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeInternal.h"

namespace eng {

using namespace detail;

namespace detail {
// The pointer leads into the scenes vector, so adding or removing a scene can invalidate it; look
// it up again after running callbacks.
SceneData* FindScene(int handle) {
    for (auto& s : W().scenes)
        if (s.handle == handle) return &s;
    return nullptr;
}

void AddRoot(GameObject* go, int sceneHandle) {
    SceneData* s = FindScene(sceneHandle);
    if (!s) return;
    s->roots.push_back(go);
    // Each object below the root carries the handle too, not just the root.
    go->ForEachInHierarchy(true, [&](GameObject* g) { g->sceneHandle_ = sceneHandle; });
}

void RemoveRoot(GameObject* go) {
    // Relies on sceneHandle_ still naming the scene that lists the object, so call it before
    // changing the handle.
    if (SceneData* s = FindScene(go->sceneHandle_)) std::erase(s->roots, go);
}
}  // namespace detail

namespace {
const std::string kEmpty;

void FreeWithoutCallbacks(GameObject* go) {
    // Walks a copy of the child list, because the children are deleted during the loop.
    auto kids = go->transform()->children();
    for (auto* k : kids) FreeWithoutCallbacks(k->gameObject());
    for (auto& c : go->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) Routines::StopAll(b);
    delete go;
}
}  // namespace

bool Scene::IsValid() const { return handle != 0 && FindScene(handle) != nullptr; }
const std::string& Scene::name() const {
    auto* s = FindScene(handle);
    return s ? s->name : kEmpty;
}
const std::string& Scene::path() const {
    auto* s = FindScene(handle);
    return s ? s->path : kEmpty;
}
int Scene::buildIndex() const {
    auto* s = FindScene(handle);
    return s ? s->buildIndex : -1;
}
bool Scene::isLoaded() const {
    auto* s = FindScene(handle);
    return s && s->loaded;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    auto* s = FindScene(handle);
    return s ? s->roots : std::vector<GameObject*>{};
}

Scene Scenes::Create(const std::string& name, int buildIndex, const std::string& path) {
    SceneData d;
    d.handle = W().nextSceneHandle++;
    d.name = name;
    d.buildIndex = buildIndex;
    d.path = path;
    W().scenes.push_back(d);
    // The first scene created becomes active; later ones leave the choice alone.
    if (W().activeScene == 0) W().activeScene = d.handle;
    return Scene{d.handle};
}

void Scenes::Unload(Scene s) {
    SceneData* d = FindScene(s.handle);
    if (!d || d->hidden) return;
    DestroyRoots(s);
    std::erase_if(W().scenes, [&](const SceneData& x) { return x.handle == s.handle; });
    // The first visible loaded scene takes over. If there is none the handle stays 0, and Active()
    // returns an invalid scene.
    if (W().activeScene == s.handle) {
        W().activeScene = 0;
        for (auto& x : W().scenes)
            if (!x.hidden && x.loaded) {
                W().activeScene = x.handle;
                break;
            }
    }
}

void Scenes::DestroyRoots(Scene s) {
    // Destroy callbacks may move objects to the scene's root or create new ones there: the scene
    // is empty only when a pass finds no roots left.
    for (int pass = 0; pass < 64; ++pass) {
        // Looked up in each pass, since the callbacks of the last one may have changed the scene
        // table.
        SceneData* d = FindScene(s.handle);
        if (!d || d->roots.empty()) return;
        // Handles, because destroying one root may free another that comes later in the list.
        std::vector<Handle<GameObject>> roots(d->roots.begin(), d->roots.end());
        for (auto& r : roots)
            if (r) Runtime::DestroyImmediate(r.get());
    }
    SceneData* d = FindScene(s.handle);
    if (!d || d->roots.empty()) return;
    Log::WarningF("Scene '{}': destroy callbacks keep creating objects; {} freed without callbacks", d->name,
                  d->roots.size());
    // After 64 passes with roots left over, the rest are freed without callbacks, so nothing can
    // refill the scene.
    auto roots = std::move(d->roots);
    d->roots.clear();
    for (auto* r : roots) FreeWithoutCallbacks(r);
}

Scene Scenes::Active() { return Scene{W().activeScene}; }

bool Scenes::SetActive(Scene s) {
    SceneData* d = FindScene(s.handle);
    if (!d || d->hidden || !d->loaded) return false;
    W().activeScene = s.handle;
    return true;
}

std::vector<Scene> Scenes::Loaded() {
    std::vector<Scene> out;
    for (auto& s : W().scenes)
        if (!s.hidden) out.push_back(Scene{s.handle});
    return out;
}

Scene Scenes::FindByName(const std::string& name) {
    for (auto& s : W().scenes)
        if (!s.hidden && s.name == name) return Scene{s.handle};
    return {};
}

Scene Scenes::FindByBuildIndex(int index) {
    for (auto& s : W().scenes)
        if (!s.hidden && s.buildIndex == index) return Scene{s.handle};
    return {};
}

Scene Scenes::DontDestroyOnLoad() {
    // Created on first use and added to the table directly, since Create could make it the active
    // scene.
    if (!W().ddolHandle) {
        SceneData d;
        d.handle = W().nextSceneHandle++;
        d.name = "DontDestroyOnLoad";
        d.hidden = true;
        W().scenes.push_back(d);
        W().ddolHandle = d.handle;
    }
    return Scene{W().ddolHandle};
}

void Scenes::SetLoaded(Scene s, bool loaded) {
    if (SceneData* d = FindScene(s.handle)) d->loaded = loaded;
}

}  // namespace eng
