/*
 * Declares the one World that the frame loop and the scene table both work on, reached through
 * W(). Objects appear in it as plain pointers, which must be taken out before the object is freed,
 * except in the destroy queue, which holds handles.
 */
#pragma once
// State shared by the object model's implementation files.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng::detail {

struct SceneData {
    int handle = 0;
    std::string name, path;
    int buildIndex = -1;
    bool loaded = true;
    bool hidden = false;  // the keep-across-loads scene
    std::vector<GameObject*> roots;
};

struct ListEntry {
    Behaviour* b;
    int order;
    uint64_t seq;
};

struct DispatchList {
    std::vector<ListEntry> items;
    std::vector<ListEntry> pending;
    // Number of emptied slots in items; Merge compacts only when it is not zero.
    size_t nulls = 0;
    void Add(Behaviour* b, int order, uint64_t seq) { pending.push_back({b, order, seq}); }
    void Remove(const Behaviour* b, int order, uint64_t seq);
    void Merge();
};

struct DestroyEntry {
    Handle<Object> target;
    // Scaled time at which the destroy falls due.
    double time;
};

struct World {
    std::vector<SceneData> scenes;
    int activeScene = 0;
    int nextSceneHandle = 1;
    int ddolHandle = 0;
    DispatchList lists[static_cast<int>(CallbackList::Count)];
    std::vector<Behaviour*> startQueue;
    std::vector<DestroyEntry> destroys;
    std::vector<class EngineSystem*> systems;
    uint64_t nextSeq = 1;
    bool inFrame = false;
};

World& W();
SceneData* FindScene(int handle);
void AddRoot(GameObject* go, int sceneHandle);
void RemoveRoot(GameObject* go);

}  // namespace eng::detail
