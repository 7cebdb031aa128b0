#pragma once
// The packaged-resource store: files under one content root, loaded by resource path and cached.
//
// A path names a file relative to the root, with or without its extension ("templates/Player"
// finds "templates/Player.json"). What a file holds decides its type:
//   {"template": "Name", "object": {...}}        -> Template
//   {"type": "SomeSettings", "fields": {...}}    -> that settings asset type
//   other .json, .txt, .csv, .md, .xml           -> TextAsset
//   anything else (sounds, images)               -> BytesAsset
// Scene files ({"scene": ...}) are read by the scene manager, not loaded as assets.
// Paths are confined to the root: absolute paths, ".." and links leading out are refused.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "engine/content/Asset.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"

namespace eng {

/// An asynchronous load; `asset` is set (or left null) when it completes.
class ResourceRequest : public AsyncOperation {
public:
    std::shared_ptr<Asset> asset;
    template <typename T> std::shared_ptr<T> Get() const { return std::dynamic_pointer_cast<T>(asset); }
};

/// Release of unused assets; reports how long it took.
class UnloadAssetsOperation : public AsyncOperation {
public:
    double duration = 0;   ///< seconds of real time spent releasing
    int released = 0;      ///< cache entries dropped
};

class Resources {
public:
    /// The content root; by default `MOTOCITY_CONTENT` or "content" in the working directory.
    static void SetRoot(const std::string& dir);
    /// Registers the layer names of data/layers.json under the root, when there is one.
    static void LoadLayerNames();
    static std::string Root();

    /// The asset at `path` if it holds a T; null (with a log line) when missing, refused, malformed
    /// or of another type.
    template <typename T> static std::shared_ptr<T> Load(const std::string& path) {
        auto a = LoadAny(path);
        if (!a) return nullptr;
        auto t = std::dynamic_pointer_cast<T>(a);
        if (!t) WrongType(path, typeid(T).name());
        return t;
    }
    static std::shared_ptr<Asset> LoadAny(const std::string& path);

    /// Starts a load that completes over the next frames.
    template <typename T> static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& path) {
        return LoadAsyncChecked(path, [](const Asset* a) { return dynamic_cast<const T*>(a) != nullptr; },
                                typeid(T).name());
    }

    /// Drops cached assets nobody else holds, at the next frame.
    static std::shared_ptr<UnloadAssetsOperation> UnloadUnusedAssets();
    /// Memory pressure: tells every behaviour (OnLowMemory) and `lowMemory` subscribers.
    /// The desktop never raises it; tests and the probe do.
    static void RaiseLowMemory();
    static inline Event<> lowMemory;

    /// The file a resource path names inside the root, or nothing (logged) when refused or missing.
    static std::optional<std::filesystem::path> Resolve(const std::string& path);
    /// The same without a log line: on failure `why` says what went wrong ("nothing" when missing).
    static std::optional<std::filesystem::path> Resolve(const std::string& path, std::string& why);
    /// Reads and parses a JSON file under the root; errors name the file.
    static std::optional<Json> ReadJson(const std::string& path);
    /// The same without a log line, for callers that say what the failure means in their own line.
    static std::optional<Json> ReadJson(const std::string& path, std::string& why);
    /// The bytes of a file under the root; false with `why` ("no such file", "refused path: ...",
    /// "cannot read the file") as ReadJson says it.
    static bool ReadText(const std::string& path, std::string& data, std::string& why);
    /// Number of cached assets (for tests and benchmarks).
    static size_t CachedCount();

    /// Logs that `path` holds something other than the asked-for type.
    static void WrongType(const std::string& path, const char* type);

private:
    static std::shared_ptr<ResourceRequest> LoadAsyncChecked(const std::string& path,
                                                             std::function<bool(const Asset*)> isWanted,
                                                             const char* type);
};

/// Deepest nesting of lists and objects a content or settings file may have.
constexpr int kMaxJsonDepth = 256;
/// Parses the JSON text of a file. Null, with `why` giving the byte and the reason, when it is not
/// JSON or nests deeper than kMaxJsonDepth (which would exhaust the stack of whoever walks it).
std::optional<Json> ParseJson(std::string_view text, std::string& why);

/// Builds a template into the active scene (or under `parent`), named "<template name>(Clone)".
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

}  // namespace eng
