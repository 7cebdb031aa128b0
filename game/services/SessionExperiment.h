#pragma once
// One experiment whose variant is fixed for the rest of the run at its first read, reported once
// as an analytics user property and logged. Later remote reads only change `Latest`, which takes
// effect at the next start of the game.
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "sdk/Analytics.h"

/// Reads a remote 64-bit integer for a key; false when there is none.
using FirebaseRemoteConfigReader = std::function<bool(const std::string& key, int64_t& value)>;

/// Lower-case name of an enumeration member ("control", "classic", ...).
template <typename T>
std::string LowerName(T v) {
    auto i = static_cast<size_t>(v);
    std::string n = i < eng::EnumNames<T>::names.size() ? eng::EnumNames<T>::names[i] : "";
    for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

/// The member of T whose value is the low 32 bits of `raw`, if T defines one.
template <typename T>
std::optional<T> DefinedMember(int64_t raw) {
    auto v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(raw)));
    if (v < 0 || static_cast<size_t>(v) >= eng::EnumNames<T>::names.size()) return std::nullopt;
    return static_cast<T>(v);
}

template <typename T>
class SessionExperiment {
public:
    SessionExperiment(std::string key_, T controlVariant_, T /*treatment*/)
        : key(std::move(key_)), controlVariant(controlVariant_), Latest(controlVariant_) {}

    /// The session variant, fixing it at the first read.
    T Value() {
        if (!session) Fix();
        return *session;
    }

    void Read(const FirebaseRemoteConfigReader& reader) {
        int64_t raw = 0;
        if (!reader || !reader(key, raw)) return;
        if (auto m = DefinedMember<T>(raw)) {
            Latest = *m;
            return;
        }
        eng::Log::Warning("Remote Config: " + key + " = " + std::to_string(raw) +
                          " no es una variante conocida; se mantiene " + LowerName(Latest));
    }

    void Reset() {
        session.reset();
        Latest = controlVariant;
    }

    void Fix() {
        session = Latest;
        std::string name = LowerName(*session);
        sdk::Analytics::SetUserProperty(key, name);
        eng::Log::Info("Experimento " + key + " en esta sesión: " + name);
    }

    /// "camera_xp=classic"
    std::string ToString() const { return key + "=" + LowerName(Latest); }

    std::string key;               ///< remote key and user-property name
    T controlVariant;              ///< the default variant
    std::optional<T> session;      ///< fixed for this run at the first read
    T Latest;                      ///< last variant read from remote values
};
