#pragma once
// A scene as a value: a handle into the loaded-scene table.
#include <string>
#include <vector>

namespace eng {

class GameObject;

struct Scene {
    int handle = 0;

    bool IsValid() const;
    const std::string& name() const;
    const std::string& path() const;
    int buildIndex() const;
    bool isLoaded() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene&) const = default;
};

/// The table of scenes the object model knows; the scene manager builds loading on it.
class Scenes {
public:
    /// A new, empty, loaded scene.
    static Scene Create(const std::string& name, int buildIndex = -1, const std::string& path = "");
    /// Destroys every object of the scene now (disable and destroy callbacks run) and forgets it.
    static void Unload(Scene s);
    /// Destroys every object of the scene now, also those its destroy callbacks move to its root.
    static void DestroyRoots(Scene s);
    static Scene Active();
    static bool SetActive(Scene s);
    /// Loaded scenes in load order (not the keep-across-loads scene).
    static std::vector<Scene> Loaded();
    static Scene FindByName(const std::string& name);
    static Scene FindByBuildIndex(int index);
    /// The hidden scene that holds objects kept across loads.
    static Scene DontDestroyOnLoad();
    static void SetLoaded(Scene s, bool loaded);
};

}  // namespace eng
