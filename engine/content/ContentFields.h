#pragma once
// Field kinds that reach outside the object file: asset references by resource path,
// {assetGuid, path} resource references and button bindings.
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/TypeRegistry.h"

namespace eng {

/// A settings asset, template or file referenced by resource path; resolved when loaded.
template <typename T>
struct AssetRef {
    std::string path;            ///< resource path as written in the file
    std::shared_ptr<T> asset;    ///< the loaded asset, null when missing or of another type

    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

/// A packaged resource named by GUID and path, as written by the content tools.
struct ResourceRef {
    std::string assetGuid;
    std::string path;
    bool operator==(const ResourceRef&) const = default;
};

/// A binding set in content (buttons, UI events): calls a bindable method of a component with a
/// fixed argument, or with the event's own value when it has none.
struct MethodBinding {
    Handle<Component> target;
    std::string method;
    CallArg argument;   ///< none, int, float, string or bool

    /// Calls the method; false (with a warning, once per binding text) when the target is gone or
    /// has no such method.
    bool Invoke(const CallArg& eventValue = {}) const;
};

template <typename T>
struct FieldCodec<AssetRef<T>> {
    static std::string Kind() { return "asset"; }
    static Json Save(const AssetRef<T>& r, SaveContext&) {
        if (r.path.empty()) return nullptr;
        return Json{{"asset", r.path}};
    }
    static bool Load(AssetRef<T>& r, const Json& j, LoadContext& ctx) {
        r = {};
        if (j.is_null()) return true;
        if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string()) {
            ctx.Error("expected an asset reference {\"asset\": path}");
            return false;
        }
        r.path = j["asset"].get<std::string>();
        r.asset = Resources::Load<T>(r.path);
        if (!r.asset) {
            ctx.Error("asset \"" + r.path + "\" is missing or of another type");
            return false;
        }
        return true;
    }
};

template <>
struct FieldCodec<ResourceRef> {
    static std::string Kind() { return "resource"; }
    static Json Save(const ResourceRef& r, SaveContext&) { return Json{{"assetGuid", r.assetGuid}, {"path", r.path}}; }
    static bool Load(ResourceRef& r, const Json& j, LoadContext& ctx);
};

/// In files: {"target": {"ref": id, "component": "Type"}, "method": "Name", "argument": 3 | 1.5 | "text" | true}
/// ("arg" is read too).
template <>
struct FieldCodec<MethodBinding> {
    static std::string Kind() { return "binding"; }
    static Json Save(const MethodBinding& b, SaveContext& ctx);
    static bool Load(MethodBinding& b, const Json& j, LoadContext& ctx);
};

}  // namespace eng
