/*
 * Queues scene loads and unloads and carries them out from SceneSystem::OnInput, with everything
 * shared through the single State. LoadScene only adds to the pending list, while the asynchronous
 * calls return a SceneOperation that callers can watch. Each frame handles pending loads first,
 * then unloads, then asynchronous loads that are ready, and finally advances the remaining ones.
 * Both kinds of load end in Apply, which replaces or adds scenes, builds the objects and tells the
 * listeners. Scenes are found through the build list, read from the content folder unless
 * SetBuildList supplied one.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <deque>
#include <fmt/format.h>
#include <optional>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

namespace eng {

namespace {

// Created by StartAsync with a scene that is listed but not yet loaded. OnInput later fills in
// either doc or why, and Apply consumes them. The entry is a copy, so a change of the build list
// does not affect a load under way.
struct AsyncLoad {
    std::shared_ptr<SceneOperation> op;
    BuildListEntry entry;
    LoadSceneMode mode;
    std::optional<SceneDocument> doc;
    std::string why;  ///< why the file could not be read, once read
    bool read = false;
};

struct SyncLoad {
    BuildListEntry entry;
    LoadSceneMode mode;
};

// Applies queued loads and drives asynchronous ones at the start of each frame.
class SceneSystem : public EngineSystem {
public:
    SceneSystem() { order = -100; }
    void OnInput() override;
};

struct State {
    std::vector<BuildListEntry> buildList;
    bool buildListSet = false;       // given by SetBuildList: never re-read
    std::string buildListRoot;       // content root the list was read from
    bool buildListRead = false;
    std::vector<SyncLoad> pending;
    std::deque<AsyncLoad> loads;
    std::vector<std::shared_ptr<SceneOperation>> unloads;
    bool systemAdded = false;
    SceneSystem system;
};
State& S() {
    static State s;
    return s;
}
[[maybe_unused]] bool reset_ = StaticReset::Register([] {
    State& s = S();
    s.buildList.clear();
    s.buildListSet = s.buildListRead = false;
    s.buildListRoot.clear();
    s.pending.clear();
    s.loads.clear();
    s.unloads.clear();
    s.systemAdded = false;  // the runtime reset drops systems
});

// Registers the system on the first request, and again on the first one after a reset.
void EnsureSystem() {
    if (S().systemAdded) return;
    Runtime::AddSystem(&S().system);
    S().systemAdded = true;
}

void ReadBuildList() {
    State& s = S();
    s.buildList.clear();
    // Set before the file is opened, so a missing or malformed list stays empty and is not read
    // again until the content root changes.
    s.buildListRead = true;
    s.buildListRoot = Resources::Root();
    auto doc = Resources::ReadJson("build_list.json");
    if (!doc) return;
    const char* file = "build_list.json";
    if (!doc->is_object() || !(*doc)["scenes"].is_array()) {
        Log::Error(fmt::format("{}: /scenes: expected a list of scenes", file));
        return;
    }
    const Json& list = (*doc)["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string()) {
            Log::Error(fmt::format("{}: /scenes/{}: expected {{\"name\": text, \"file\": path}}", file, i));
            continue;
        }
        // The index counts accepted entries, not positions in the file: if the second of three is
        // malformed, the third gets index 1.
        s.buildList.push_back({static_cast<int>(s.buildList.size()), e["name"].get<std::string>(),
                               e["file"].get<std::string>()});
    }
}

// The pointer leads into the build list and is good only until that list is read again or
// replaced, so StartAsync and Queue copy the entry at once.
const BuildListEntry* FindEntry(int index) {
    auto& list = SceneManager::BuildList();
    if (index >= 0 && index < static_cast<int>(list.size())) return &list[index];
    Log::Error(fmt::format("Scene with build index {} couldn't be loaded because it has not been added to the build list", index));
    return nullptr;
}

const BuildListEntry* FindEntry(const std::string& name) {
    // Either the name or the file path matches, and the first hit wins when entries share a name.
    for (auto& e : SceneManager::BuildList())
        if (e.name == name || e.file == name) return &e;
    Log::Error(fmt::format("Scene '{}' couldn't be loaded because it has not been added to the build list", name));
    return nullptr;
}

bool StillLoading(Scene s) {
    for (auto& l : S().loads)
        if (l.op->scene == s) return true;
    return false;
}

void UnloadNow(Scene s) {
    // Objects go first; listeners still see the scene's name and index.
    Scenes::DestroyRoots(s);
    SceneManager::sceneUnloaded.Invoke(s);
    Scenes::Unload(s);
}

/// Builds a scene from its file; `target` is the listed-while-loading scene of an async load.
std::optional<SceneDocument> ReadScene(const std::string& file, std::string& why) {
    std::string text;
    if (!Resources::ReadText(file, text, why)) return std::nullopt;
    return SceneDocument::Parse(std::move(text), why);
}

// A queued load passes neither target nor doc, so the file is read here; an asynchronous one
// passes its listed scene and what it has read. The document is secured before any scene is
// unloaded, so a file that cannot be read leaves the current scenes standing.
Scene Apply(const BuildListEntry& entry, LoadSceneMode mode, Scene target, std::optional<SceneDocument> doc,
            std::string why) {
    // A reason already given means the asynchronous read failed; it is reported without a second
    // try.
    if (!doc && why.empty()) doc = ReadScene(entry.file, why);
    if (!doc) {
        Log::Error(fmt::format("{}: {}; scene '{}' couldn't be loaded", entry.file, why, entry.name));
        // StartAsync listed this scene in advance, so a failed load has to take it off again.
        if (target.IsValid()) Scenes::Unload(target);
        return {};
    }
    // Spares the target and the scenes of loads still in the queue, whose operations go on
    // referring to them.
    if (mode == LoadSceneMode::Single)
        for (Scene s : Scenes::Loaded())
            if (s != target && s.isLoaded() && !StillLoading(s)) UnloadNow(s);
    if (!target.IsValid()) target = Scenes::Create(entry.name, entry.index, entry.file);
    // Marked loaded, and for Single made active, before the objects are built, so code that runs
    // during the build finds the scene in that state. Listeners are called only once the objects
    // exist.
    Scenes::SetLoaded(target, true);
    if (mode == LoadSceneMode::Single) {
        Scenes::SetActive(target);
        Time::MarkLevelLoad();
    }
    BuildSceneObjects(*doc, entry.file, target);
    SceneManager::sceneLoaded.Invoke(target, mode);
    return target;
}

// Progress per frame towards the 0.9 at which a load may activate. Starting from 0, High takes two
// frames, the default three and Low six. The steps only pace the load: the file is read whole on
// its first frame.
float StepFor(ThreadPriority p) {
    switch (p) {
        case ThreadPriority::High: return 0.45f;
        case ThreadPriority::Low: return 0.15f;
        default: return 0.3f;
    }
}

void SceneSystem::OnInput() {
    SceneManager::FlushPendingLoads();

    // Taken out of the shared state first, so an unload requested by a listener waits for the next
    // frame and does not disturb this loop.
    auto unloads = std::move(S().unloads);
    S().unloads.clear();
    for (auto& op : unloads) {
        // A Single load may have removed the scene in the meantime; the operation still completes,
        // so nobody waits on it forever.
        if (op->scene.IsValid()) UnloadNow(op->scene);
        op->SetProgress(1);
        op->Complete();
    }

    // Activation in request order: a held load keeps later ones waiting.
    while (!S().loads.empty()) {
        AsyncLoad& front = S().loads.front();
        if (front.op->progress() < 0.9f || !front.op->allowSceneActivation) break;
        // Leaves the queue before Apply runs, so StillLoading no longer counts it and listeners
        // can start further loads.
        AsyncLoad l = std::move(front);
        S().loads.pop_front();
        Scene s = Apply(l.entry, l.mode, l.op->scene, std::move(l.doc), std::move(l.why));
        // A failed load also reaches progress 1 and completes; it shows only in the scene, which
        // is then invalid.
        l.op->scene = s;
        l.op->SetProgress(1);
        l.op->Complete();
    }
    // Comes after the activation loop, so a load that reaches 0.9 here is activated on the next
    // frame at the earliest.
    for (auto& l : S().loads) {
        if (!l.read) {
            // Set whatever the outcome, so a failed read is not repeated each frame.
            l.read = true;
            l.doc = ReadScene(l.entry.file, l.why);
        }
        l.op->SetProgress(std::min(0.9f, l.op->progress() + StepFor(l.op->priority)));
    }
}

std::shared_ptr<SceneOperation> StartAsync(const BuildListEntry* e, LoadSceneMode mode) {
    if (!e) return nullptr;
    EnsureSystem();
    auto op = std::make_shared<SceneOperation>();
    // Only the starting value: StepFor reads the priority from the operation each frame, so a
    // caller can change it during the load.
    op->priority = Application::backgroundLoadingPriority();
    op->scene = Scenes::Create(e->name, e->index, e->file);
    Scenes::SetLoaded(op->scene, false);
    S().loads.push_back({op, *e, mode, std::nullopt, {}, false});
    return op;
}

void Queue(const BuildListEntry* e, LoadSceneMode mode) {
    if (!e) return;
    EnsureSystem();
    S().pending.push_back({*e, mode});
}

}  // namespace

const std::vector<BuildListEntry>& SceneManager::BuildList() {
    State& s = S();
    // A list from SetBuildList is kept as it is; one read from file is read again when the content
    // root changes.
    if (!s.buildListSet && (!s.buildListRead || s.buildListRoot != Resources::Root())) ReadBuildList();
    return s.buildList;
}

void SceneManager::SetBuildList(std::vector<BuildListEntry> list) {
    // Renumbered by position, because FindEntry uses a build index as a position in the list.
    for (size_t i = 0; i < list.size(); ++i) list[i].index = static_cast<int>(i);
    S().buildList = std::move(list);
    S().buildListSet = true;
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) { Queue(FindEntry(buildIndex), mode); }
void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { Queue(FindEntry(name), mode); }

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return StartAsync(FindEntry(buildIndex), mode);
}
std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    return StartAsync(FindEntry(name), mode);
}

// Only queues the request: the scene stays loaded until the next OnInput. The scene kept across
// loads is refused like an invalid one.
std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    if (!scene.IsValid() || !scene.isLoaded() || scene == Scenes::DontDestroyOnLoad()) {
        Log::Warning("Unloading an invalid or not loaded scene");
        return nullptr;
    }
    // As on the platform we stand in for: one unload per scene; a second request gets none.
    for (auto& pending : S().unloads)
        if (pending->scene == scene) {
            Log::Warning(fmt::format("Scene '{}' is already being unloaded", scene.name()));
            return nullptr;
        }
    EnsureSystem();
    auto op = std::make_shared<SceneOperation>();
    op->scene = scene;
    S().unloads.push_back(op);
    return op;
}
std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    return UnloadSceneAsync(Scenes::FindByName(name));
}
std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    return UnloadSceneAsync(Scenes::FindByBuildIndex(buildIndex));
}

void SceneManager::FlushPendingLoads() {
    // A load requested by a scene-loaded listener runs after the ones already queued.
    while (!S().pending.empty()) {
        // Moved out and erased before Apply, since a listener may add to the vector and invalidate
        // references into it. The loop then runs that new load within the same flush.
        SyncLoad l = std::move(S().pending.front());
        S().pending.erase(S().pending.begin());
        Apply(l.entry, l.mode, {}, std::nullopt, {});
    }
}

bool SceneManager::SetActiveScene(Scene s) {
    if (Scenes::SetActive(s)) return true;
    Log::Warning("SetActiveScene failed: the scene is not loaded");
    return false;
}

int SceneManager::sceneCount() { return static_cast<int>(Scenes::Loaded().size()); }

Scene SceneManager::GetSceneAt(int index) {
    auto all = Scenes::Loaded();
    // An index out of range yields an invalid scene without a log line.
    if (index < 0 || index >= static_cast<int>(all.size())) return {};
    return all[index];
}

bool SceneManager::MoveGameObjectToScene(GameObject* go, Scene scene) {
    if (!go || go->transform()->parent()) {
        Log::Warning("MoveGameObjectToScene: only a root object can change scenes");
        return false;
    }
    if (!scene.IsValid() || !scene.isLoaded()) {
        Log::WarningF("MoveGameObjectToScene: the scene of '{}' is not loaded", go->name());
        return false;
    }
    if (go->scene() == scene) return true;
    // Removed from the old scene before it is added to the new one, so the object is not a root of
    // both.
    detail::RemoveRoot(go);
    detail::AddRoot(go, scene.handle);
    return true;
}

}  // namespace eng
