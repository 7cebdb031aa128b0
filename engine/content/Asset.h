#pragma once
// Loadable assets: the base every resource-store entry derives from, settings assets with fields
// declared once (like components), and the built-in kinds (templates, text, raw bytes).
//
// A settings asset file is {"type": "SceneControllerSettings", "fields": {...}}; fields left out
// keep the defaults the type sets at construction.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace eng {

struct AssetTypeInfo;

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;   ///< file name without extension
    std::string path;   ///< resource path it was loaded from, relative to the content root
    /// The settings type it was made as; null for templates, text and bytes.
    const AssetTypeInfo* assetType() const { return type_; }

private:
    friend class AssetRegistry;
    const AssetTypeInfo* type_ = nullptr;
};

/// An object template: one object JSON, built with Instantiate.
class Template : public Asset {
public:
    Json object;
};

/// Text and CSV files.
class TextAsset : public Asset {
public:
    std::string text;
};

/// Any other file (sounds, images): its bytes as stored.
class BytesAsset : public Asset {
public:
    std::vector<unsigned char> bytes;
};

struct AssetFieldInfo {
    std::string name;   ///< as written in files
    std::string kind;   ///< readable type name ("float", "asset", ...)
    std::function<Json(const Asset*, SaveContext&)> save;
    std::function<bool(Asset*, const Json&, LoadContext&)> load;
};

struct AssetTypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Asset>()> create;
    std::vector<AssetFieldInfo> fields;
    const AssetFieldInfo* FindField(std::string_view n) const;
};

class AssetRegistry {
public:
    static const AssetTypeInfo* Find(std::string_view name);
    static const AssetTypeInfo* Find(std::type_index t);
    template <typename T> static const AssetTypeInfo* Of() { return Find(std::type_index(typeid(T))); }
    static void Add(std::unique_ptr<AssetTypeInfo> info);
    /// A fresh asset of the named type with its defaults, or null for an unknown type.
    static std::unique_ptr<Asset> Create(std::string_view name);
};

/// Builder handed to a settings type's `static void Describe(AssetBuilder<T>&)`.
template <typename T>
class AssetBuilder {
public:
    explicit AssetBuilder(AssetTypeInfo& info) : info_(info) {}
    template <typename M, typename C>
    AssetBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        AssetFieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<M>::Kind();
        f.save = [member](const Asset* a, SaveContext& ctx) {
            return FieldCodec<M>::Save(static_cast<const C*>(static_cast<const T*>(a))->*member, ctx);
        };
        f.load = [member](Asset* a, const Json& j, LoadContext& ctx) {
            return FieldCodec<M>::Load(static_cast<C*>(static_cast<T*>(a))->*member, j, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

private:
    AssetTypeInfo& info_;
};

template <typename T>
struct AssetRegistrar {
    explicit AssetRegistrar(const char* name) {
        auto info = std::make_unique<AssetTypeInfo>();
        info->name = name;
        info->type = typeid(T);
        info->create = [] { return std::unique_ptr<Asset>(new T()); };
        AssetBuilder<T> b(*info);
        if constexpr (requires(AssetBuilder<T>& x) { T::Describe(x); }) T::Describe(b);
        AssetRegistry::Add(std::move(info));
    }
};

/// Registers a settings asset type at start-up: `ENG_ASSET(SceneControllerSettings);` in its .cpp.
#define ENG_ASSET(T) static ::eng::AssetRegistrar<T> ENG_ASSET_CAT(eng_asset_registrar_, __LINE__)(#T)
#define ENG_ASSET_CAT2(a, b) a##b
#define ENG_ASSET_CAT(a, b) ENG_ASSET_CAT2(a, b)

/// Builds a settings asset from {"type", "fields"}; errors name the file and JSON path. Null when
/// the type is unknown; bad fields are logged and keep their defaults.
std::unique_ptr<Asset> LoadSettingsAsset(const Json& j, const std::string& file);
/// Writes a settings asset as {"type", "fields"}.
Json SaveSettingsAsset(const Asset& a);

}  // namespace eng
