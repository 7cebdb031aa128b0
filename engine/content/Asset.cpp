/*
 * Registers settings asset types and converts their assets to and from JSON. Registrars add types
 * at start-up; loading then looks the type up by name, creates an asset with its defaults and lets
 * each described field read its own value. Saving walks the same field list, so one description
 * serves both directions.
 */
#include "engine/content/Asset.h"

#include <fmt/format.h>
#include <unordered_map>

namespace eng {

namespace {
// The types vector owns the entries and the two maps only point into it, so entries are never
// removed.
struct Registry {
    std::vector<std::unique_ptr<AssetTypeInfo>> types;
    std::unordered_map<std::string, AssetTypeInfo*> byName;
    std::unordered_map<std::type_index, AssetTypeInfo*> byType;
};
Registry& R() {
    static Registry r;  // filled by static initialisers in any order
    return r;
}

// Settings assets hold no objects, so references can only be empty.
class AssetReader : public LoadContext {
public:
    Object* Resolve(const Json&) override {
        Error("a settings asset cannot reference scene objects");
        return nullptr;
    }
};

class AssetWriter : public SaveContext {
public:
    // References are written as null, the counterpart of the reader refusing them.
    Json RefOf(const Object*) override { return nullptr; }
};
}  // namespace

const AssetFieldInfo* AssetTypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const AssetTypeInfo* AssetRegistry::Find(std::string_view name) {
    auto it = R().byName.find(std::string(name));
    return it == R().byName.end() ? nullptr : it->second;
}

const AssetTypeInfo* AssetRegistry::Find(std::type_index t) {
    auto it = R().byType.find(t);
    return it == R().byType.end() ? nullptr : it->second;
}

void AssetRegistry::Add(std::unique_ptr<AssetTypeInfo> info) {
    // Taken before the move empties info. If a name is added twice the later type wins the lookup,
    // and the earlier entry stays alive for assets that point to it.
    AssetTypeInfo* p = info.get();
    R().byName[p->name] = p;
    R().byType[p->type] = p;
    R().types.push_back(std::move(info));
}

std::unique_ptr<Asset> AssetRegistry::Create(std::string_view name) {
    const AssetTypeInfo* t = Find(name);
    if (!t) return nullptr;
    auto a = t->create();
    // Loading and saving find the fields through this pointer, so an asset built without Create
    // has none.
    a->type_ = t;
    return a;
}

std::unique_ptr<Asset> LoadSettingsAsset(const Json& j, const std::string& file) {
    AssetReader ctx;
    ctx.file = file;
    // The order matters: indexing a const Json by a key it lacks is undefined, so contains is
    // asked first.
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        // The scope puts "type" into the path that the error reports.
        LoadContext::PathScope s(ctx, "type");
        ctx.Error("expected a settings asset {\"type\": name, \"fields\": {...}}");
        return nullptr;
    }
    std::string type = j["type"].get<std::string>();
    auto asset = AssetRegistry::Create(type);
    if (!asset) {
        LoadContext::PathScope s(ctx, "type");
        ctx.Error(fmt::format("unknown settings asset type \"{}\"", type));
        return nullptr;
    }
    if (j.contains("fields")) {
        LoadContext::PathScope s(ctx, "fields");
        const Json& fields = j["fields"];
        if (!fields.is_object()) {
            // The asset is still returned, with all its defaults.
            ctx.Error("expected an object of fields");
        } else {
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                LoadContext::PathScope s2(ctx, it.key());
                const AssetFieldInfo* f = asset->assetType()->FindField(it.key());
                if (!f) {
                    // An unknown field is skipped with a warning, so files with extra fields still
                    // load.
                    ctx.Warning(fmt::format("\"{}\" has no field \"{}\"", type, it.key()));
                    continue;
                }
                // The result is ignored on purpose: a field that fails has logged its error, and
                // the rest still load.
                f->load(asset.get(), it.value(), ctx);
            }
        }
    }
    // Runs once all fields are read, so deferred work sees the complete asset.
    ctx.RunFixups();
    return asset;
}

Json SaveSettingsAsset(const Asset& a) {
    Json fields = Json::object();
    // An asset without a type is written with an empty type name and no fields.
    if (a.assetType()) {
        AssetWriter w;
        for (auto& f : a.assetType()->fields) fields[f.name] = f.save(&a, w);
    }
    return Json{{"type", a.assetType() ? a.assetType()->name : ""}, {"fields", std::move(fields)}};
}

}  // namespace eng
