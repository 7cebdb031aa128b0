/*
 * Stores component type descriptions and answers lookups by name or by C++ type. Add only records
 * a type and marks the registry unfinished; the next lookup resolves base pointers and rebuilds
 * every type's field and method lists, base entries first. Lookups therefore work whatever order
 * registration ran in. The argument helpers at the end convert a loosely typed call argument to
 * the parameter type of a bound method.
 */
#include "engine/core/TypeRegistry.h"

#include <map>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {
namespace {
struct Registry {
    // Owns the infos; the maps hold raw pointers that stay valid as this vector grows, because
    // only the unique_ptrs move.
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    bool finalized = false;
};
Registry& R() {
    // Built on first call, so registrars running during static initialisation of other files find
    // it ready.
    static Registry r;
    return r;
}

// Registration runs in static-initialisation order, so bases are resolved and fields are
// gathered (base first) on first use.
void Finalize(TypeInfo* t, std::map<TypeInfo*, bool>& done) {
    if (done[t]) return;
    // Marked before recursing, so each type is processed once per pass even when several derived
    // types reach it.
    done[t] = true;
    std::vector<FieldInfo> own;
    std::vector<MethodInfo> ownMethods;
    if (t->describe) {
        // Described into a scratch TypeInfo, so running the pass again after a later Add does not
        // append the entries twice.
        TypeInfo tmp;
        t->describe(tmp);
        own = std::move(tmp.fields);
        ownMethods = std::move(tmp.methods);
        // Zero counts as unset; the base's order is taken further down in that case.
        if (tmp.executionOrder != 0) t->executionOrder = tmp.executionOrder;
    }
    auto it = R().byType.find(t->baseType);
    // A base that was never registered gives null, and the type then has only its own entries.
    t->base = it != R().byType.end() ? it->second : nullptr;
    t->fields.clear();
    t->methods.clear();
    if (t->base) {
        Finalize(const_cast<TypeInfo*>(t->base), done);
        t->fields = t->base->fields;
        t->methods = t->base->methods;
        if (t->executionOrder == 0) t->executionOrder = t->base->executionOrder;
    }
    for (auto& f : own) {
        // A redeclared name replaces the inherited entry and moves to the end: base [a, b] with
        // own [a, c] gives [b, a, c].
        std::erase_if(t->fields, [&](const FieldInfo& x) { return x.name == f.name; });
        t->fields.push_back(std::move(f));
    }
    for (auto& m : ownMethods) {
        std::erase_if(t->methods, [&](const MethodInfo& x) { return x.name == m.name; });
        t->methods.push_back(std::move(m));
    }
}

void EnsureFinalized() {
    if (R().finalized) return;
    // Set before the loop so that a lookup made from inside a describe callback does not start a
    // second pass.
    R().finalized = true;
    std::map<TypeInfo*, bool> done;
    for (auto& t : R().types) Finalize(t.get(), done);
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    auto& r = R();
    // The first registration of a name wins; the duplicate is logged and destroyed on return.
    if (r.byName.count(info->name)) {
        Log::ErrorF("TypeRegistry: component type \"{}\" registered twice", info->name);
        return;
    }
    r.byName[info->name] = info.get();
    r.byType[info->type] = info.get();
    r.types.push_back(std::move(info));
    // The next lookup rebuilds all lists, so FieldInfo and MethodInfo pointers obtained earlier
    // must not be kept across an Add.
    r.finalized = false;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    EnsureFinalized();
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index t) {
    EnsureFinalized();
    auto it = R().byType.find(t);
    return it == R().byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    EnsureFinalized();
    std::vector<const TypeInfo*> out;
    for (auto& t : R().types) out.push_back(t.get());
    return out;
}

namespace detail {
// Floats are truncated toward zero (2.9 gives 2), text is read up to the first non-digit ("12abc"
// gives 12), and an empty argument gives 0.
int ArgInt(const CallArg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(&a)) return std::atoi(s->c_str());
    return 0;
}
float ArgFloat(const CallArg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    if (auto* s = std::get_if<std::string>(&a)) return static_cast<float>(std::atof(s->c_str()));
    return 0;
}
bool ArgBool(const CallArg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    return false;
}
std::string ArgString(const CallArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    return {};
}
}  // namespace detail

}  // namespace eng
