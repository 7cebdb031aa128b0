#pragma once
// A packaged asset named by its resource path, loaded only when a caller asks for it, so that
// settings and components can point at heavy assets (bike templates, textures, maps) cheaply.
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/FieldCodec.h"

struct ResourcesRef {
    std::string assetGuid;  ///< the content editor's id of the asset; never read at run time
    std::string path;       ///< resource path without extension

    bool IsSet() const { return !path.empty(); }

    /// The asset at `path` if it is a T; none when unset (the store is not touched), missing or of another type.
    template <typename T>
    std::shared_ptr<T> Load() const {
        if (!IsSet()) return nullptr;
        return eng::Resources::Load<T>(path);
    }

    /// A request whose asset is read when it is done; none when unset (nothing is started).
    template <typename T>
    std::shared_ptr<eng::ResourceRequest> LoadAsync() const {
        if (!IsSet()) return nullptr;
        return eng::Resources::LoadAsync<T>(path);
    }

    /// The path, or "(sin asignar)" for an unset reference.
    std::string ToString() const { return IsSet() ? path : "(sin asignar)"; }

    bool operator==(const ResourcesRef&) const = default;
};

/// In files: {"assetGuid": text, "path": text}; either key may be left out.
template <>
struct eng::FieldCodec<ResourcesRef> {
    static std::string Kind() { return "ResourcesRef"; }
    static Json Save(const ResourcesRef& r, SaveContext&) { return Json{{"assetGuid", r.assetGuid}, {"path", r.path}}; }
    static bool Load(ResourcesRef& r, const Json& j, LoadContext& ctx);
};
