#pragma once
// The SQLite side of the preferences store: opening and checking the file, loading every row,
// writing a batch of changes in one transaction. Prefs owns the cache; this class owns the file.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

/// A stored value: each key holds exactly one of these.
using PrefsValue = std::variant<int, float, std::string>;

/// Hash that lets the key maps be searched with a string_view, without building a string.
struct PrefsKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

/// Key to value.
using PrefsMap = std::unordered_map<std::string, PrefsValue, PrefsKeyHash, std::equal_to<>>;
/// Key to its new value, or nullopt when the key was deleted.
using PrefsChanges = std::unordered_map<std::string, std::optional<PrefsValue>, PrefsKeyHash, std::equal_to<>>;

class PrefsDatabase {
public:
    /// How an open ended.
    enum class Status {
        Ok,       ///< open, checked, loaded
        Corrupt,  ///< the file is not a usable store (not a database, damaged, foreign schema)
        Failed,   ///< could not be read for another reason (permissions, lock, I/O); the file may be fine
    };

    /// The outcome of Open: a database when Ok, otherwise why not.
    struct Opened {
        std::unique_ptr<PrefsDatabase> db;  ///< set when status is Ok
        Status status = Status::Failed;     ///< how it went
        std::string reason;                 ///< what went wrong, for the log
    };

    /// Opens or creates `file` (":memory:" for a store without a file), checks it and loads every row into `values`.
    /// `readOnly` opens an existing file without changing it (a missing table reads as an empty store);
    /// Write then always fails.
    static Opened Open(const std::string& file, PrefsMap& values, bool readOnly = false);

    PrefsDatabase(const PrefsDatabase&) = delete;
    PrefsDatabase& operator=(const PrefsDatabase&) = delete;
    /// Closes the connection; SQLite checkpoints the WAL into the file.
    ~PrefsDatabase();

    /// Clears every row when `clearAll`, then applies `changes`, all in one transaction.
    /// False leaves the file as it was and sets `error`.
    bool Write(bool clearAll, const PrefsChanges& changes, std::string& error);

private:
    PrefsDatabase() = default;

    sqlite3* db_ = nullptr;             ///< the connection
    sqlite3_stmt* upsert_ = nullptr;    ///< writes one key
    sqlite3_stmt* erase_ = nullptr;     ///< deletes one key
    sqlite3_stmt* eraseAll_ = nullptr;  ///< deletes every key
};

}  // namespace eng
