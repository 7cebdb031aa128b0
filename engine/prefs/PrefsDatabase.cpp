#include "engine/prefs/PrefsDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <fmt/format.h>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Keys are BLOBs: SQLite compares blobs byte by byte, so any key (quotes, NULs, bytes that are
// not UTF-8) is its own row. The value column has no declared type, so each row keeps the SQLite
// type it was written with: INTEGER int, REAL float, TEXT string. SQLite cannot hold a NaN REAL,
// so a NaN float is stored as NULL and NULL reads back as NaN.
constexpr const char* kCreateTable = "CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// A path as a URI path: the characters a URI gives meaning to are percent-escaped.
std::string Escaped(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) out += fmt::format("%{:02X}", c);
        else out += static_cast<char>(c);
    }
    return out;
}

bool IsCorruptCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs one statement and collects the first column of each row as text.
int Query(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            rows->emplace_back(text ? text : "");
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Blob(sqlite3_stmt* stmt, int col) {
    auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, col));
    const int size = sqlite3_column_bytes(stmt, col);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// The table must be ours: exactly (key BLOB primary key, value without a type). A declared type
// on the value column would make SQLite turn stored text into numbers (and back) on the way in.
bool SchemaIsOurs(sqlite3* db, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return false;
    struct Column {
        std::string name, type;
        int pk;
        bool operator==(const Column&) const = default;
    };
    std::vector<Column> columns;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        std::string t = type ? type : "";
        for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        columns.push_back({name ? name : "", t, sqlite3_column_int(stmt, 5)});
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return false;
    rc = SQLITE_OK;
    return columns == std::vector<Column>{{"key", "BLOB", 1}, {"value", "", 0}};
}

}  // namespace

PrefsDatabase::Opened PrefsDatabase::Open(const std::string& file, PrefsMap& values, bool readOnly) {
    std::unique_ptr<PrefsDatabase> self(new PrefsDatabase);
    const bool memory = file == ":memory:";
    Opened out;
    auto fail = [&](int rc) {
        out.status = IsCorruptCode(rc) ? Status::Corrupt : Status::Failed;
        out.reason = self->db_ ? sqlite3_errmsg(self->db_) : sqlite3_errstr(rc);
        return std::move(out);
    };

    // Read-only: the file is taken as it is. Without a WAL beside it the file is the whole store,
    // and "immutable" lets SQLite read it from a folder where it cannot make its lock files.
    std::error_code ec;
    const bool whole = !std::filesystem::exists(file + "-wal", ec);
    const std::string uri = "file:" + Escaped(file) + (whole ? "?mode=ro&immutable=1" : "?mode=ro");
    int rc = readOnly ? sqlite3_open_v2(uri.c_str(), &self->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                      : sqlite3_open_v2(file.c_str(), &self->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(self->db_, 1);
    // Another process holding the file briefly (a second instance, a backup tool) is waited for, not treated as damage.
    sqlite3_busy_timeout(self->db_, 2000);

    // Checks come before anything writes, so a file that is moved aside is moved as it was found.
    std::vector<std::string> check;
    rc = Query(self->db_, "PRAGMA integrity_check", &check);
    if (rc != SQLITE_OK) return fail(rc);
    if (check.size() != 1 || check[0] != "ok") {
        out.status = Status::Corrupt;
        out.reason = "integrity check failed: " + (check.empty() ? std::string("no result") : check[0]);
        return out;
    }

    std::vector<std::string> tables;
    rc = Query(self->db_, "SELECT name FROM sqlite_master", &tables);
    if (rc != SQLITE_OK) return fail(rc);
    if (tables.empty() && readOnly) {
        out.status = Status::Ok;  // an empty store: nothing to read
        out.db = std::move(self);
        return out;
    }
    if (tables.empty()) {
        rc = Query(self->db_, kCreateTable);
        if (rc != SQLITE_OK) return fail(rc);
    } else if (!SchemaIsOurs(self->db_, rc)) {
        if (rc != SQLITE_OK) return fail(rc);
        out.status = Status::Corrupt;
        out.reason = "no prefs table of the expected form";
        return out;
    }

    if (!memory && !readOnly) {
        // WAL with synchronous=FULL: a commit is on disk (fsync of the WAL) when Save returns, so a
        // kill or a power cut after it loses nothing, and a kill during it leaves the previous
        // state, since an uncommitted WAL tail is ignored on the next open. Saves are rare (explicit
        // flushes and exit), so the one fsync per Save costs nothing the player sees.
        std::vector<std::string> mode;
        rc = Query(self->db_, "PRAGMA journal_mode=WAL", &mode);
        if (rc == SQLITE_OK) rc = Query(self->db_, "PRAGMA synchronous=FULL");
        if (rc != SQLITE_OK) return fail(rc);
        if (mode.empty() || mode[0] != "wal")
            Log::WarningF("Prefs: {} does not support WAL; using journal mode {}", file, mode.empty() ? "?" : mode[0]);
    }

    // A key typed in by hand with the sqlite3 shell is TEXT; as a second row beside our BLOB key it
    // would make the value read back depend on row order. Make every key a BLOB once, here.
    if (!readOnly) {
        rc = Query(self->db_, "UPDATE OR REPLACE prefs SET key = CAST(key AS BLOB) WHERE typeof(key) <> 'blob'");
        if (rc != SQLITE_OK) return fail(rc);
    }

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(self->db_, "SELECT key, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key = Blob(select, 0);
        switch (sqlite3_column_type(select, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(select, 1);
                if (v < INT_MIN || v > INT_MAX) {
                    Log::WarningF("Prefs: key \"{}\" in {} holds {}, outside the int range; ignored", key, file, v);
                    continue;
                }
                values.insert_or_assign(std::move(key), PrefsValue(static_cast<int>(v)));
                break;
            }
            case SQLITE_FLOAT:
                values.insert_or_assign(std::move(key), PrefsValue(static_cast<float>(sqlite3_column_double(select, 1))));
                break;
            case SQLITE_NULL:
                values.insert_or_assign(std::move(key), PrefsValue(std::nanf("")));
                break;
            default:  // TEXT, or a BLOB typed in by hand: both are bytes
                values.insert_or_assign(std::move(key), PrefsValue(Blob(select, 1)));
                break;
        }
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return fail(rc);
    if (readOnly) {
        out.status = Status::Ok;
        out.db = std::move(self);
        return out;
    }

    rc = sqlite3_prepare_v3(self->db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1,
                            SQLITE_PREPARE_PERSISTENT, &self->upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(self->db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &self->erase_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(self->db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &self->eraseAll_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    out.status = Status::Ok;
    out.db = std::move(self);
    return out;
}

PrefsDatabase::~PrefsDatabase() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_finalize(eraseAll_);
    sqlite3_close_v2(db_);
}

bool PrefsDatabase::Write(bool clearAll, const PrefsChanges& changes, std::string& error) {
    if (!upsert_) {
        error = "the store is open read-only";
        return false;
    }
    auto run = [this](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    int rc = Query(db_, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && clearAll) rc = run(eraseAll_);
    for (auto it = changes.begin(); rc == SQLITE_OK && it != changes.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* stmt = it->second ? upsert_ : erase_;
        rc = sqlite3_bind_blob64(stmt, 1, key.data(), key.size(), SQLITE_STATIC);
        if (rc == SQLITE_OK && it->second) {
            const PrefsValue& v = *it->second;
            if (auto* i = std::get_if<int>(&v)) rc = sqlite3_bind_int(stmt, 2, *i);
            else if (auto* f = std::get_if<float>(&v)) rc = std::isnan(*f) ? sqlite3_bind_null(stmt, 2) : sqlite3_bind_double(stmt, 2, *f);
            else {
                const auto& s = std::get<std::string>(v);
                rc = sqlite3_bind_text64(stmt, 2, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        if (rc == SQLITE_OK) rc = run(stmt);
        else {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
    if (rc == SQLITE_OK) rc = Query(db_, "COMMIT");
    if (rc == SQLITE_OK) return true;
    error = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) Query(db_, "ROLLBACK");
    return false;
}

}  // namespace eng
