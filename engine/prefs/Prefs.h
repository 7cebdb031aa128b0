#pragma once
// The preferences store: all of the game's saved state, as flat keys that each hold an int, a
// float or a string, kept in an SQLite file. Called from everywhere, per-frame code included.
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

/// Static store. Getters read an in-memory cache; setters change the cache at once and become
/// durable at the next Save() (or at Close() and at exit). Main-thread API; reads from another
/// thread (SDK callbacks) are safe.
class Prefs {
public:
    /// File name of the store inside its directory.
    static constexpr const char* kFileName = "prefs.sqlite3";

    /// The int under `key`; `def` when absent or when the key holds another type.
    static int GetInt(std::string_view key, int def = 0);
    /// Sets `key` to an int, replacing whatever type it held.
    static void SetInt(std::string_view key, int value);
    /// The float under `key`; `def` when absent or when the key holds another type.
    static float GetFloat(std::string_view key, float def = 0.0f);
    /// Sets `key` to a float, replacing whatever type it held.
    static void SetFloat(std::string_view key, float value);
    /// The string under `key`; `def` when absent or when the key holds another type.
    static std::string GetString(std::string_view key, std::string_view def = "");
    /// Sets `key` to a string, replacing whatever type it held.
    static void SetString(std::string_view key, std::string_view value);
    /// True when `key` holds a value of any type.
    static bool HasKey(std::string_view key);
    /// Removes `key`.
    static void DeleteKey(std::string_view key);
    /// Removes every key.
    static void DeleteAll();
    /// Writes the changes since the last Save in one transaction; true once they are on disk
    /// (or when there was nothing to write). On failure they stay pending for the next Save.
    static bool Save();

    /// Saves and closes the current store, then opens `dir`/prefs.sqlite3, creating both if needed.
    /// A damaged file (not a database, or a table of another form) is moved aside and a fresh store
    /// started. False when the file cannot be written: its saved values are still read, changes
    /// stay in memory for the session (Save answers false) and one line says so; or, when it
    /// cannot be read either, the session runs on an empty in-memory store and logs why.
    static bool Open(const std::filesystem::path& dir);
    /// Saves and closes the current store and starts an empty one that is never written to disk.
    /// Tests get one after every static reset.
    static void OpenInMemory();
    /// Saves and closes the current store; the next use opens the default store (in memory after a static reset).
    static void Close();
    /// The file of the open store; empty when in memory or closed.
    static std::filesystem::path Path();
    /// $MOTOCITY_PREFS_DIR, else $XDG_DATA_HOME/motocity, else ~/.local/share/motocity.
    static std::filesystem::path DefaultDirectory();
};

}  // namespace eng
