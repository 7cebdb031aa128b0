#pragma once
// The probe's view of the preferences store. The store (engine/prefs) is not in this tree yet, so
// values live in memory for the run; once it lands these calls go to eng::Prefs unchanged.
#include <map>
#include <string>
#include <variant>

namespace probe {

class PrefsAdapter {
public:
    /// Opens the store in `dir` (empty: the user's data directory).
    static bool Open(const std::string& dir) {
        dir_ = dir;
        return true;
    }
    static bool HasKey(const std::string& k) { return values_.count(k) > 0; }
    static int GetInt(const std::string& k) {
        auto it = values_.find(k);
        return it != values_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : 0;
    }
    static float GetFloat(const std::string& k) {
        auto it = values_.find(k);
        return it != values_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : 0.0f;
    }
    static std::string GetString(const std::string& k) {
        auto it = values_.find(k);
        return it != values_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second)
                                                                                    : std::string();
    }
    static void SetInt(const std::string& k, int v) { values_[k] = v; }
    static void SetFloat(const std::string& k, float v) { values_[k] = v; }
    static void SetString(const std::string& k, const std::string& v) { values_[k] = v; }
    static void Save() {}

private:
    static inline std::string dir_;
    static inline std::map<std::string, std::variant<int, float, std::string>> values_;
};

}  // namespace probe
