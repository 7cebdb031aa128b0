#pragma once
// The one road by which the game replaces its scenes: one scene by index as the only scene and,
// optionally, a world scene beside it, with time stopped and background loading at high priority,
// one load at a time. A caller's loading screen is kept on top by LoadingCover until all is in.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

class LoadingCover;

class SceneLoader : public eng::Behaviour {
public:
    static constexpr int NoZone = -1;
    /// From acceptance of a load to its very end (after the cover is gone).
    static inline bool IsLoading = false;

    static void Describe(eng::TypeBuilder<SceneLoader>& t) {}

    static void Load(int sceneIndex) { LoadWithZone(sceneIndex, NoZone, nullptr); }
    /// Drops the request with a warning while another load runs.
    static void LoadWithZone(int sceneIndex, int zoneIndex, eng::GameObject* loadingScreen);

    /// Start-of-process state: idle, runner forgotten.
    static void ResetStaticState();

private:
    static SceneLoader* Runner();
    eng::Routine LoadRoutine(int sceneIndex, int zoneIndex, eng::Handle<eng::GameObject> loadingScreen);
    static inline eng::Handle<SceneLoader> runner_;
};

/// On the canvas object that holds a kept loading screen; its removal ends the cover.
class LoadingCover : public eng::Behaviour {
public:
    static constexpr int SortingOrder = 32767;

    static void Describe(eng::TypeBuilder<LoadingCover>& t) {}

    /// Lifts the screen onto a top-most canvas with a black backdrop, kept across scene loads.
    static LoadingCover* Keep(eng::GameObject* loadingScreen);
    /// Destroys the cover's object, and with it the screen and the backdrop.
    void Remove();
    /// After a failed load the old scene stays: the screen goes back where it was, switched off.
    void Abandon();

private:
    eng::Handle<eng::GameObject> screen_;
    eng::Handle<eng::GameObject> backdrop_;
    eng::Handle<eng::Transform> screenParent_;  // where the screen sat before it was lifted
    int screenSibling_ = 0;
    int screenSortingOrder_ = 0;
    bool ownObject_ = false;  // the cover made its own "LoadingCover" canvas
    eng::Scene screenScene_;   // the scene a root-canvas screen belonged to before it was kept
};

/// Scene component through which the menu and riding scenes change scenes.
class ChangeScene : public eng::Behaviour {
public:
    eng::Handle<eng::GameObject> LoadingScreen;  ///< inactive until used

    static void Describe(eng::TypeBuilder<ChangeScene>& t);
    void Start() override;

    void LevelLoader(int sceneIndex);
    void SelectChallengeLevelScene(int zoneID);
    void RaceSelector(int IntDelNivel);
    void noSelectChallenge();
};
