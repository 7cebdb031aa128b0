/*
 * Keeps int, float and string values in one static in-memory map that a static reset empties.
 * Getters share a typed read, and setters replace both the value and its type.
 */
#include "sdk/PrefsAccess.h"

#include <map>
#include <variant>

#include "engine/core/StaticReset.h"

namespace sdk {
namespace {
using Value = std::variant<int, float, std::string>;

std::map<std::string, Value>& Store() {
    static std::map<std::string, Value> store;
    static bool registered = eng::StaticReset::Register([] { store.clear(); });
    (void)registered;
    return store;
}

template <typename T>
T Read(const std::string& key, const T& fallback) {
    auto& s = Store();
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    // A value is returned only under the type it was set with: after SetInt, GetFloat on the same
    // key gives the fallback, with no conversion.
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}
}  // namespace

int PrefsAccess::GetInt(const std::string& key, int fallback) { return Read<int>(key, fallback); }
void PrefsAccess::SetInt(const std::string& key, int value) { Store()[key] = value; }
float PrefsAccess::GetFloat(const std::string& key, float fallback) { return Read<float>(key, fallback); }
void PrefsAccess::SetFloat(const std::string& key, float value) { Store()[key] = value; }
std::string PrefsAccess::GetString(const std::string& key, const std::string& fallback) {
    return Read<std::string>(key, fallback);
}
void PrefsAccess::SetString(const std::string& key, const std::string& value) { Store()[key] = value; }
// Looks at the key alone, so it can be true where a getter of another type returns its fallback.
bool PrefsAccess::HasKey(const std::string& key) { return Store().count(key) > 0; }
void PrefsAccess::DeleteKey(const std::string& key) { Store().erase(key); }
void PrefsAccess::DeleteAll() { Store().clear(); }
// Setters change the map directly, which leaves nothing to write out here.
void PrefsAccess::Save() {}

}  // namespace sdk
